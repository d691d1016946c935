/*
 * Shows the files a run would change beside a coloured diff of the selected one, and lets the user
 * tick which to apply. Selecting a row fetches its changes through the changesOf_ callback and
 * keeps them in shown_; ShowChanges cuts them into hunks and renders these as HTML, unified or
 * side by side. Ticking a row only updates the Apply button. After the dialog is accepted, the
 * caller collects the choice with TickedFiles, which relies on rows and files_ having the same
 * order.
 */
#include "Preview.h"

#include "DesignedFont.h"
#include "DialogLook.h"
#include "engine/ChangeHunks.h"
#include "engine/ShownEncoding.h"
#include "platform/CodePage.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Shown(const std::string& codePage) {
    return QString::fromStdString(ToUtf8(codePage));
}

// One line of the diff as rich text, its replaced stretches marked, its line feed left out.
QString LineHtml(const FileChanges& changes, const DiffLine& line, ShownEncoding encoding, const char* mark) {
    std::string_view text = LineText(changes, line);
    const std::size_t unit = static_cast<std::size_t>(CodeUnitBytes(encoding));
    std::size_t length = text.size();
    // Finds the byte that holds the line feed within the last code unit. In big-endian UTF-16 the
    // unit is 00 0A, so it is the last byte; in little-endian it is 0A 00, so it is the one
    // before. A last line without a line feed keeps its full length.
    if (length >= unit &&
        text[length - (unit == 2 && encoding == ShownEncoding::Utf16BigEndian ? 1 : unit)] == '\n')
        length -= unit;
    QString html;
    std::size_t at = 0;
    const auto piece = [&](std::size_t from, std::size_t to) {
        // Cuts are byte offsets into the undecoded text, so they must fall between whole
        // characters. Escaping follows decoding, so that < or & in a file is shown as text and not
        // taken as markup.
        return QString::fromStdString(TextToUtf8(text.substr(from, to - from), encoding)).toHtmlEscaped();
    };
    // Marks must be in ascending order and must not overlap, because the text between them is
    // copied from the end of the previous one.
    for (const auto& [offset, size] : line.Marks) {
        // A mark may reach into the line feed that was cut off. For "ab" and a line feed in a
        // one-byte encoding, length is 2, and a mark at 1 of size 2 is cut to the stretch from 1
        // to 2.
        const std::size_t from = std::min(offset, length), to = std::min(offset + size, length);
        html += piece(at, from);
        html += QStringLiteral("<span style=\"background:%1;font-weight:bold\">").arg(QLatin1String(mark));
        html += piece(from, to);
        html += QStringLiteral("</span>");
        at = to;
    }
    html += piece(at, length);
    return html;
}

constexpr char kRemovedLine[] = "#ffecec";
constexpr char kAddedLine[] = "#eaffea";
constexpr char kRemovedMark[] = "#ffb4b4";
constexpr char kAddedMark[] = "#9be39b";

QString Background(char kind) {
    return kind == '-'   ? QLatin1String(kRemovedLine)
           : kind == '+' ? QLatin1String(kAddedLine)
                         : QStringLiteral("#ffffff");
}

QString UnifiedHtml(const FileChanges& changes, const std::vector<DiffHunk>& hunks, ShownEncoding encoding) {
    QString html = QStringLiteral("<table cellspacing=0 cellpadding=1 width=100%>");
    for (const DiffHunk& hunk : hunks) {
        // First lines are counted from 0 and shown from 1: an OldFirstLine of 4 with 7 lines
        // appears as -5,7.
        html += QStringLiteral("<tr><td colspan=3 style=\"color:#6060a0\">@@ -%1,%2 +%3,%4 @@</td></tr>")
                    .arg(hunk.OldFirstLine + 1)
                    .arg(hunk.OldLines)
                    .arg(hunk.NewFirstLine + 1)
                    .arg(hunk.NewLines);
        std::size_t oldLine = hunk.OldFirstLine, newLine = hunk.NewFirstLine;
        for (const DiffLine& line : hunk.Lines) {
            // Unchanged lines advance both counters, removed lines the old one and added lines the
            // new one. If both start at 4, an unchanged, a removed and an added line show 5 and 5,
            // 6 and blank, blank and 6.
            const QString oldNumber = line.Kind != '+' ? QString::number(++oldLine) : QString();
            const QString newNumber = line.Kind != '-' ? QString::number(++newLine) : QString();
            // All five values go in through one arg call. Chained calls would also replace a %1
            // that happens to stand in the file's own text.
            html +=
                QStringLiteral("<tr style=\"background:%1\"><td width=36 align=right "
                               "style=\"color:#909090\">%2&nbsp;</td>"
                               "<td width=36 align=right style=\"color:#909090\">%3&nbsp;</td><td "
                               "width=100%><pre>%4%5</pre></td></tr>")
                    .arg(Background(line.Kind), oldNumber, newNumber, QString(QChar::fromLatin1(line.Kind)),
                         LineHtml(changes, line, encoding, line.Kind == '+' ? kAddedMark : kRemovedMark));
        }
    }
    return html + QStringLiteral("</table>");
}

