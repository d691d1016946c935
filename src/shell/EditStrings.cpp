/*
 * Edits a find text, a replacement text and the options that govern their matching. The caller
 * fills the memos with SetTexts and the check boxes with SetOptionLetters or ResetOptions, then
 * runs the dialog. On OK, done asks FormCloseQuery, which converts both texts to the code page,
 * tests a regular expression together with the current options, and stores the texts only when
 * everything passes. The options are not stored separately: GetOptionLetters reads the check boxes
 * each time. FormResize divides the height between the two groups, and the constructor's minimum
 * size is worked out from the same formula.
 */
#include "EditStrings.h"

#include "ApplicationTitle.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "DialogMessages.h"
#include "SizeGrip.h"
#include "StandardBoxes.h"
#include "batch/OptionLetters.h"
#include "engine/RegexReplace.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The panel's fixed height, the smallest dialog size and FormResize all rely on this value.
constexpr int kPanelHeight = 26;
// Letters beyond this many are cut off before they are parsed.
constexpr std::size_t kOptionLettersLimit = 255;

// With wrapping off, a new row in the memo always means a real line break in the text.
QPlainTextEdit* MakeMemo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setTabChangesFocus(false); // Tab is a character of the text
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

// Adds the frame and the document margin at top and bottom to two text lines. With a line spacing
// of 14, a frame of 1 and a margin of 4, that is 28 + 2 + 8 = 38.
int TwoLinesHigh(const QPlainTextEdit& memo) {
    return 2 * memo.fontMetrics().lineSpacing() + 2 * memo.frameWidth() +
           2 * static_cast<int>(memo.document()->documentMargin());
}

} // namespace

