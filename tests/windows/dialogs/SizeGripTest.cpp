/*
 * Compares the grip that a TSizeGrip paints in the bottom-right 15 by 15 corner of a widget, pixel
 * by pixel, with a map worked out from that widget's size and palette. Each test ties a grip to a
 * target, changes one thing (style, enabled state, size or target) and then grabs the target
 * again, so the comparison sees the state after the change. Presses are checked through a target
 * that counts what reaches it. The last test runs the same comparison over the program's dialogs.
 * The palette set in initTestCase must be in force before a target is built.
 */
#include "DialogDriving.h"

#include "engine/RunTables.h"
#include "shell/DirectoryBrowse.h"
#include "shell/EditDirs.h"
#include "shell/EditFileTypes.h"
#include "shell/EditStrings.h"
#include "shell/FileList.h"
#include "shell/ReplaceConfirm.h"
#include "shell/SizeGrip.h"
#include "shell/Statistics.h"

#include <QImage>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>

namespace {

// A window that counts the presses that reach it, to see what the grip leaves to its target.
class Target : public QWidget {
public:
    // The filled background gives corner pixels without a line the Face colour. The size of 200 by
    // 150 is a premise of the tests, whose literal points such as (195, 145) lie in the corner
    // only at this size.
    Target() {
        setAutoFillBackground(true);
        resize(200, 150);
    }
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

// Middle is no palette colour but the average of Face and Shadow, taken for each channel in whole
// numbers.
struct GripColours {
    QRgb Highlight, Shadow, Face, Middle;
};

GripColours ColoursOf(const QWidget& target) {
    const QColor face = target.palette().color(target.backgroundRole());
    const QColor shadow = target.palette().color(QPalette::Dark);
    // With the palette of initTestCase, Face (200, 200, 200) and Shadow (100, 60, 20) give a
    // Middle of (150, 130, 110).
    return {target.palette().color(QPalette::Light).rgb(), shadow.rgb(), face.rgb(),
            qRgb((face.red() + shadow.red()) / 2, (face.green() + shadow.green()) / 2,
                 (face.blue() + shadow.blue()) / 2)};
}

// The fixed format makes pixel() return opaque values, which compare directly with those of
// QColor::rgb() and qRgb().
QImage Grab(QWidget& target) {
    return target.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of the 15 by 15 corner, each as its expected colour: classic lines or the six dots.
std::map<std::pair<int, int>, QRgb> ExpectedCorner(const QWidget& target, TSizeGrip::TSizeGripStyle style) {
    const GripColours c = ColoursOf(target);
    const int r = target.width(), b = target.height();
    std::map<std::pair<int, int>, QRgb> expected;
    // All 225 pixels start as Face and the style then overwrites some, so a stray pixel between
    // the lines or dots is found too.
    for (int x = r - 15; x < r; ++x)
        for (int y = b - 15; y < b; ++y)
            expected[{x, y}] = c.Face;
    if (style == TSizeGrip::sgsClassic) {
        const std::pair<QRgb, std::vector<int>> lines[] = {
            {c.Shadow, {2, 6, 10}}, {c.Middle, {3, 7, 11}}, {c.Highlight, {4, 8, 12}}};
        // A distance d gives a diagonal of d pixels, from the bottom row up to the right edge. In
        // a target of 200 by 150, d = 2 covers (198, 149) and (199, 148). The distances 1, 5 and 9
        // are not listed and stay Face, as gaps between the groups.
        for (const auto& [colour, distances] : lines)
            for (int d : distances)
                for (int i = 0; i < d; ++i)
                    expected[{r - d + i, b - 1 - i}] = colour;
    } else {
        // These are the top-left pixels of the dots, 4 apart. A dot is 3 pixels wide, so one Face
        // pixel separates neighbours, and the last column and row of the corner stay Face.
        for (auto [x, y] : {std::pair{r - 4, b - 12},
                            {r - 8, b - 8},
                            {r - 4, b - 8},
                            {r - 12, b - 4},
                            {r - 8, b - 4},
                            {r - 4, b - 4}}) {
            // Seven of the dot's nine pixels are set. Its top-right and bottom-left pixels keep
            // the Face colour.
            expected[{x, y}] = expected[{x + 1, y}] = expected[{x, y + 1}] = c.Shadow;
            expected[{x + 1, y + 1}] = c.Middle;
            expected[{x + 2, y + 1}] = expected[{x + 1, y + 2}] = expected[{x + 2, y + 2}] = c.Highlight;
        }
    }
    return expected;
}

// The pixels of the corner that differ from what is expected, as "x,y" texts.
QStringList Mismatches(QWidget& target, const std::map<std::pair<int, int>, QRgb>& expected) {
    const QImage image = Grab(target);
    QStringList wrong;
    for (const auto& [place, colour] : expected)
        if (image.pixel(place.first, place.second) != colour)
            wrong << QStringLiteral("%1,%2").arg(place.first).arg(place.second);
    return wrong;
}

// What the corner shows when no grip is attached: background only.
std::map<std::pair<int, int>, QRgb> PlainCorner(const QWidget& target) {
    std::map<std::pair<int, int>, QRgb> expected;
    for (int x = target.width() - 15; x < target.width(); ++x)
        for (int y = target.height() - 15; y < target.height(); ++y)
            expected[{x, y}] = ColoursOf(target).Face;
    return expected;
}

} // namespace

class SizeGripTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Keeps settings and data files in Qt's test locations, away from those of the user.
        QStandardPaths::setTestModeEnabled(true);
        // Distinct colours, so that a pixel drawn in the wrong one shows.
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(200, 200, 200));
        palette.setColor(QPalette::Light, QColor(255, 255, 255));
        // Three unequal channels, so that swapped red, green or blue would show as well.
        palette.setColor(QPalette::Dark, QColor(100, 60, 20));
        QApplication::setPalette(palette);
    }

    void bothStylesArePaintedPixelForPixel() {
        Target target;
        TSizeGrip grip(&target);
        target.show();
        QCOMPARE(grip.TargetControl(), &target);
        QVERIFY(grip.Attached());
        QCOMPARE(grip.Style(), TSizeGrip::sgsClassic);
        QCOMPARE(Mismatches(target, ExpectedCorner(target, TSizeGrip::sgsClassic)), QStringList());
        // No wait is needed after the change, since a grab paints the widget afresh.
        grip.SetStyle(TSizeGrip::sgsWinXP);
        QCOMPARE(Mismatches(target, ExpectedCorner(target, TSizeGrip::sgsWinXP)), QStringList());
    }

    void disablingRestoresTheTargetAndEnablingBringsTheGripBack() {
        Target target;
        TSizeGrip grip(&target);
        target.show();
        grip.SetEnabled(false);
        QVERIFY(!grip.Attached());
        QCOMPARE(grip.GripRect(), QRect());
        QCOMPARE(Mismatches(target, PlainCorner(target)), QStringList());
        // The point lies within the corner, x 185 to 199 and y 135 to 149, where an enabled grip
        // would take the press.
        QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(195, 145));
        QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(195, 145));
        QCOMPARE(target.Presses, 1); // the corner is the target's own again
        // Neither the target nor the style is set again; both must have outlasted the disabled
        // state.
        grip.SetEnabled(true);
        QCOMPARE(Mismatches(target, ExpectedCorner(target, TSizeGrip::sgsClassic)), QStringList());
    }

    void aPressInTheCornerResizesTheWindow_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("resizes");
        // The rows stand on both sides of the corner's edges: x 185 and y 135 still belong to it,
        // x 184 and y 134 do not.
        QTest::newRow("the corner's top-left pixel") << QPoint(200 - 15, 150 - 15) << true;
        QTest::newRow("the corner's last pixel") << QPoint(199, 149) << true;
        QTest::newRow("one pixel left of the corner") << QPoint(200 - 16, 149) << false;
        QTest::newRow("one pixel above the corner") << QPoint(199, 150 - 16) << false;
    }
    void aPressInTheCornerResizesTheWindow() {
        QFETCH(QPoint, press);
        QFETCH(bool, resizes);
        Target target;
        TSizeGrip grip(&target);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QTest::mousePress(&target, Qt::LeftButton, {}, press);
        // The window must grow by the distance moved, not jump to the pointer, so either corner
        // pixel gives 230 by 170. From (199, 149) the pointer goes to (229, 169), outside the old
        // window, and the drag must still follow it.
        QTest::mouseMove(&target, press + QPoint(30, 20));
        QTest::mouseRelease(&target, Qt::LeftButton, {}, press + QPoint(30, 20));
        QCOMPARE(target.size(), resizes ? QSize(230, 170) : QSize(200, 150));
        // A press goes to either the grip or the target, never to both.
        QCOMPARE(target.Presses, resizes ? 0 : 1);
    }

    void theGripFollowsTheCorner() {
        Target target;
        TSizeGrip grip(&target);
        target.show();
        target.resize(260, 180);
        QCOMPARE(grip.GripRect(), QRect(245, 165, 15, 15));
        QCOMPARE(Mismatches(target, ExpectedCorner(target, TSizeGrip::sgsClassic)), QStringList());
        const QImage image = Grab(target);
        // At the old size (198, 149) was the first pixel of a Shadow line. The new corner starts
        // at x 245, so the pixel must be background again.
        QCOMPARE(image.pixel(200 - 2, 150 - 1), ColoursOf(target).Face); // nothing left at the old corner
    }

    void changingTheTargetMovesTheGrip() {
        Target first, second;
        first.show();
        second.show();
        TSizeGrip grip(nullptr);
        QCOMPARE(grip.TargetControl(), nullptr);
        QVERIFY(!grip.Attached());
        grip.SetTargetControl(&first);
        QCOMPARE(Mismatches(first, ExpectedCorner(first, TSizeGrip::sgsClassic)), QStringList());
        grip.SetTargetControl(&second);
        // The old target must be repainted without the grip, not just let go.
        QCOMPARE(Mismatches(first, PlainCorner(first)), QStringList());
        QCOMPARE(Mismatches(second, ExpectedCorner(second, TSizeGrip::sgsClassic)), QStringList());
    }

    void aTargetDestroyedFirstLeavesTheGripDetached() {
        TSizeGrip grip(nullptr);
        {
            // The target dies at the end of this block while the grip lives on. The calls after it
            // must cope with having no widget, and enabling must not attach the grip to anything.
            Target target;
            grip.SetTargetControl(&target);
            QVERIFY(grip.Attached());
        }
        QCOMPARE(grip.TargetControl(), nullptr);
        QVERIFY(!grip.Attached());
        grip.SetEnabled(false);
        grip.SetEnabled(true);
        QVERIFY(!grip.Attached());
    }

    void everyResizableDialogCarriesOne() {
        ScriptedBoxes boxes;
        // Both tables are declared before the forms built on them and so outlive them.
        Table fileList = MakeFileListTable();
        Table statistics = MakeStatisticsTable();
        TEditDirsFrm dirs(boxes);
        TEditFileTypeFrm types(boxes);
        TEditStringsFrm strings(boxes);
        TDirectoryBrowseFrm browser(boxes);
        TReplaceConfirmFrm confirm;
        TFileListFrm files(fileList);
        TStatisticsFrm stats(statistics);
        const std::pair<QWidget*, TSizeGrip*> dialogs[] = {
            {&dirs, dirs.SizeGrip1},       {&types, types.SizeGrip1},     {&strings, strings.SizeGrip1},
            {&browser, browser.SizeGrip1}, {&confirm, confirm.SizeGrip1}, {&files, files.SizeGrip1},
            {&stats, stats.SizeGrip1}};
        for (const auto& [dialog, grip] : dialogs) {
            QCOMPARE(grip->TargetControl(), dialog);
            QVERIFY(grip->Attached());
            QCOMPARE(grip->Style(), TSizeGrip::sgsClassic);
            dialog->show();
            // The expected corner is computed after show(), from the size the dialog really has by
            // then.
            QCOMPARE(Mismatches(*dialog, ExpectedCorner(*dialog, TSizeGrip::sgsClassic)), QStringList());
            dialog->hide();
        }
    }
};

QTEST_MAIN(SizeGripTest)
#include "SizeGripTest.moc"
