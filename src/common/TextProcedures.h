#pragma once

#include <string>
#include <string_view>

// Small procedures on code-page texts, compared and changed byte by byte. None fails: any text, the empty
// one included, gives a defined result. Those marked "short" cut input and result to 255 bytes
// (ShortText.h).

// The text with every space (byte 32) deleted, wherever it stands.
std::string RemoveSpaces(std::string_view text);

// Short. Only the bytes 33 to 175 kept, in order: spaces, control bytes and bytes 176 to 255 (most of the
// bytes of Chinese characters) are dropped.
std::string PrintableOnly(std::string_view text);

// Short. Upper case by the code page's rules: the ASCII letters, and in double-byte characters the
// full-width Latin, Greek and Cyrillic letters; every other character, and the trail byte of a double-byte
// character even when it looks like an ASCII letter, is kept.
std::string UpperCaseText(std::string_view text);

// Short. The text with every "&" deleted.
std::string RemoveAmpersands(std::string_view text);

// Field n (from 0) of a text cut by the separator byte: the text between the n-th and the (n + 1)-th
// separator, or up to the end when there is no (n + 1)-th. Empty when the text has fewer than n separators
// or n is negative; two separators in a row, or one at the end, give an empty field.
std::string ExtractField(std::string_view text, char separator, int n);

// Short. The number in decimal with "0" put in front until it is at least width characters long; a longer
// number is left as it is. A negative number keeps its sign in front of the zeros ("-07").
std::string ZeroPad(long long number, int width);
