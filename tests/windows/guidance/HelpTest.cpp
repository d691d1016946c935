/*
 * Checks the help chain from finding the help file, through the argument passed to a viewer, to
 * the page and contents tree that the viewer shows, and on the way the parsing of contents lists
 * and the decoding of pages. Each test gets a fresh temporary prefix whose bin/ folder plays the
 * program's folder; PutHelpFile copies the built help file into it, and ShowHelpFor or
 * FindHelpFile is then pointed there. Viewers are found among the application's top-level windows,
 * so cleanup closes them lest the next test count them. Text crosses between QString and the code
 * page strings of the tested functions through two small helpers.
 */
#include "guidance/HelpContents.h"
#include "guidance/HelpLauncher.h"
#include "guidance/HelpPageText.h"
#include "guidance/HelpViewer.h"
#include "guidance/HelpViewerArgument.h"
#include "platform/CodePage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Goes by way of UTF-8, because QString::fromStdString reads its input as UTF-8 and would garble
// code page bytes.
QString Utf8(const std::string& codePage) {
    return QString::fromStdString(ToUtf8(codePage));
}

// The way back: toStdString yields UTF-8, which ToCodePage turns into the bytes that the help
// functions take.
std::string CodePage(const QString& text) {
    return ToCodePage(text.toStdString());
}

