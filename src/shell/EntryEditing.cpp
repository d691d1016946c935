/*
 * Each add or edit is one round trip: the dialog's fields are loaded, exec() blocks until it
 * closes, and cells are written only after Accepted, so a cancel leaves the table as it was.
 * Folders and masks travel as they are, while find and replace texts are decoded on the way into
 * the dialog and encoded on the way back. The dialogs come from the caller and may still hold an
 * earlier entry, so every call loads them first.
 */
#include "EntryEditing.h"

#include "EditDirs.h"
#include "EditFileTypes.h"
#include "EditStrings.h"
#include "batch/BatchDefinition.h"
#include "batch/CellText.h"

#include <algorithm>

namespace {

// A grid always has a current data row; a view without one means the first.
int DataRow(const Table& table, int row) {
    // Row 0 is never chosen. With a RowCount of 4, row -1 becomes 1 and row 9 becomes 3. The table
    // needs at least two rows, because std::clamp requires a lower bound no greater than the upper
    // one.
    return std::clamp(row, 1, table.RowCount() - 1);
}

int AppendedRow(Table& table) {
    GridAppendRow(table);
    // Read after the append, so that it is the index of the table's last row as it now stands.
    return table.RowCount() - 1;
}

} // namespace

std::optional<int> AddFolderEntry(TEditDirsFrm& dialog, Table& folders) {
    dialog.SetFields(std::string(), std::string());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The row is appended only after OK; appending it before exec() would leave an empty entry
    // behind on cancel.
    const int row = AppendedRow(folders);
    folders.SetCell(row, DirsColumn::Path, dialog.Folder());
    folders.SetCell(row, DirsColumn::Depth, dialog.DepthText());
    return row;
}

bool EditFolderEntry(TEditDirsFrm& dialog, Table& folders, int row) {
    row = DataRow(folders, row);
    dialog.SetFields(folders.Cell(row, DirsColumn::Path), folders.Cell(row, DirsColumn::Depth));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    folders.SetCell(row, DirsColumn::Path, dialog.Folder());
    folders.SetCell(row, DirsColumn::Depth, dialog.DepthText());
    return true;
}

std::optional<int> AddMaskEntry(TEditFileTypeFrm& dialog, Table& masks) {
    dialog.SetFields(std::string(), std::string());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int row = AppendedRow(masks);
    masks.SetCell(row, MaskColumn::Mask, dialog.Mask());
    masks.SetCell(row, MaskColumn::Description, dialog.Description());
    return row;
}

bool EditMaskEntry(TEditFileTypeFrm& dialog, Table& masks, int row) {
    row = DataRow(masks, row);
    dialog.SetFields(masks.Cell(row, MaskColumn::Mask), masks.Cell(row, MaskColumn::Description));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    masks.SetCell(row, MaskColumn::Mask, dialog.Mask());
    masks.SetCell(row, MaskColumn::Description, dialog.Description());
    return true;
}

std::optional<int> AddStringPair(TEditStringsFrm& dialog, Table& strings) {
    dialog.SetTexts(std::string(), std::string());
    // SetTexts does not cover the options, so they are reset separately; the whole-words box still
    // carries over from the dialog's last use.
    dialog.ResetOptions();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int row = AppendedRow(strings);
    strings.SetCell(row, StringsColumn::Find, EncodeCellText(dialog.FindText()));
    strings.SetCell(row, StringsColumn::Replace, EncodeCellText(dialog.ReplaceText()));
    strings.SetCell(row, StringsColumn::Options, dialog.GetOptionLetters());
    return row;
}

bool EditStringPair(TEditStringsFrm& dialog, Table& strings, int row) {
    row = DataRow(strings, row);
    dialog.SetTexts(DecodeCellText(strings.Cell(row, StringsColumn::Find)),
                    DecodeCellText(strings.Cell(row, StringsColumn::Replace)));
    dialog.SetOptionLetters(strings.Cell(row, StringsColumn::Options));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    strings.SetCell(row, StringsColumn::Find, EncodeCellText(dialog.FindText()));
    strings.SetCell(row, StringsColumn::Replace, EncodeCellText(dialog.ReplaceText()));
    strings.SetCell(row, StringsColumn::Options, dialog.GetOptionLetters());
    return true;
}
