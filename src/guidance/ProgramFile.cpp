/*
 * Tells where the running program lies, as QCoreApplication reports it, so the application object
 * must exist first.
 */
#include "ProgramFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFilePath() {
    return QCoreApplication::applicationFilePath();
}

QString ProgramFolderPath() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString ProgramFileBaseName() {
    // Cuts the last suffix alone: "tool.1.exe" gives "tool.1".
    return QFileInfo(ProgramFilePath()).completeBaseName();
}
