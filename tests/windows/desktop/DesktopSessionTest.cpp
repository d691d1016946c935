// The parts that make the program one of the desktop's own: Qt's dialogs and menus in Chinese, no
// settings file of Qt's own, the program's icon on its windows.
#include "DialogDriving.h"

#include "shell/DesktopSession.h"
#include "shell/QtFileDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

QStringList FilesNamed(const QString& folder, const QString& name) {
    QStringList found;
    QDirIterator it(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class DesktopSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // As start-up does it; the translation is Debian's qt6-translations-l10n.
        PrepareDesktopSession(*qApp);
    }

    void theFileDialogSpeaksChineseAndLeavesNoSettings() {
        QStringList buttons;
        QStringList labels;
        QString folderType;
        QDir(home_.path()).mkpath(QStringLiteral("文件"));
        WhenShown<QFileDialog>([&](QFileDialog& d) {
            // The type column of a folder in the list, once the dialog has read the folder.
            auto* model = d.findChild<QFileSystemModel*>();
            (void)QTest::qWaitFor([&] {
                folderType =
                    model->index(home_.path() + QStringLiteral("/文件")).siblingAtColumn(2).data().toString();
                return !folderType.isEmpty();
            });
            for (QPushButton* button :
                 d.findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>())
                buttons << button->text();
            for (QLabel* label : d.findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    labels << label->text();
            d.reject();
        });
        QtFileDialogs dialogs;
        QVERIFY(!dialogs.ChooseFileToOpen(nullptr, home_.path()));
        QVERIFY2(!buttons.isEmpty(), "no file dialog came up");
        for (const QString& text : buttons + labels + QStringList{folderType})
            QVERIFY2(HasChinese(text), qPrintable(text));
        QVERIFY(buttons.contains(QStringLiteral("取消")));
        // The dialog is gone and has written nothing of its own anywhere in the user's folders.
        QCOMPARE(FilesNamed(home_.path(), QStringLiteral("QtProject.conf")), QStringList());
        QCOMPARE(FilesNamed(home_.path(), QStringLiteral("*")), QStringList());
        QDir(home_.path()).rmdir(QStringLiteral("文件"));
    }

    void everyEditBoxsContextMenuIsInChinese() {
        QLineEdit edit(QStringLiteral("文字"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        int entries = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            ++entries;
            QVERIFY2(HasChinese(action->text()), qPrintable(action->text()));
        }
        QVERIFY(entries >= 5);
    }

    void everyWindowCarriesTheProgramsIcon() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QIcon icon = window.windowIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48, 256})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Drawn, not an empty picture.
        const QImage picture = icon.pixmap(32).toImage();
        QVERIFY(picture.pixelColor(16, 16).alpha() > 0);
    }

public:
    static QTemporaryDir home_;
};

QTemporaryDir DesktopSessionTest::home_;

int main(int argc, char** argv) {
    // The user's folders in a temporary one, where the test looks for files Qt might leave.
    qputenv("HOME", DesktopSessionTest::home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (DesktopSessionTest::home_.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (DesktopSessionTest::home_.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (DesktopSessionTest::home_.path() + "/cache").toUtf8());
    qputenv("XDG_STATE_HOME", (DesktopSessionTest::home_.path() + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (DesktopSessionTest::home_.path() + "/runtime").toUtf8());
    QDir(DesktopSessionTest::home_.path()).mkpath("runtime");
    QFile::setPermissions(DesktopSessionTest::home_.path() + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication application(argc, argv);
    DesktopSessionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "DesktopSessionTest.moc"
