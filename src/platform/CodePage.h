#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every text of the core is a byte string in the system's code page: GB18030, which holds every Unicode
// character and gives every GB2312 text its very bytes. Bytes that Windows code page 936 read otherwise
// keep that meaning: 0x80 is the euro sign, and a euro sign is written as 0x80, as it always was.
// These are the only conversions to and from the UTF-8 that Linux names and Qt's Unicode texts use.

// UTF-8 to code page; a character the code page cannot hold becomes "?" (as Windows' byte-string calls do).
std::string ToCodePage(std::string_view utf8);

// UTF-8 to code page, or nothing when any character cannot be held (so that a window can refuse it).
// The only characters refused are the few private-use ones whose code-page bytes now stand for standard
// characters (U+E78D to U+E796, U+E816 and a dozen more), and bytes that are not UTF-8.
std::optional<std::string> ToCodePageExact(std::string_view utf8);

// Code page to UTF-8 for showing: a byte sequence that is not valid in the code page becomes U+FFFD; a
// name byte carried in its escape (see DiskNameEscape.h) is shown as "?".
std::string ToUtf8(std::string_view codePage);

// The two conversions of the file-system border, lossless for every name on disk (see DiskNameEscape.h).
// A name on disk in the code page: what is not UTF-8, or a character the code page cannot hold, is
// carried byte by byte in escapes.
std::string DiskNameToCodePage(std::string_view diskName);
// A code-page path on disk: escapes become their bytes again, and bytes that are not valid in the code
// page are passed on as they stand, so that no other name is ever put in their place.
std::string CodePageToDiskName(std::string_view codePage);
