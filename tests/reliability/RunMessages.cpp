/*
 * Splits a run's standard error into records at the marks and sorts them into infos and questions,
 * against which the expected message texts are then looked up. The expected texts are built with
 * the same ToCodePage conversion for their wording, while the path goes in byte for byte, so
 * callers must pass it as the run printed it.
 */
#include "RunMessages.h"

#include "UnattendedServices.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

RunMessages ReadRunMessages(const std::string& errors) {
    // A record runs from its mark to the line feed before the next mark (texts may hold line breaks).
    RunMessages messages;
    const char* marks[] = {kInfoMark, kQuestionMark, kConfirmationMark};
    std::size_t at = 0;
    while (at < errors.size()) {
        std::size_t next = std::string::npos;
        for (const char* mark : marks) {
            const std::size_t found = errors.find(std::string("\n") + mark, at);
            // npos is the largest size_t, so a mark that isn't found never wins over one that is.
            next = std::min(next, found);
        }
        const std::string record = errors.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // Confirmations, and output before the first mark, match neither test and are dropped.
        if (record.rfind(kInfoMark, 0) == 0)
            messages.Infos.push_back(record.substr(std::strlen(kInfoMark)));
        else if (record.rfind(kQuestionMark, 0) == 0)
            messages.Questions.push_back(record.substr(std::strlen(kQuestionMark)));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    // The last record still ends in its line feed; the cut at the next mark took it from the
    // others.
    for (auto* texts : {&messages.Infos, &messages.Questions})
        for (std::string& text : *texts)
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
    return messages;
}

std::string SaveFailureText(const std::string& path) {
    return ToCodePage("发生意外错误, 在保存文件 ") + "\"" + path + "\"" + ToCodePage(". 请从备份中恢复 ") +
           ToCodePage("该文件.\n\n") + ToCodePage("批处理被停止.");
}

std::string BackupFailureStart(const std::string& path) {
    return ToCodePage("备份失败!\n\n文件 ") + "\"" + path + "\"";
}

bool HasSaveFailureFor(const RunMessages& messages, const std::string& path) {
    return std::find(messages.Infos.begin(), messages.Infos.end(), SaveFailureText(path)) != messages.Infos.end();
}

bool HasBackupQuestionFor(const RunMessages& messages, const std::string& path) {
    const std::string start = BackupFailureStart(path);
    return std::any_of(messages.Questions.begin(), messages.Questions.end(),
                       [&](const std::string& question) { return question.rfind(start, 0) == 0; });
}