// Only visible viewers count, so one that is closed but not yet deleted is left out. Qt promises
// no order for the top-level widgets, so callers with several viewers must not rely on which comes
// first.
QList<THelpViewerFrm*> OpenViewers() {
    QList<THelpViewerFrm*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<THelpViewerFrm*>(window); viewer && viewer->isVisible())
            viewers.append(viewer);
    return viewers;
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Test mode moves Qt's writable standard locations to separate test folders, so a run does
        // not touch the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        // The window title and the message box caption compared below both contain this name.
        QApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
        // A failure in initTestCase makes Qt Test skip all the tests, so a missing help file is
        // reported once, with its path, and not as many unrelated failures.
        QVERIFY2(QFile::exists(QStringLiteral(SORVANE_BUILT_HELP_FILE)), SORVANE_BUILT_HELP_FILE);
    }

    void init() {
        // Runs before each test and before each data row. Replacing the pointer deletes the
        // previous folder with its contents, so a help file put there for one row cannot be found
        // by the next.
        program_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid());
    }

    void cleanup() {
        for (THelpViewerFrm* viewer : OpenViewers())
            viewer->close();
        // Handles the events that closing the viewers has posted before the next test opens its
        // own.
        QApplication::processEvents();
    }

    void findsTheHelpFileInItsPlaces_data() {
        // The files are given relative to the program's bin/ folder, and one ending in "/" is made
        // as a folder. An empty "found" means that the search must come back empty.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("found");
        QTest::newRow("only in Help/") << QStringList{"Help/sorvane.chm"} << "sorvane"
                                       << "Help/sorvane.chm";
        // With both files present the order of the search decides; with one file alone a wrong
        // order would go unnoticed.
        QTest::newRow("beside the program is preferred")
            << QStringList{"sorvane.chm", "Help/sorvane.chm"} << "sorvane"
            << "sorvane.chm";
        QTest::newRow("in neither place") << QStringList{} << "sorvane"
                                          << "";
        QTest::newRow("a renamed program looks for its own name")
            << QStringList{"sorvane.chm", "Help/sorvane.chm"} << "replacer"
            << "";
        QTest::newRow("the renamed program's file is found")
            << QStringList{"sorvane.chm", "replacer.chm"} << "replacer"
            << "replacer.chm";
        // A search that asked only whether the name exists would stop at the folder; it must go on
        // to the real file in Help/.
        QTest::newRow("a folder of the name does not count")
            << QStringList{"sorvane.chm/", "Help/sorvane.chm"} << "sorvane"
            << "Help/sorvane.chm";
        // From <prefix>/bin/ the path climbs one level, so the file lies in
        // <prefix>/share/sorvane/.
        QTest::newRow("installed: the data folder of the program's prefix")
            << QStringList{"../share/sorvane/sorvane.chm"} << "sorvane"
            << "../share/sorvane/sorvane.chm";
        QTest::newRow("Help/ comes before the data folder")
            << QStringList{"Help/sorvane.chm", "../share/sorvane/sorvane.chm"} << "sorvane"
            << "Help/sorvane.chm";
        QTest::newRow("a renamed installed program looks for its own name")
            << QStringList{"../share/sorvane/sorvane.chm"} << "replacer"
            << "";
    }

    void findsTheHelpFileInItsPlaces() {
        QFETCH(QStringList, files);
        QFETCH(QString, baseName);
        QFETCH(QString, found);
        for (const QString& file : files)
            PutHelpFile(file);
        const std::string result = FindHelpFile(ProgramFolder(), CodePage(baseName));
        // The result must be a clean path: for a program in /tmp/p/bin/ the entry
        // "../share/sorvane/sorvane.chm" is expected as /tmp/p/share/sorvane/sorvane.chm, without
        // the "..".
        QCOMPARE(Utf8(result), found.isEmpty() ? QString() : QDir::cleanPath(ProgramPath() + found));
    }

    // The topic follows the file after "::/", inside the same pair of quotes, so a space in the
    // topic does not split the argument. Without a topic the separator is left out too.
    void theArgumentQuotesThePathAndTheTopic_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("argument");
        QTest::newRow("start page") << ""
                                    << "\"/opt/s/sorvane.chm\"";
        QTest::newRow("a topic with a space") << "File Types.htm"
                                              << "\"/opt/s/sorvane.chm::/File Types.htm\"";
        QTest::newRow("a page topic") << "Strings.htm"
                                      << "\"/opt/s/sorvane.chm::/Strings.htm\"";
    }

    void theArgumentQuotesThePathAndTheTopic() {
        QFETCH(QString, topic);
        QFETCH(QString, argument);
        QCOMPARE(Utf8(HelpViewerArgument("/opt/s/sorvane.chm", CodePage(topic))), argument);
        // Parsing the expected text must give back the file and the topic, which keeps the writer
        // and the reader of the argument in step. For the start page the topic comes back empty.
        const HelpViewerTarget target = ParseHelpViewerArgument(argument);
        QCOMPARE(target.HelpFile, QStringLiteral("/opt/s/sorvane.chm"));
        QCOMPARE(target.Topic, topic);
    }

    void opensTheViewerFromTheHelpFolderAtTheTopic() {
        PutHelpFile("Help/sorvane.chm");
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane", "Strings.htm");
        const QList<THelpViewerFrm*> viewers = OpenViewers();
        QCOMPARE(viewers.size(), 1);
        THelpViewerFrm* viewer = viewers.first();
        QCOMPARE(viewer->HelpFileName(), ProgramPath() + "Help/sorvane.chm");
        QCOMPARE(viewer->CurrentPage(), QStringLiteral("/Strings.htm"));
        QCOMPARE(viewer->PageBrw->documentTitle(), QStringLiteral("字符串"));
        QVERIFY(viewer->PageBrw->toPlainText().contains(QStringLiteral("整个词")));
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Sorvane 帮助"));
        // Checked before the next line uses the item: currentItem is null when no contents entry
        // is selected.
        QVERIFY(viewer->ContentsTre->currentItem());
        QCOMPARE(viewer->ContentsTre->currentItem()->text(0), QStringLiteral("字符串"));

        // The page opens at its top, and its scroll bar shows it so: the thumb, drawn at the top, stands
        // out darker than the groove below it (drawn lighter, it read as groove and the groove as thumb).
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QScrollBar* bar = viewer->PageBrw->verticalScrollBar();
        // The page must be longer than the view. Otherwise there is nothing to scroll, and the
        // thumb and groove could not be told apart by position.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // The option is filled in by hand because QScrollBar::initStyleOption is protected. The
        // style works out the rectangles from these values, so they must match the live scroll
        // bar.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect thumb =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QRect groove =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        // The thumb must start at the top of the groove, within one pixel, and leave more than ten
        // pixels of groove free below it, so that the second sample has groove to hit.
        QVERIFY(thumb.top() <= groove.top() + 1 && thumb.bottom() < groove.bottom() - 10);
        const QImage drawn = bar->grab().toImage();
        const int x = drawn.width() / 2;
        const int thumbShade = drawn.pixelColor(x, thumb.center().y()).lightness();
        // Samples halfway between the lower end of the thumb and that of the groove, in the middle
        // column, clear of the edges of both.
        const int grooveShade = drawn.pixelColor(x, (thumb.bottom() + groove.bottom()) / 2).lightness();
        // Lightness runs from 0 to 255, and the thumb must be darker by more than 16: a thumb of
        // 180 fails against a groove of 196 and passes against 197. A failure prints both values.
        QVERIFY2(thumbShade + 16 < grooveShade,
                 qPrintable(QStringLiteral("%1 %2").arg(thumbShade).arg(grooveShade)));
    }

    // Each hint becomes a topic by adding ".htm": "File Types" asks for "File Types.htm" and must
    // show "/File Types.htm". The empty hint stays an empty topic and must lead to "/index.htm".
    void everyPageOfTheMainWindowHasItsTopic_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("title");
        QTest::newRow("folders") << "Folders"
                                 << "文件夹";
        QTest::newRow("file types, a name with a space") << "File Types"
                                                         << "文件类型";
        QTest::newRow("strings") << "Strings"
                                 << "字符串";
        QTest::newRow("options") << "Options"
                                 << "选项";
        QTest::newRow("start page") << ""
                                    << "Sorvane 帮助";
    }

    void everyPageOfTheMainWindowHasItsTopic() {
        QFETCH(QString, hint);
        QFETCH(QString, title);
        PutHelpFile("sorvane.chm");
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane",
                    hint.isEmpty() ? std::string() : CodePage(hint + ".htm"));
        const QList<THelpViewerFrm*> viewers = OpenViewers();
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.first()->CurrentPage(),
                 hint.isEmpty() ? QStringLiteral("/index.htm") : "/" + hint + ".htm");
        QCOMPARE(viewers.first()->PageBrw->documentTitle(), title);
    }

    void eachRequestOpensAViewerOfItsOwn() {
        PutHelpFile("sorvane.chm");
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane", "");
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane", "Options.htm");
        QCOMPARE(OpenViewers().size(), 2);
    }

    void aLinkOrAContentsEntryStaysInsideTheHelpFile() {
        PutHelpFile("sorvane.chm");
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane", "");
        THelpViewerFrm* viewer = OpenViewers().first();
        // The search is recursive because an entry may lie below another one. value(0) gives null
        // for an empty result, where first() would not be allowed, and the check below reports it.
        QTreeWidgetItem* folders =
            viewer->ContentsTre->findItems(QStringLiteral("文件夹"), Qt::MatchExactly | Qt::MatchRecursive)
                .value(0);
        QVERIFY(folders);
        // Emits the tree's own signal in place of a double click or Enter, so the viewer's handler
        // runs at once and the page can be checked on the next line.
        emit viewer->ContentsTre->itemActivated(folders, 0);
        QCOMPARE(viewer->CurrentPage(), QStringLiteral("/Folders.htm"));
        // Follows a link the way a page does, resolved against the current source. The %20 must
        // reach the help file as a space, and the contents tree must move along to the new page.
        viewer->PageBrw->setSource(
            viewer->PageBrw->source().resolved(QUrl(QStringLiteral("File%20Types.htm"))));
        QCOMPARE(viewer->PageBrw->documentTitle(), QStringLiteral("文件类型"));
        QCOMPARE(viewer->ContentsTre->currentItem()->text(0), QStringLiteral("文件类型"));
    }

    // Unlike a missing help file, a missing topic still opens the viewer, and the page shown names
    // the topic that was asked for.
    void aMissingTopicIsReportedInTheViewer() {
        PutHelpFile("sorvane.chm");
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane", "Nowhere.htm");
        const QList<THelpViewerFrm*> viewers = OpenViewers();
        QCOMPARE(viewers.size(), 1);
        QVERIFY(viewers.first()->PageBrw->toPlainText().contains(QStringLiteral("Nowhere.htm")));
    }

    void aMissingHelpFileIsReportedAndNoViewerOpens() {
        QString shown;
        QString caption;
        // Must be set up before ShowHelpFor, which does not return while its message box is open;
        // the timer fires inside the box's own event loop. If no box comes up, both strings stay
        // empty and the comparisons below fail.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                caption = box->windowTitle();
                QCOMPARE(box->buttons().size(), 1);
                QCOMPARE(box->buttons().first()->text(), QStringLiteral("确定"));
                box->accept();
            }
        });
        ShowHelpFor(nullptr, ProgramFolder(), "sorvane", "Strings.htm");
        QCOMPARE(shown, QStringLiteral("文件 \"sorvane.chm\" 没有找到. "));
        QCOMPARE(caption, QStringLiteral("Sorvane"));
        QVERIFY(OpenViewers().isEmpty());
        QCOMPARE(MissingHelpFileMessage("sorvane"), ToCodePage("文件 \"sorvane.chm\" 没有找到. "));
    }

    void readsNestedContentsLists() {
        // The list items are never closed, as is usual in such files, so the nesting must come
        // from the UL tags alone. The inner UL stands after the first entry's OBJECT and makes "A
        // & B" its child.
        const QString sitemap = QStringLiteral(
            "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"首页\">"
            "<param name=\"Local\" value=\"index.htm\"></OBJECT>"
            "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A &amp; B\">"
            "<param name=\"Local\" value=\"a.htm#x\"></OBJECT></UL>"
            "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"末页\"><param name=\"Local\" "
            "value=\"z.htm\">"
            "</OBJECT><LI><OBJECT type=\"text/other\"><param name=\"Name\" value=\"ignored\"></OBJECT></UL>");
        const std::vector<HelpContentsEntry> entries = ParseHelpContents(sitemap);
        // Two and not three at the top level: the object of type "text/other" gives no entry.
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0].Name, QStringLiteral("首页"));
        QCOMPARE(entries[0].Children.size(), size_t(1));
        QCOMPARE(entries[0].Children[0].Name, QStringLiteral("A & B"));
        QCOMPARE(entries[0].Children[0].Local, QStringLiteral("a.htm#x"));
        QCOMPARE(entries[1].Local, QStringLiteral("z.htm"));
        QVERIFY(entries[1].Children.empty());
    }

    void decodesPagesByTheirDeclaredCharacterSet() {
        // The whole page goes through ToCodePage; the ASCII markup keeps its bytes, and only the
        // Chinese text depends on the declared gb2312.
        const std::string gb =
            ToCodePage("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                       "</head><body>文件类型</body></html>");
        QVERIFY(DecodeHelpPage(QByteArray::fromStdString(gb)).contains(QStringLiteral("文件类型")));
        const QByteArray utf8 = QStringLiteral("<meta charset=\"utf-8\"><p>选项</p>").toUtf8();
        QVERIFY(DecodeHelpPage(utf8).contains(QStringLiteral("选项")));
        // Without a declaration: UTF-8 when it is valid UTF-8, the code page otherwise.
        QCOMPARE(DecodeHelpPage(QByteArray::fromStdString(ToCodePage("帮助"))), QStringLiteral("帮助"));
    }

private:
    // The program lies in bin/ of a prefix, as installed.
    QString ProgramPath() const { return program_->path() + "/bin/"; }
    // Ends in a slash, so names can be appended to it directly.
    std::string ProgramFolder() const { return CodePage(ProgramPath()); }

    void PutHelpFile(const QString& relative) {
        // cleanPath also drops a trailing slash, so the test for a folder below looks at the name
        // as given.
        const QString path = QDir::cleanPath(ProgramPath() + relative);
        if (relative.endsWith('/')) {
            QVERIFY(QDir().mkpath(path));
            return;
        }
        // QFile::copy does not make missing folders, so the parent, such as Help/ or
        // ../share/sorvane/, is made first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::copy(QStringLiteral(SORVANE_BUILT_HELP_FILE), path));
    }

    // Removes its folder from the disk when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> program_;
};

QTEST_MAIN(HelpTest)
#include "HelpTest.moc"
