#include "DesktopSession.h"

#include "FocusRing.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

// The few texts of Qt's dialogs that its own Chinese catalogue leaves in English.
class QtTranslationGaps : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0 && qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("文件夹");
        return {};
    }
};

} // namespace

bool LoadQtTranslation(QApplication& application) {
    // The program speaks Chinese whatever the user's locale, so its Qt parts do too.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(&application);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    QApplication::installTranslator(new QtTranslationGaps(&application));
    return true;
}

void KeepQtSettingsUnwritten() {
    // Qt's file and colour dialogs keep their own settings in the native user-scope store
    // ("QtProject.conf" in the config folder); the program's own store is opened by its path and is not
    // affected. A folder below /dev/null can never be made, so those settings are neither read nor written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

void SetProgramIcon(QApplication& application) {
    QIcon icon;
    for (int size : {SORVANE_ICON_SIZE_LIST})
        icon.addFile(QStringLiteral(":/icons/" SORVANE_APP_ID "-%1.png").arg(size), QSize(size, size));
    application.setWindowIcon(icon);
}

void PrepareDesktopSession(QApplication& application) {
    KeepQtSettingsUnwritten();
    LoadQtTranslation(application);
    SetProgramIcon(application);
    QGuiApplication::setDesktopFileName(QStringLiteral(SORVANE_APP_ID));
    InstallFocusRing(application);
}
