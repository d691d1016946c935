#pragma once

#include "engine/FileChanges.h"
#include "engine/RunPreview.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTextEdit;
class QTreeWidget;

// The preview window: the files a run would change, each with its counts and a tick box, and beside
// them the changes of the selected file as a unified or side-by-side diff, the replaced text marked.
// A file's diff is computed when it is selected, so that no file's new contents are held for long.
// "应用" accepts the window with the ticked files.
class TPreviewFrm : public QDialog {
    Q_OBJECT
public:
    using ChangesOf = std::function<std::optional<FileChanges>(const PreviewFile&)>;

    TPreviewFrm(const RunPreview& preview, ChangesOf changesOf, QWidget* parent = nullptr);

    // The files ticked when the window was accepted, in run order.
    std::vector<PreviewFile> TickedFiles() const;

    QLabel* Label1;
    QTreeWidget* FilesGrd;
    QRadioButton* UnifiedRdo;
    QRadioButton* SideBySideRdo;
    QTextEdit* DiffView;
    QPushButton* ApplyBtn;
    QPushButton* CancelBtn;

    // At most this many changed stretches of one file are shown; the rest is said in a line.
    static constexpr std::size_t kShownHunks = 300;

private:
    void FilesGrdCurrentChanged();
    void ShowChanges();
    void UpdateApplyBtn();

    std::vector<PreviewFile> files_;
    ChangesOf changesOf_;
    std::optional<FileChanges> shown_;
    int shownRow_ = -1;
};
