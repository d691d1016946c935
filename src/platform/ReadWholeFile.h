#pragma once

#include <cstdint>
#include <string>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

enum class ReadResult { Ok, Failed, TooLarge };
// Reads a regular file (through links) whole into one buffer of its size. Devices, FIFOs, sockets and
// folders fail without being opened for long or read; so does a file that grows while it is read (someone
// is writing it). TooLarge when the size is beyond maxBytes or the memory cannot be had.
ReadResult ReadWholeFile(const std::string& path, std::string& contents,
                         std::uint64_t maxBytes = UINT64_MAX);