TEditStringsFrm::TEditStringsFrm(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      boxes_(boxes), anchors_(ClientSizeOf(680, 440)) {
    setWindowTitle(QStringLiteral("编辑字符串"));
    setFont(DesignedFont());
    const QSize client = ClientSizeOf(680, 440);
    resize(client);

    FindWhatGrp = new QGroupBox(QStringLiteral("查找 "), this);
    FindWhatGrp->setGeometry(8, 6, client.width() - 16, 191);
    FindWhatMmo = MakeMemo(FindWhatGrp);
    Panel = new QWidget(FindWhatGrp);
    Panel->setFixedHeight(kPanelHeight);
    CaseSensitiveChk = new QCheckBox(QStringLiteral("区分大小写"), Panel);
    IgnoreWhiteSpacesChk = new QCheckBox(QStringLiteral("标准的空白"), Panel);
    WholeWordsChk = new QCheckBox(QStringLiteral("整个词"), Panel);
    RegularExpressionChk = new QCheckBox(QStringLiteral("正则表达式"), Panel);
    RegularExpressionChk->setToolTip(
        QStringLiteral("查找文本是正则表达式 (PCRE2); 替换文本中 $1...$99, ${名字} "
                       "代表组, $$ 代表 $"));
    AnyLineBreakChk = new QCheckBox(QStringLiteral("任何换行符"), Panel);
    AnyLineBreakChk->setToolTip(QStringLiteral("换行与 CR LF, LF 或 CR 都相匹配; 替换文本的换行按文件的方式写入"));
    WordBoundsChk = new QCheckBox(QStringLiteral("词边界"), Panel);
    WordBoundsChk->setToolTip(QStringLiteral("前后不能是字母, 数字, \"_\" 或汉字; 标点符号也是词的边界"));
    auto* options = new QHBoxLayout(Panel);
    options->setContentsMargins(4, 0, 4, 0);
    options->setSpacing(24);
    options->addWidget(CaseSensitiveChk);
    options->addWidget(IgnoreWhiteSpacesChk);
    options->addWidget(WholeWordsChk);
    options->addWidget(RegularExpressionChk);
    options->addWidget(AnyLineBreakChk);
    options->addWidget(WordBoundsChk);
    options->addStretch();
    // Inside the groups, layouts place the memos and the panel, so FormResize has to size only the
    // group boxes. The panel keeps its fixed height and the memo takes the rest.
    auto* findLayout = new QVBoxLayout(FindWhatGrp);
    findLayout->setContentsMargins(6, 4, 6, 0);
    findLayout->setSpacing(0);
    findLayout->addWidget(FindWhatMmo);
    findLayout->addWidget(Panel);

    ReplaceWithGrp = new QGroupBox(QStringLiteral("替换为"), this);
    ReplaceWithGrp->setGeometry(8, 207, client.width() - 16, 165);
    ReplaceWithMmo = MakeMemo(ReplaceWithGrp);
    auto* replaceLayout = new QVBoxLayout(ReplaceWithGrp);
    replaceLayout->setContentsMargins(6, 4, 6, 6);
    replaceLayout->addWidget(ReplaceWithMmo);

    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setGeometry(259, client.height() - 33, 75, 25);
    // Enter inside a memo is a line break of the text, so the default button answers it only when
    // the focus is elsewhere.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(338, client.height() - 33, 75, 25);

    anchors_.Add(FindWhatGrp, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(ReplaceWithGrp, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(OkBtn, AnchorEdge::LeftBottom);
    anchors_.Add(CancelBtn, AnchorEdge::LeftBottom);

    // Each call puts the second widget right after the first, so the pairs have to follow one
    // another as a chain.
    setTabOrder(FindWhatMmo, CaseSensitiveChk);
    setTabOrder(CaseSensitiveChk, IgnoreWhiteSpacesChk);
    setTabOrder(IgnoreWhiteSpacesChk, WholeWordsChk);
    setTabOrder(WholeWordsChk, RegularExpressionChk);
    setTabOrder(RegularExpressionChk, AnyLineBreakChk);
    setTabOrder(AnyLineBreakChk, WordBoundsChk);
    setTabOrder(WordBoundsChk, ReplaceWithMmo);
    setTabOrder(ReplaceWithMmo, OkBtn);
    setTabOrder(OkBtn, CancelBtn);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    SizeGrip1 = new TSizeGrip(this);

    // The memos share the height the dialog leaves them; at its smallest each still shows two lines.
    for (QPlainTextEdit* memo : {FindWhatMmo, ReplaceWithMmo})
        memo->setMinimumHeight(TwoLinesHigh(*memo));
    // This reverses FormResize, which gives the replace group half - 5 and the find group 26 more.
    // The hints depend on the memo minimums set just above. With hints of 70 for replace and 90
    // for find, the larger of 70 and 64 plus 5 gives 75, and 100 + 2 * 75 makes an outer height of
    // 250. FormResize then hands out 70 and 96, enough for both.
    const int smallestHalf = std::max(ReplaceWithGrp->minimumSizeHint().height(),
                                      FindWhatGrp->minimumSizeHint().height() - kPanelHeight) +
                             5;
    // The limits are outer sizes, 400 wide and at least 200 high, converted here to client area.
    setMinimumSize(ClientSizeOf(400, std::max(200, 100 + 2 * smallestHalf)));
    FormResize();
}

// Fills only the memos; the stored find_ and replace_ stay as they are until OK succeeds.
void TEditStringsFrm::SetTexts(const std::string& findText, const std::string& replaceText) {
    FindWhatMmo->setPlainText(findText_.Fill(findText));
    ReplaceWithMmo->setPlainText(replaceText_.Fill(replaceText));
}

// Reads the boxes as they stand now, so it also serves the regular expression check while the
// dialog is still open.
std::string TEditStringsFrm::GetOptionLetters() const {
    PairOptions options;
    options.CaseSensitive = CaseSensitiveChk->isChecked();
    options.IgnoreWhiteSpaces = IgnoreWhiteSpacesChk->isChecked();
    options.WholeWords = WholeWordsChk->isChecked();
    options.RegularExpression = RegularExpressionChk->isChecked();
    options.AnyLineBreak = AnyLineBreakChk->isChecked();
    options.WordBounds = WordBoundsChk->isChecked();
    return WriteOptionLetters(options);
}

// All six boxes are set from the parsed letters, so no earlier tick survives.
void TEditStringsFrm::SetOptionLetters(const std::string& letters) {
    const PairOptions options =
        ReadOptionLetters(std::string_view(letters).substr(0, std::min(letters.size(), kOptionLettersLimit)));
    CaseSensitiveChk->setChecked(options.CaseSensitive);
    IgnoreWhiteSpacesChk->setChecked(options.IgnoreWhiteSpaces);
    WholeWordsChk->setChecked(options.WholeWords);
    RegularExpressionChk->setChecked(options.RegularExpression);
    AnyLineBreakChk->setChecked(options.AnyLineBreak);
    WordBoundsChk->setChecked(options.WordBounds);
}

void TEditStringsFrm::ResetOptions() {
    CaseSensitiveChk->setChecked(false);
    IgnoreWhiteSpacesChk->setChecked(false);
    RegularExpressionChk->setChecked(false);
    // A new pair's line breaks match the file's, whatever their kind.
    AnyLineBreakChk->setChecked(true);
}

void TEditStringsFrm::done(int result) {
    if (FormCloseQuery(result))
        QDialog::done(result);
}

// A cancel passes without touching anything. For OK, the find text must be non-empty, then both
// texts must fit the code page, and the regular expression check comes last because it needs the
// converted texts. An empty replacement is allowed. Each refusal explains itself and keeps the
// dialog open.
bool TEditStringsFrm::FormCloseQuery(int result) {
    if (result != QDialog::Accepted)
        return true;
    // Only an exactly empty find text is refused: a lone space or line break is something to find.
    const QString shownFind = FindWhatMmo->toPlainText();
    if (shownFind.isEmpty()) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, ToCodePage("没有指定要 \"查找\" 的字符串."));
        return false;
    }
    const std::optional<std::string> find = findText_.Read(shownFind);
    if (!find) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, NotInCodePageMessage(ToCodePage("查找")));
        return false;
    }
    const std::optional<std::string> replace = replaceText_.Read(ReplaceWithMmo->toPlainText());
    if (!replace) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, NotInCodePageMessage(ToCodePage("替换为")));
        return false;
    }
    if (RegularExpressionChk->isChecked() && !RegularExpressionIsUsable(*find, *replace))
        return false;
    // Reached only when every check has passed, so the two stored texts always belong to the same
    // OK.
    find_ = *find;
    replace_ = *replace;
    return true;
}

