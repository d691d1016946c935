#pragma once

#include <string>

// Where the running program lies, as the system reports it (on Linux /proc/self/exe), in the code page.
// Empty when the system does not say.

// Short. The folder of the program's own file, ending in the separator.
std::string ProgramFolder();

// Short. The program's file name without folder and extension ("sorvane").
std::string ProgramBaseName();

// The program's own file: ProgramFolder, ProgramBaseName and the file's extension. On Windows that is
// ".exe"; a Linux executable has none, so the name is taken as it is.
std::string ProgramFilePath();
