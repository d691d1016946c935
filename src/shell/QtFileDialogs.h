#pragma once

#include "FileDialogs.h"

// The file dialogs as the program shows them, with QFileDialog.
class QtFileDialogs : public FileDialogs {
public:
    std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& startFolder) override;
    std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& startFolder,
                                            const QString& proposedName) override;
};
