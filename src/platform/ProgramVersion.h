#pragma once

#include <string>

// The major number of the program's own file version (2 for 2.1.1.2), read from the version block of its
// file (ProgramFilePath) at every call; -1 when the file or its block cannot be read.
int MajorVersion();

// Short. MajorVersion in decimal, or the empty text when it is -1.
std::string MajorVersionText();
