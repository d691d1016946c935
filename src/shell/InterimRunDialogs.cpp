// The services of a run whose own windows (the replace confirmation, the four-answer question, the
// file list and statistics windows) are still to come. Until then each is a message box with
// the same answers, and each stands alone here so that its window can take its place.
#include "Main.h"

#include "MessageBoxes.h"
#include "engine/ModalAnswer.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>

namespace {

// The boxes show the first rows of a long table only.
constexpr int kRowsShown = 20;

// These texts hold code page bytes, so they are turned into UTF-8 before Qt reads them.
QString Shown(const std::string& codePageText) {
    return QString::fromStdString(ToUtf8(codePageText));
}

// Each row starts with a line break, so the text follows a heading directly and an empty table
// adds nothing. Rows count from 1. With 25 entries the result is rows 1 to 20 and a line of dots;
// with exactly 20 there are no dots.
QString FirstRows(const Table& table, const QString& separator) {
    QString rows;
    const int count = GridEntryCount(table);
    for (int row = 1; row <= std::min(count, kRowsShown); ++row) {
        QStringList cells;
        for (int col = 0; col < table.ColCount(); ++col)
            cells << Shown(table.Cell(row, col));
        rows += QLatin1Char('\n') + cells.join(separator);
    }
    if (count > kRowsShown)
        rows += QStringLiteral("\n...");
    return rows;
}

} // namespace

// Shows the found text within its context, marked by 【】. Offset and length count bytes of the code
// page text, not characters.
int TSorvaneFrm::ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                                    const std::string& replaceText, const std::string& fileName) {
    // The offset is limited first, so the subtraction for the length cannot wrap below zero and
    // substr cannot throw. In a context of 10 bytes, offset 8 and length 5 become 8 and 2; offset
    // 12 becomes 10 with length 0.
    offset = std::min(offset, context.size());
    length = std::min(length, context.size() - offset);
    const QString found = Shown(context.substr(0, offset)) + QStringLiteral("【") +
                          Shown(context.substr(offset, length)) + QStringLiteral("】") +
                          Shown(context.substr(offset + length));
    const QString text = QStringLiteral("文件: ") + Shown(fileName) + QStringLiteral("\n\n找到的字符串:\n") + found +
                         QStringLiteral("\n\n替换为:\n") + Shown(replaceText) + QStringLiteral("\n\n您要替换这个?");
    // In the order of the captions below, since the index of the pressed button picks the answer.
    // Index 3, 取消, is also the escape button.
    static const std::array<int, 4> answers{AnswerYes, AnswerYesToAll, AnswerNo, AnswerCancel};
    const int pressed = boxes_.Show(DialogParent(), {BoxKind::Question, QStringLiteral("替换确认"), text,
                                                     {QStringLiteral("是"), QStringLiteral("全是"),
                                                      QStringLiteral("否"), QStringLiteral("取消")},
                                                     0, 3});
    return pressed >= 0 && pressed < 4 ? answers[pressed] : AnswerCancel;
}

// An empty caption leaves its button out. The answers grow in step with the buttons, so the index
// of the pressed button still finds its answer when some are missing.
int TSorvaneFrm::AskContinue(const std::string& question, const std::string& yesCaption,
                             const std::string& yesToAllCaption, const std::string& noCaption,
                             const std::string& cancelCaption) {
    const std::array<std::pair<const std::string*, int>, 4> offered{
        {{&yesCaption, AnswerYes}, {&yesToAllCaption, AnswerYesToAll}, {&noCaption, AnswerNo},
         {&cancelCaption, AnswerCancel}}};
    BoxRequest request{BoxKind::Question, QStringLiteral("继续吗?"), Shown(question), {}, 0, -1};
    std::vector<int> answers;
    for (const auto& [caption, answer] : offered) {
        if (caption->empty())
            continue;
        // Before the push, the size is the index this button is about to get: with only yes and
        // cancel offered, 1.
        if (answer == AnswerCancel)
            request.EscapeButton = static_cast<int>(answers.size());
        request.Buttons << Shown(*caption);
        answers.push_back(answer);
    }
    // With no captions at all the box still gets 确定, which answers cancel, not yes.
    if (answers.empty()) {
        request.Buttons << QStringLiteral("确定");
        answers.push_back(AnswerCancel);
    }
    if (request.EscapeButton < 0) {
        // The close box answers Cancel; a box without that button gets one for it.
        request.EscapeButton = static_cast<int>(answers.size());
        request.Buttons << QStringLiteral("取消");
        answers.push_back(AnswerCancel);
    }
    const int pressed = boxes_.Show(DialogParent(), request);
    return pressed >= 0 && pressed < static_cast<int>(answers.size()) ? answers[pressed] : AnswerCancel;
}

bool TSorvaneFrm::ReviewFileList(bool collectionStopped) {
    const Table& files = engine_.FileList();
    const QString caption = QStringLiteral("已找到文件: ") + QString::number(GridEntryCount(files));
    const QString text = QStringLiteral("文件将被搜索/替换的字符串:") + FirstRows(files, QStringLiteral("    "));
    // After a stopped collection the list can only be cancelled.
    QStringList buttons;
    if (!collectionStopped)
        buttons << QStringLiteral("继续 >>");
    buttons << QStringLiteral("取消");
    // 取消 is the last button either way and takes the escape: index 1 of two, or 0 when it stands
    // alone.
    const int pressed =
        boxes_.Show(DialogParent(), {BoxKind::Plain, caption, text, buttons, 0, static_cast<int>(buttons.size()) - 1});
    // After a stopped collection index 0 is 取消, so the index alone does not mean 继续.
    return !collectionStopped && pressed == 0;
}

void TSorvaneFrm::ShowStatistics() {
    const QString text = QStringLiteral("事件和替换:") + FirstRows(engine_.Statistics(), QStringLiteral("    "));
    boxes_.Show(DialogParent(), {BoxKind::Plain, QStringLiteral("统计表"), text, {QStringLiteral("关闭")}, 0, 0});
}
