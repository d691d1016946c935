#pragma once

#include <QString>

// The running program's own file, its folder (ending in the separator) and its base name, as the
// system reports them.
QString ProgramFilePath();
QString ProgramFolderPath();
QString ProgramFileBaseName();
