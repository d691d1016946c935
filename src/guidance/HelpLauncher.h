#pragma once

#include <functional>
#include <string>

class QWidget;

// The help file: the program's base name with ".chm", beside the program, else in its "Help/" folder,
// else in the installed data folder (share/sorvane/ of the program's prefix). Texts in the code page; the folder ends in the separator.
std::string FindHelpFile(const std::string& programFolder, const std::string& baseName);

// "文件 "<base>.chm" 没有找到. ", with the space after the full stop.
std::string MissingHelpFileMessage(const std::string& baseName);

// Shows a plain message (code page) where the caller shows its messages; empty: a box of our own.
using HelpMessageShower = std::function<void(const std::string& text)>;

// Opens a new help viewer at the topic (empty for the start page), or reports the missing help file.
void ShowHelp(QWidget* owner, const std::string& topic, const HelpMessageShower& showMessage = {});
// The same for a program of the given folder and base name.
void ShowHelpFor(QWidget* owner, const std::string& programFolder, const std::string& baseName,
                 const std::string& topic, const HelpMessageShower& showMessage = {});