// Returns true when CheckRegexPair reports no problem. The options go through the same letters
// that the caller receives, so the test uses what would be saved. On a problem it shows the
// message and moves the focus to the memo at fault.
bool TEditStringsFrm::RegularExpressionIsUsable(const std::string& find, const std::string& replace) {
    const std::optional<RegexProblem> problem =
        CheckRegexPair(find, replace, ReadOptionLetters(GetOptionLetters()));
    if (!problem)
        return true;
    // A fault in the replacement gets the focus only; the cursor is positioned just for the find
    // text.
    if (problem->InReplaceText) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, ToCodePage("替换文本无效: ") + problem->Message);
        ReplaceWithMmo->setFocus();
        return false;
    }
    ShowPlainMessage(boxes_, this, kApplicationTitle,
                     ToCodePage("正则表达式无效: ") + problem->Message + ToCodePage(" (位置 ") +
                         std::to_string(problem->Position) + ")");
    // The memo shows line breaks as one character where the text holds two: count them once.
    QTextCursor cursor = FindWhatMmo->textCursor();
    const QString shown = FindWhatMmo->toPlainText();
    int at = 0;
    // Walks the shown text until the reported position is used up. For "ab", a line break and "c("
    // with position 5, the count runs 1, 2, 4, 5 and stops at index 4, just before the bracket.
    for (std::size_t characters = 0; at < shown.size() && characters < problem->Position; ++at) {
        characters += shown[at] == QLatin1Char('\n') ? 2 : 1;
        // A character outside the basic plane takes two QChars but counts once, so its second half
        // is stepped over and the cursor never lands inside the pair.
        if (shown[at].isHighSurrogate())
            ++at;
    }
    cursor.setPosition(at);
    // textCursor returned a copy, so the new position shows only after it is set back.
    FindWhatMmo->setTextCursor(cursor);
    FindWhatMmo->setFocus();
    return false;
}

void TEditStringsFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

// At the designed outer size of 680 x 440, w / 2 is 340, placing OK at 263 and Cancel at 342. Half
// is 170, so the find group gets 191 and the replace group 165, the same heights as in the
// constructor. The anchors must be applied first, because the group widths used below come from
// them.
void TEditStringsFrm::FormResize() {
    anchors_.Apply(size());
    const int w = OuterWidth(*this);
    OkBtn->move(w / 2 - OkBtn->width() - 2, OkBtn->y());
    CancelBtn->move(w / 2 + 2, CancelBtn->y());
    // The memos share the height; the find group is taller by the options panel.
    const int half = (OuterHeight(*this) - 100) / 2;
    FindWhatGrp->resize(FindWhatGrp->width(), half - 5 + kPanelHeight);
    // Its top depends on the find group's new height, so that group must be resized first: 6 + 191
    // + 10 gives 207.
    ReplaceWithGrp->setGeometry(ReplaceWithGrp->x(), FindWhatGrp->y() + FindWhatGrp->height() + 10,
                                ReplaceWithGrp->width(), half - 5);
}
