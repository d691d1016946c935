/*
 * Words the result of an undo, or of a run that left files alone, as one message, and derives an
 * exit code from the same outcome. Literals are converted to the code page piece by piece, while
 * paths are joined on unchanged and so must already be in it.
 */
#include "UndoReport.h"

#include "platform/CodePage.h"

namespace {

constexpr std::size_t kNamesShown = 20;

std::string Names(const char* heading, const std::vector<std::string>& paths) {
    // An empty list adds not even its heading, so the report can join all its lists
    // unconditionally.
    if (paths.empty())
        return {};
    std::string text = "\n\n" + ToCodePage(heading);
    for (std::size_t k = 0; k < paths.size() && k < kNamesShown; ++k)
        text += "\n" + paths[k];
    // With 23 paths, 20 are listed and this line counts the other 3.
    if (paths.size() > kNamesShown)
        text += "\n" + ToCodePage("... 还有 ") + std::to_string(paths.size() - kNamesShown) +
                ToCodePage(" 个文件");
    return text;
}

} // namespace

std::string UndoReportText(const UndoOutcome& outcome) {
    switch (outcome.Result) {
    case UndoOutcome::Kind::NothingToUndo:
        return ToCodePage("没有可以撤销的运行.");
    case UndoOutcome::Kind::AlreadyUndone:
        return ToCodePage("上次运行已经撤销过了, 没有再做什么.");
    case UndoOutcome::Kind::Undone:
        break;
    }
    return ToCodePage("已恢复 ") + std::to_string(outcome.Restored.size()) + ToCodePage(" 个文件.") +
           Names("以下文件在运行后又被修改过, 保持原样:", outcome.ChangedSince) +
           Names("以下文件在运行后已被删除:", outcome.Missing) +
           Names("以下文件的旧内容已不在 (运行所做的备份后来被删除或修改过), 保持原样:", outcome.Lost) +
           Names("以下文件未能恢复; 再次撤销时会重试:", outcome.Failed);
}

std::string ChangedSincePreviewText(const std::vector<std::string>& paths) {
    return ToCodePage("有 ") + std::to_string(paths.size()) +
           ToCodePage(" 个文件在预览后已被修改, 没有写入.") + Names("这些文件是:", paths);
}

int UndoExitCode(const UndoOutcome& outcome) {
    // Judged by the lists alone, without looking at Result; restored files do not affect the code.
    return outcome.ChangedSince.empty() && outcome.Missing.empty() && outcome.Failed.empty() &&
                   outcome.Lost.empty()
               ? 0
               : 2;
}