QString SideBySideHtml(const FileChanges& changes, const std::vector<DiffHunk>& hunks,
                       ShownEncoding encoding) {
    QString html = QStringLiteral("<table cellspacing=0 cellpadding=1 width=100%>");
    // A missing line still yields two cells, so the other side stays in its columns; its number is
    // then ignored.
    const auto cell = [&](const DiffLine* line, std::size_t number) {
        if (!line)
            return QStringLiteral("<td width=36></td><td width=50%></td>");
        return QStringLiteral("<td width=36 align=right style=\"color:#909090;background:%1\">%2&nbsp;</td>"
                              "<td width=50% style=\"background:%1\"><pre>%3</pre></td>")
            .arg(Background(line->Kind), QString::number(number),
                 LineHtml(changes, *line, encoding, line->Kind == '+' ? kAddedMark : kRemovedMark));
    };
    for (const DiffHunk& hunk : hunks) {
        html += QStringLiteral("<tr><td colspan=4 style=\"color:#6060a0\">@@ -%1,%2 +%3,%4 @@</td></tr>")
                    .arg(hunk.OldFirstLine + 1)
                    .arg(hunk.OldLines)
                    .arg(hunk.NewFirstLine + 1)
                    .arg(hunk.NewLines);
        std::size_t oldLine = hunk.OldFirstLine, newLine = hunk.NewFirstLine;
        // A run of removed lines stands beside the run of added lines that follows it.
        for (std::size_t k = 0; k < hunk.Lines.size();) {
            if (hunk.Lines[k].Kind == ' ') {
                html += QStringLiteral("<tr>") + cell(&hunk.Lines[k], ++oldLine) +
                        cell(&hunk.Lines[k], ++newLine) + QStringLiteral("</tr>");
                ++k;
                continue;
            }
            std::vector<const DiffLine*> removed, added;
            for (; k < hunk.Lines.size() && hunk.Lines[k].Kind == '-'; ++k)
                removed.push_back(&hunk.Lines[k]);
            for (; k < hunk.Lines.size() && hunk.Lines[k].Kind == '+'; ++k)
                added.push_back(&hunk.Lines[k]);
            // The longer run sets the number of rows. Three removed lines and one added line give
            // three rows, the last two with an empty right side.
            for (std::size_t row = 0; row < std::max(removed.size(), added.size()); ++row) {
                const DiffLine* left = row < removed.size() ? removed[row] : nullptr;
                const DiffLine* right = row < added.size() ? added[row] : nullptr;
                // A counter moves on only when its side has a line, so padding rows do not disturb
                // the numbering.
                html += QStringLiteral("<tr>") + cell(left, left ? ++oldLine : 0) +
                        cell(right, right ? ++newLine : 0) + QStringLiteral("</tr>");
            }
        }
    }
    return html + QStringLiteral("</table>");
}

} // namespace

