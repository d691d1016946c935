#pragma once

#include <QString>

#include <optional>

class QWidget;

// The open and save dialogs for definition files ("定义文件 (*.ini)", then all files; the default
// extension "ini" is appended to a name typed without one). Paths are Unicode; the window converts.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // An existing file in an existing folder, or nothing when the user cancels.
    virtual std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& startFolder) = 0;
    // A file name to save under; the dialog asks nothing about an existing file (the command does).
    virtual std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& startFolder,
                                                    const QString& proposedName) = 0;
};
