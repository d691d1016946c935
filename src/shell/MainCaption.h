#pragma once

#include <cstddef>
#include <string>

// The main window's caption: the title, " [", "*" when the batch has unsaved changes, the file name of
// the definition file (nothing while unnamed), "]"; at most 255 bytes, never ending inside a
// double-byte character. Every text is in the code page.
std::string MainCaption(const std::string& title, bool modified, const std::string& definitionFileName);

// The text cut to at most limit bytes without splitting a double-byte character of the code page.
std::string CutWithoutSplitting(const std::string& text, std::size_t limit);
