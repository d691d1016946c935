#pragma once

#include <string_view>
#include <sys/stat.h>

// Whether a file takes less room on disk than its size, so that its holes are worth keeping.
bool IsSparse(const struct stat& status);

// Writes data into a new, empty file from offset 0, leaving every aligned 4 KiB block of zeros as a hole,
// and sets the file's size; false on any failed write.
bool WriteKeepingHoles(int fd, std::string_view data);

// Writes data over the old contents of a file from offset 0 and sets its size, as WriteKeepingHoles does,
// turning every aligned 4 KiB block of zeros into a hole (or writing the zeros where the file system
// cannot punch holes); false on any failed write.
bool WriteInPlaceKeepingHoles(int fd, std::string_view data);
