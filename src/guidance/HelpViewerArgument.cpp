#include "HelpViewerArgument.h"

std::string HelpViewerArgument(const std::string& helpFile, const std::string& topic) {
    std::string argument = "\"" + helpFile;
    if (!topic.empty())
        argument += "::/" + topic;
    return argument + "\"";
}

HelpViewerTarget ParseHelpViewerArgument(const QString& argument) {
    QString text = argument;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    // The topic is a page name and holds no "::/"; the last one separates it from the path.
    const qsizetype separator = text.lastIndexOf(QLatin1String("::/"));
    if (separator < 0)
        return {text, {}};
    return {text.left(separator), text.mid(separator + 3)};
}
