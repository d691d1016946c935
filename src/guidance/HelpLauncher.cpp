#include "HelpLauncher.h"

#include "HelpViewer.h"
#include "HelpViewerArgument.h"
#include "platform/CodePage.h"
#include "platform/ProgramPaths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>

namespace {

constexpr std::size_t ShortText = 255;

std::string Short(const std::string& text) {
    return text.substr(0, ShortText);
}

bool HelpFileExists(const std::string& path) {
    return QFileInfo(QString::fromStdString(ToUtf8(path))).isFile();
}

QString FromCodePage(const std::string& text) {
    return QString::fromStdString(ToUtf8(text));
}

void ShowPlainMessage(QWidget* owner, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), FromCodePage(text),
                    QMessageBox::Ok, owner);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

} // namespace

std::string FindHelpFile(const std::string& programFolder, const std::string& baseName) {
    const std::string fileName = Short(baseName) + ".chm";
    const std::string beside = Short(programFolder) + fileName;
    if (HelpFileExists(beside))
        return beside;
    const std::string inHelpFolder = Short(programFolder) + "Help/" + fileName;
    if (HelpFileExists(inHelpFolder))
        return inHelpFolder;
    // An installed program keeps its data apart from bin/; the folder is found from the program's own
    // place, so that a prefix moved elsewhere still finds it. "/" and "." are never part of a multi-byte
    // character of the code page, so the path is cleaned as bytes.
    const std::string inDataFolder =
        std::filesystem::path(Short(programFolder) + SORVANE_DATA_FROM_PROGRAM + fileName)
            .lexically_normal()
            .string();
    if (HelpFileExists(inDataFolder))
        return inDataFolder;
    return {};
}

std::string MissingHelpFileMessage(const std::string& baseName) {
    return ToCodePage("文件 \"") + Short(baseName) + ToCodePage(".chm\" 没有找到. ");
}

void ShowHelpFor(QWidget* owner, const std::string& programFolder, const std::string& baseName,
                 const std::string& topic, const HelpMessageShower& showMessage) {
    const std::string helpFile = FindHelpFile(programFolder, baseName);
    if (helpFile.empty()) {
        if (showMessage)
            showMessage(MissingHelpFileMessage(baseName));
        else
            ShowPlainMessage(owner, MissingHelpFileMessage(baseName));
        return;
    }
    // Every request gets a viewer of its own; nobody keeps hold of it.
    auto* viewer = new THelpViewerFrm(FromCodePage(HelpViewerArgument(helpFile, Short(topic))), owner);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void ShowHelp(QWidget* owner, const std::string& topic, const HelpMessageShower& showMessage) {
    ShowHelpFor(owner, ProgramFolder(), ProgramBaseName(), topic, showMessage);
}
