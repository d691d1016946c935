/*
 * Builds the texts shown while a file is processed and turns the answer to a question into a
 * decision for that file and the run. The wording is held as UTF-8 and converted piece by piece to
 * the code page; paths are inserted unconverted, so they must already be in it.
 */
#include "FileQuestions.h"

#include "ModalAnswer.h"
#include "platform/CodePage.h"

namespace {

const std::string Q = "\"";

std::string Text(const char* utf8) {
    return ToCodePage(utf8);
}

} // namespace

std::string BinaryQuestion(const std::string& path) {
    return Text("文件 ") + Q + path + Q + Text(" 看起来并不像个纯文本文件.") + Text("修改二进制文件会导致不可预测的结果.\n\n") +
           Text("您真的要替换这个文件中的字符串吗?");
}

// The wording in copiedTo is converted here and so must be UTF-8, unlike path and target.
std::string BackupFailedQuestion(const std::string& path, const char* copiedTo, const std::string& target) {
    return Text("备份失败!\n\n文件 ") + Q + path + Q + Text(copiedTo) + Q + target + Q + ". " +
           Text("如果文件中的更改不是所要求的 ") + Text("那就很难以恢复到以前的状态.\n\n") + Text("您真的要替换这个文件中的字符串吗?");
}

std::string ReadOnlyQuestion(const std::string& path) {
    return Text("文件 ") + Q + path + Q + Text(" 不能打开来写入. 文件可能被 ") + Text("标为只读, 或您没有足够的网络权限.\n\n") +
           Text("您真的要替换这个文件中的字符串吗?");
}

std::string SaveFailureMessage(const std::string& path) {
    return Text("发生意外错误, 在保存文件 ") + Q + path + Q + Text(". 请从备份中恢复 ") + Text("该文件.\n\n") + Text("批处理被停止.");
}

bool AskToGoOn(RunServices& services, RunState& state, bool& askFlag, const std::string& question,
               const char* yesToAllCaption, bool pumpAfter) {
    const int answer = services.AskContinue(question, Text("在这个文件进行替换"), Text(yesToAllCaption),
                                            Text("跳过这个文件"), Text("全部取消"));
    // Messages are pumped before the answer is looked at, so this happens whichever button was
    // chosen.
    if (pumpAfter)
        services.PumpMessages();
    switch (answer) {
    case AnswerYes:
        return true;
    case AnswerYesToAll:
        askFlag = false;
        return true;
    case AnswerNo:
        return false;
    // Cancel lands here with every value not listed above, so an unexpected answer stops the run
    // instead of changing the file.
    default:
        state.StopRequested = true;
        return false;
    }
}

std::string ChangedMeanwhileMessage(const std::string& path) {
    return Text("文件 ") + Q + path + Q + Text(" 在读取之后被其他程序修改过. 为了不丢失那些修改, 这个文件没有被写入.");
}
