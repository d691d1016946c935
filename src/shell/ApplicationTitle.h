#pragma once

#include <string>

// The application's title: the caption of plain messages and error boxes and the start of the main
// window's caption. ASCII, so the same bytes in the code page.
inline const std::string kApplicationTitle = "Sorvane";
