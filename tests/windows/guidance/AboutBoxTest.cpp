/*
 * Checks the About box: its version line, its picture of sky, sea and moon, and how it is closed,
 * dragged and used to open a link. Activating the box starts the drawing; PictureDrawn marks its
 * end, and only then does Timer1 add random strokes, so GrabWhenDrawn takes its picture between
 * the two. The colour and stroke rules are also tested without a window, by calling the drawing
 * functions on a plain image. Expected colours come from whole-number formulas of the row, which
 * the tests repeat.
 */
#include "guidance/AboutDialog.h"
#include "guidance/AboutVersionText.h"
#include "guidance/SeaPicture.h"
#include "guidance/SeaView.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

// Waits until the box has drawn sky, sea and moon, and gives the picture as it was grabbed from the
// screen at that moment, before the first stroke.
QImage GrabWhenDrawn(TAboutBox& box) {
    // Call this straight after activating the box, as a signal sent before the connection is made
    // would be missed. If none comes within ten seconds the loop ends anyway and the result is a
    // null image, so the caller's comparison fails instead of hanging.
    QImage grabbed;
    QEventLoop loop;
    // The direct connection runs the lambda inside the signal's emission, before control returns
    // to the box and a stroke can be drawn.
    QMetaObject::Connection connection = QObject::connect(
        &box, &TAboutBox::PictureDrawn, &box,
        [&] {
            grabbed = box.SeaViewImg->grab().toImage();
            loop.quit();
        },
        Qt::DirectConnection);
    // A plain event loop, as the program runs it (the test helpers' waits would pause between rows).
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // The lambda holds references to locals of this function, so a later drawing must not reach
    // it.
    QObject::disconnect(connection);
    return grabbed.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
    }

    void theVersionLineHasTwoForms_data() {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QDate>("fileDate");
        QTest::addColumn<QString>("line");
        QTest::newRow("the program's version") << "2.1.1.2" << QDate(2004, 1, 5) << "ver. 2.1.1.2";
        QTest::newRow("a version is trimmed") << " 2.1.1.2 " << QDate(2004, 1, 5) << "ver. 2.1.1.2";
        QTest::newRow("no version block: English month and year")
            << "" << QDate(2004, 1, 5) << "Version: Jan 2004";
        QTest::newRow("December") << "" << QDate(2023, 12, 31) << "Version: Dec 2023";
        QTest::newRow("only spaces count as none") << "  " << QDate(2011, 5, 1) << "Version: May 2011";
    }

    void theVersionLineHasTwoForms() {
        QFETCH(QString, fileVersion);
        QFETCH(QDate, fileDate);
        QFETCH(QString, line);
        // Noon keeps the day, and with it the month and year, well away from midnight.
        QCOMPARE(AboutVersionText(fileVersion, QDateTime(fileDate, QTime(12, 0))), line);
    }

    void aProgramFileWithoutVersionShowsItsDate() {
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("sorvane"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no version block in here");
        // The text must be on disk before the time is set. Data still buffered would be written at
        // close() and give the file the present time.
        QVERIFY(file.flush());
        QVERIFY(
            file.setFileTime(QDateTime(QDate(2004, 1, 20), QTime(10, 0)), QFileDevice::FileModificationTime));
        file.close();
        TAboutBox box(nullptr, ToCodePage(program.toStdString()));
        box.show();
        QCOMPARE(box.VersionLbl->text(), QStringLiteral("Version: Jan 2004"));
        QCOMPARE(box.ApplicationNameLbl->text(), QStringLiteral("Sorvane"));
        QCOMPARE(box.size(), QSize(494, 225));
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    }

    void theProgramsOwnFileGivesItsVersion() {
        // Every executable of the project carries the version block, this test's own file included.
        TAboutBox box(nullptr);
        box.show();
        QCOMPARE(box.VersionLbl->text(), QStringLiteral("ver. 2.1.1.2"));
    }

    void skySeaAndMoonHaveTheirColoursRowByRow() {
        TAboutBox box(nullptr);
        box.show();
        box.activateWindow();
        const QImage picture = GrabWhenDrawn(box);
        QCOMPARE(picture.size(), QSize(200, 200));
        // Sky row n has red and green n * n * n / 10000 and blue 2 * n + 25. Row 98 gives 941192 /
        // 10000 = 94 and 196 + 25 = 221.
        QCOMPARE(picture.pixel(0, 0), Rgb(0, 0, 25));
        QCOMPARE(picture.pixel(150, 98), Rgb(94, 94, 221));
        // Row 99 is drawn as sky first, (97, 97, 223), and then as the horizon of the sea.
        QCOMPARE(picture.pixel(0, 99), Rgb(0, 0, 160));
        // The sea starts at row 99 with blue 160 and loses 4 for every 3 rows: row 198 is 99 rows
        // down, so 160 - 396 / 3 = 28.
        QCOMPARE(picture.pixel(199, 198), Rgb(0, 0, 28));
        // The moon is white at its middle and has a grey edge. The columns compared in the loops
        // below keep clear of it.
        QCOMPARE(picture.pixel(100, 50), Rgb(255, 255, 255));
        QCOMPARE(picture.pixel(96, 50), Rgb(192, 192, 192));
        for (int row = 0; row < 99; ++row)
            for (int column : {0, 37, 199})
                QCOMPARE(picture.pixel(column, row), Rgb((row * row * row / 10000) & 0xFF,
                                                         (row * row * row / 10000) & 0xFF, 2 * row + 25));
        for (int row = 99; row < 199; ++row)
            for (int column : {0, 150, 199})
                QCOMPARE(picture.pixel(column, row), Rgb(0, 0, 160 - 4 * (row - 99) / 3));
        QCOMPARE(picture.pixel(0, 199), Rgb(0, 0, 0)); // never drawn
        // The picture was grabbed during the signal, so the timer may start a little later; hence
        // the retry.
        QTRY_VERIFY(box.Timer1->isActive());
    }

    void strokesStayInsideThePictureBelowTheHorizon() {
        // The default seed gives the same strokes in every run, so a failure can be repeated.
        std::mt19937 random;
        for (int i = 0; i < 20000; ++i) {
            const SeaStroke stroke = NextSeaStroke(random, 200);
            QVERIFY(stroke.Depth >= 0 && stroke.Depth <= 92);
            QVERIFY(stroke.X >= 0 && stroke.Length >= 1);
            // The right end may be column 199 at most, the last one of a picture 200 wide.
            QVERIFY(stroke.X + stroke.Length <= 199);
            // The pen is 1 wide down to depth 69 and 2 wide from 70 to 92.
            QCOMPARE(stroke.PenWidth, stroke.Depth / 70 + 1);
            // A stroke has either the colour of the sea at its own depth or a pure grey.
            const bool dark = stroke.Colour == SeaRowColour(stroke.Depth);
            const bool grey =
                stroke.Colour.red() == stroke.Colour.green() && stroke.Colour.green() == stroke.Colour.blue();
            QVERIFY(dark || grey);
        }

        QImage picture(200, 200, QImage::Format_RGB888);
        picture.fill(Qt::black);
        // The sky has to come first. Its last row and the first row of the sea are both row 99,
        // and the horizon must win.
        for (int row = 0; row < 100; ++row)
            DrawSkyRow(picture, row);
        for (int row = 0; row < 100; ++row)
            DrawSeaRow(picture, row);
        const QImage before = picture.copy();
        for (int i = 0; i < 20000; ++i)
            DrawSeaStroke(picture, NextSeaStroke(random, 200));
        // The sky, the horizon row and everything from row H div 2 + 93 down stay as they were.
        for (int row : {0, 50, 98, 99, 193, 194, 199})
            for (int column = 0; column < 200; ++column)
                QCOMPARE(picture.pixel(column, row), before.pixel(column, row));
        // Without this the rows above would also pass if no stroke were drawn at all.
        QVERIFY(picture != before);
    }

    void theStrokesOfABrightReflectionAreGrey() {
        // A stroke that reaches the middle is bright on most draws: the moon's reflection.
        std::mt19937 random;
        int bright = 0;
        for (int i = 0; i < 5000; ++i) {
            const SeaStroke stroke = NextSeaStroke(random, 200);
            if (stroke.Colour != SeaRowColour(stroke.Depth)) {
                ++bright;
                // The distance of the stroke's centre from column 100. With X 80 and Length 20 the
                // centre is 90 and the distance 10; at depth 30 the grey is 255 - 16 - 30 = 209.
                // The mask keeps the value within a byte, so that -2 would become 254.
                const int offMiddle = std::abs(100 - (stroke.X + stroke.Length / 2));
                QCOMPARE(stroke.Colour.red(), (255 - offMiddle * 5 / 3 - stroke.Depth) & 0xFF);
            }
        }
        // Guards against a loop that met no bright stroke and so compared nothing.
        QVERIFY(bright > 0);
    }

    void anActivationRedrawsThePictureBeforeTheStrokes() {
        TAboutBox box(nullptr);
        box.show();
        box.activateWindow();
        const QImage first = GrabWhenDrawn(box);
        // Calling the timer's handler directly draws the strokes at once, without waiting for 500
        // ticks.
        for (int i = 0; i < 500; ++i)
            box.Timer1Timer();
        // The picture must have changed by now, or finding the first one again below would prove
        // nothing.
        QVERIFY(box.SeaViewImg->grab().toImage().convertToFormat(QImage::Format_RGB32) != first);

        // Another window has to take the activation first, so that the box is activated anew.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        box.activateWindow();
        const QImage again = GrabWhenDrawn(box);
        QCOMPARE(again, first);
    }

    void escClosesTheBoxAndOtherKeysDoNothing() {
        TAboutBox box(nullptr);
        // Unlike exec(), open() returns at once, so the test can go on to send keys.
        box.open();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // Return and Enter are included because a QDialog normally passes them to its default
        // button, which could close the box.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A})
            QTest::keyClick(&box, key);
        QVERIFY(box.isVisible());
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Rejected));
        QVERIFY(!box.Timer1->isActive());
    }

    void theCloseButtonClosesTheBox() {
        TAboutBox box(nullptr);
        box.open();
        QTest::mouseClick(box.SpeedButton1, Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }

    void theLinkStartsTheOpenerWithTheAddressAsOneArgument() {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened"));
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The record appears whole or not at all.
        opener.write(
            QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                .arg(record)
                .toUtf8());
        // The script must be closed before it is run, since Linux may refuse to execute a file
        // that is open for writing.
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front so that this xdg-open is found first. The old entries stay
        // because the script itself needs mv.
        qputenv("PATH", bin.path().toUtf8() + ":" + path);

        TAboutBox box(nullptr);
        box.show();
        QCOMPARE(box.HTTPLbl->text(), QStringLiteral(SORVANE_MAKER_URL));
        QTest::mouseClick(box.HTTPLbl, Qt::LeftButton);
        // The opener is a process of its own and may finish after the click has returned.
        QTRY_VERIFY(QFile::exists(record));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recorded.readAll()),
                 QStringLiteral("1|%1|").arg(QStringLiteral(SORVANE_MAKER_URL)));
        qputenv("PATH", path);
    }

    void dragsByThePictureAndTheTextsButNotByTheLink() {
        TAboutBox box(nullptr);
        box.show();
        const QPoint start = box.pos();
        Drag(box.VersionLbl, QPoint(5, 5), QPoint(15, 12));
        QCOMPARE(box.pos(), start + QPoint(10, 7));
        Drag(box.SeaViewImg, QPoint(50, 50), QPoint(45, 40));
        // The second drag adds (-5, -10) to the earlier (10, 7), which leaves the box at (5, -3)
        // from its start.
        QCOMPARE(box.pos(), start + QPoint(5, -3));
        const QPoint beforeLink = box.pos();
        // These four must not move the box. Releasing outside also keeps SpeedButton1 from
        // counting a click and closing it.
        for (QWidget* control : {static_cast<QWidget*>(box.HTTPLbl), static_cast<QWidget*>(box.Image1),
                                 static_cast<QWidget*>(box.Image2), static_cast<QWidget*>(box.SpeedButton1)})
            Drag(control, QPoint(3, 3), QPoint(30, 30), /*clickOutside*/ true);
        QCOMPARE(box.pos(), beforeLink);
    }

private:
    // Sends press, move and release straight to the control, each handled before the next. The
    // single move carries the whole distance, so a control that drags shifts the box by to minus
    // from.
    static void Drag(QWidget* control, QPoint from, QPoint to, bool releaseOutside = false) {
        auto send = [control](QEvent::Type type, QPoint at, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            // The global position is worked out anew for each event, from where the control is at
            // that moment, as the box may have moved since the last one.
            QMouseEvent event(type, at, control->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(control, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        // Let go outside the control, so that a link does not count it as a click.
        send(QEvent::MouseButtonRelease, releaseOutside ? QPoint(-50, -50) : to, Qt::LeftButton,
             Qt::NoButton);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
