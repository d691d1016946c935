/*
 * Asks the user for a definition file to open or save. Each public method builds its own dialog
 * with its mode and start folder, then hands it to Run, which adds the shared filters and suffix,
 * shows it modally and turns a cancel into an empty optional.
 */
#include "QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

// "*" rather than "*.*" for all files: on Linux "*.*" would leave out names without a dot.
const QStringList kDefinitionFilters{QStringLiteral("定义文件 (*.ini)"), QStringLiteral("所有文件 (*)")};

std::optional<QString> Run(QFileDialog& dialog) {
    dialog.setNameFilters(kDefinitionFilters);
    // A name typed without a suffix gets this one: "rules" comes back as "rules.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(dialog.selectedFiles().front());
}

} // namespace

std::optional<QString> QtFileDialogs::ChooseFileToOpen(QWidget* parent, const QString& startFolder) {
    QFileDialog dialog(parent, QStringLiteral("打开"), startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

std::optional<QString> QtFileDialogs::ChooseFileToSave(QWidget* parent, const QString& startFolder,
                                                       const QString& proposedName) {
    QFileDialog dialog(parent, QStringLiteral("另存为"), startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing name is accepted without a question, so the path returned may be that of a file
    // already there.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    return Run(dialog);
}
