/*
 * Builds the message in the code page, so only the literal part is converted.
 */
#include "DialogMessages.h"

#include "platform/CodePage.h"

std::string NotInCodePageMessage(const std::string& field) {
    return "\"" + field + ToCodePage("\" 中有 GB2312 代码页中没有的字符, 不能保存. 请去掉或换掉这些字符.");
}
