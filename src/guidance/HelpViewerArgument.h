#pragma once

#include <QString>

#include <string>

// How the help launcher addresses a topic: a double quote, the help file's path, then, for a topic,
// "::/" and the topic, and a closing double quote. Texts in the code page.
std::string HelpViewerArgument(const std::string& helpFile, const std::string& topic);

struct HelpViewerTarget {
    QString HelpFile;
    QString Topic; // empty for the start page
};

// The other end: the viewer reads the file and the topic back out of the argument.
HelpViewerTarget ParseHelpViewerArgument(const QString& argument);
