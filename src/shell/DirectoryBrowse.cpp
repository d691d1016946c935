/*
 * Lets the user pick one folder from a tree and hands its path back in the code page. The caller
 * seeds the tree with SetFolder, runs the dialog and reads GetFolder after acceptance. The tree's
 * current and selected entry is the only record of the choice: SelectedPath reads it,
 * ShellTreeViewChange enables OK from it, and done checks it once more before the dialog may
 * close. The message boxes are held by reference and must outlive the dialog.
 */
#include "DirectoryBrowse.h"

#include "ApplicationTitle.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "DialogMessages.h"
#include "FolderTreeModel.h"
#include "SizeGrip.h"
#include "StandardBoxes.h"
#include "WidgetText.h"
#include "common/TrimBlanks.h"
#include "guidance/WindowPlacement.h"
#include "platform/CodePage.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

TDirectoryBrowseFrm::TDirectoryBrowseFrm(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      boxes_(boxes), anchors_(ClientSizeOf(373, 397)) {
    setWindowTitle(QStringLiteral("目录"));
    setFont(DesignedFont());
    const QSize client = ClientSizeOf(373, 397);
    resize(client);

    Folders = new FolderTreeModel(this);
    ShellTreeView = new QTreeView(this);
    ShellTreeView->setGeometry(8, 8, client.width() - 16, client.height() - 52);
    ShellTreeView->setModel(Folders);
    ShellTreeView->setHeaderHidden(true);
    ShellTreeView->setIndentation(19);
    ShellTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view take one row's height for all rows instead of measuring each, which holds only
    // while the rows are equally high.
    ShellTreeView->setUniformRowHeights(true);
    // The selection stays visible while the buttons have the focus.
    QPalette palette = ShellTreeView->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ShellTreeView->setPalette(palette);
    ShellTreeView->expand(Folders->ComputerIndex());

    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setGeometry(105, client.height() - 35, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(182, client.height() - 35, 75, 25);

    // The geometry set above belongs to the same 365 x 370 client size that anchors_ was
    // constructed with; change both together.
    anchors_.Add(ShellTreeView, AnchorEdge::All);
    anchors_.Add(OkBtn, AnchorEdge::LeftBottom);
    anchors_.Add(CancelBtn, AnchorEdge::LeftBottom);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Both signals are needed: the current entry can move, and the selection can also be cleared
    // while the current entry stays where it is.
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDirectoryBrowseFrm::ShellTreeViewChange);
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDirectoryBrowseFrm::ShellTreeViewChange);

    SizeGrip1 = new TSizeGrip(this);

    // FormCreate: it can only grow. It opens in the middle of the screen, not over its owner.
    setMinimumSize(size());
    CentreWindow(*this, nullptr);
    FormResize();
    ShellTreeViewChange();
}

// The path is trimmed before the lookup. With no match and an empty tree, the selection is left as
// it was.
void TDirectoryBrowseFrm::SetFolder(const std::string& folder) {
    const QString path = ShownText(TrimBlanks(folder));
    QModelIndex entry = Folders->IndexOfPath(path);
    if (!entry.isValid() && Folders->rowCount() > 0)
        entry = Folders->index(0, 0, Folders->ComputerIndex());
    if (!entry.isValid())
        return;
    // Opens the chain of parents up to the root, so that the entry is visible when it is scrolled
    // to.
    for (QModelIndex up = entry.parent(); up.isValid(); up = up.parent())
        ShellTreeView->expand(up);
    ShellTreeView->setCurrentIndex(entry);
    ShellTreeView->scrollTo(entry);
}

// An entry counts only when it is both current and selected, because a view can keep a current
// entry after its selection is cleared.
QString TDirectoryBrowseFrm::SelectedPath() const {
    const QModelIndex current = ShellTreeView->currentIndex();
    if (!current.isValid() || !ShellTreeView->selectionModel()->isSelected(current))
        return QString();
    return Folders->PathOf(current);
}

// After OK the first conversion has already succeeded in done, so the fallback serves only calls
// made at other times.
std::string TDirectoryBrowseFrm::GetFolder() const {
    const QString path = SelectedPath();
    return TypedText(path).value_or(ToCodePage(path.toStdString()));
}

// Returning without calling QDialog::done keeps the dialog open. An accepted result with no folder
// is ignored silently, a path the code page cannot hold is refused with a message, and any other
// result closes at once.
void TDirectoryBrowseFrm::done(int result) {
    if (result == QDialog::Accepted) {
        const QString path = SelectedPath();
        if (path.isEmpty())
            return;
        if (!TypedText(path)) {
            ShowPlainMessage(boxes_, this, kApplicationTitle, NotInCodePageMessage(ToCodePage("文件夹")));
            return;
        }
    }
    QDialog::done(result);
}

void TDirectoryBrowseFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDirectoryBrowseFrm::FormShow() {
    ShellTreeView->setFocus();
    ShellTreeViewChange();
}

// Runs on both selection signals, in the constructor and at each show. A path such as "/home"
// enables OK; an empty one disables it.
void TDirectoryBrowseFrm::ShellTreeViewChange() {
    // The port of "a drive path": OK only for an entry that is a folder of the file system.
    OkBtn->setEnabled(Folders->rowCount() > 0 && SelectedPath().startsWith(QLatin1Char('/')));
}

void TDirectoryBrowseFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

// The anchors go first, since they place the buttons vertically and the moves below replace only
// x. At the designed outer width of 373, w / 2 is 186, so OK lands at 109 and Cancel at 186.
void TDirectoryBrowseFrm::FormResize() {
    anchors_.Apply(size());
    const int w = OuterWidth(*this);
    OkBtn->move(w / 2 - OkBtn->width() - 2, OkBtn->y());
    CancelBtn->move(w / 2, CancelBtn->y());
}