// The signals are connected after all widgets exist and the rows are filled, because setting check
// states would otherwise call UpdateApplyBtn before ApplyBtn is created. The callback is stored
// and used on later selections, so whatever it captures must outlive the dialog.
TPreviewFrm::TPreviewFrm(const RunPreview& preview, ChangesOf changesOf, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      files_(preview.Files), changesOf_(std::move(changesOf)) {
    setWindowTitle(QStringLiteral("预览"));
    setFont(DesignedFont());
    resize(ClientSizeOf(1000, 620));

    Label1 = new QLabel(this);
    long long replacements = 0;
    for (const PreviewFile& file : files_)
        replacements += file.Replacements;
    QString summary =
        QStringLiteral("共 %1 个文件, 其中 %2 个文件有 %3 处替换. 勾选要修改的文件, 然后按 \"应用\".")
            .arg(preview.FilesCollected)
            .arg(files_.size())
            .arg(replacements);
    if (preview.Stopped)
        summary += QStringLiteral(" (预览已被中止, 只列出中止前的文件.)");
    Label1->setText(summary);

    FilesGrd = new QTreeWidget(this);
    FilesGrd->setRootIsDecorated(false);
    FilesGrd->setColumnCount(4);
    FilesGrd->setHeaderLabels(
        {QStringLiteral("文件名"), QStringLiteral("事件"), QStringLiteral("替换"), QStringLiteral("说明")});
    FilesGrd->setUniformRowHeights(true);
    FilesGrd->setTextElideMode(Qt::ElideMiddle);
    // Row numbers serve as indexes into files_, so there must be one row for each file, in the
    // same order; sorting the grid would break this.
    for (const PreviewFile& file : files_) {
        auto* item = new QTreeWidgetItem(FilesGrd, {Shown(file.Path), QString::number(file.Events),
                                                    QString::number(file.Replacements), Shown(file.Note)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (file.Writable) {
            item->setCheckState(0, Qt::Checked);
        } else {
            // A file that can't be written gets no check box and a grey name, but it can still be
            // selected to see its changes.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
    FilesGrd->header()->setStretchLastSection(false);
    FilesGrd->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FilesGrd->setColumnWidth(1, 50);
    FilesGrd->setColumnWidth(2, 50);
    FilesGrd->setColumnWidth(3, 110);

    UnifiedRdo = new QRadioButton(QStringLiteral("统一格式"), this);
    SideBySideRdo = new QRadioButton(QStringLiteral("并排"), this);
    UnifiedRdo->setChecked(true);
    auto* views = new QButtonGroup(this);
    views->addButton(UnifiedRdo);
    views->addButton(SideBySideRdo);

    DiffView = new QTextEdit(this);
    DiffView->setReadOnly(true);
    DiffView->setLineWrapMode(QTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(12);
    DiffView->document()->setDefaultFont(fixed);
    // Must be set before setHtml, as it applies to HTML inserted afterwards. Without it the
    // margins of each pre element would spread the diff lines apart.
    DiffView->document()->setDefaultStyleSheet(QStringLiteral("pre { margin: 0; }"));

    ApplyBtn = new QPushButton(QStringLiteral("应用"), this);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    ApplyBtn->setDefault(true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(FilesGrd);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* viewChoice = new QHBoxLayout;
    viewChoice->addWidget(UnifiedRdo);
    viewChoice->addWidget(SideBySideRdo);
    viewChoice->addStretch();
    rightLayout->addLayout(viewChoice);
    rightLayout->addWidget(DiffView);
    splitter->addWidget(right);
    splitter->setSizes({380, 600});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(FilesGrd, &QTreeWidget::currentItemChanged, this, [this] { FilesGrdCurrentChanged(); });
    connect(FilesGrd, &QTreeWidget::itemChanged, this, [this] { UpdateApplyBtn(); });
    // The group keeps exactly one of the two buttons checked, so watching this one catches a
    // switch in either direction.
    connect(UnifiedRdo, &QRadioButton::toggled, this, [this] { ShowChanges(); });
    connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Done after connecting, so that selecting the first row also loads and shows its diff.
    if (FilesGrd->topLevelItemCount() > 0)
        FilesGrd->setCurrentItem(FilesGrd->topLevelItem(0));
    FilesGrd->setFocus();
    UpdateApplyBtn();
}

std::vector<PreviewFile> TPreviewFrm::TickedFiles() const {
    std::vector<PreviewFile> ticked;
    // Tests Writable as well as the tick, so a file that can't be written is left out whatever its
    // row's state. The result keeps the order of the list and is empty when nothing is ticked.
    for (int row = 0; row < FilesGrd->topLevelItemCount(); ++row)
        if (files_[static_cast<std::size_t>(row)].Writable &&
            FilesGrd->topLevelItem(row)->checkState(0) == Qt::Checked)
            ticked.push_back(files_[static_cast<std::size_t>(row)]);
    return ticked;
}

void TPreviewFrm::UpdateApplyBtn() {
    // Apply is available only while at least one writable file is ticked.
    ApplyBtn->setEnabled(!TickedFiles().empty());
}

void TPreviewFrm::FilesGrdCurrentChanged() {
    // Gives -1 when no row is current, which ShowChanges turns into an empty view.
    const int row = FilesGrd->indexOfTopLevelItem(FilesGrd->currentItem());
    if (row == shownRow_)
        return;
    shownRow_ = row;
    // The old changes are dropped first, so with no row selected nothing of the previous file
    // remains. The new ones are kept, and switching the view does not fetch them again.
    shown_.reset();
    if (row >= 0)
        shown_ = changesOf_(files_[static_cast<std::size_t>(row)]);
    ShowChanges();
}

void TPreviewFrm::ShowChanges() {
    if (shownRow_ < 0) {
        DiffView->clear();
        return;
    }
    // An empty result from the callback means there are no changes to show for this file, so the
    // notice takes the place of the diff.
    if (!shown_) {
        DiffView->setHtml(QStringLiteral("<p>这个文件在预览后已被修改; \"应用\" 不会修改它.</p>"));
        return;
    }
    // Detected from the old content and used for both sides, so removed and added lines are
    // decoded alike.
    const ShownEncoding encoding = DetectShownEncoding(shown_->Old);
    // Asks for one hunk more than will be shown. If it comes back, the list was cut and the note
    // is added below; exactly kShownHunks hunks give no note.
    const std::vector<DiffHunk> hunks = MakeDiffHunks(*shown_, encoding, 3, kShownHunks + 1);
    const bool cut = hunks.size() > kShownHunks;
    const std::vector<DiffHunk> shownHunks(
        hunks.begin(), hunks.begin() + static_cast<long>(std::min(hunks.size(), kShownHunks)));
    QString html = UnifiedRdo->isChecked() ? UnifiedHtml(*shown_, shownHunks, encoding)
                                           : SideBySideHtml(*shown_, shownHunks, encoding);
    if (cut)
        html += QStringLiteral("<p>只显示前 %1 处更改.</p>").arg(kShownHunks);
    DiffView->setHtml(html);
}
