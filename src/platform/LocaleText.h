#pragma once

#include <string>
#include <string_view>

// UTF-8 text in the encoding of the user's locale (LC_CTYPE), for the terminal; characters the locale
// cannot hold become "?". The locale is taken from the environment on the first call.
std::string Utf8ToLocale(std::string_view utf8);
