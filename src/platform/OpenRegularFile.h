#pragma once

#include "FileDescriptor.h"

#include <string>
#include <sys/stat.h>

// Opens a regular file (through links) for reading. Anything else is refused before it is opened, and
// checked again after, so that a FIFO can never block a read and a device is never opened. The access
// time is left as it was where the system allows it.
UniqueFd OpenRegularFileForReading(const std::string& nativePath, struct stat& status);
