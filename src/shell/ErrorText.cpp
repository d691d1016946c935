/*
 * Decides by the byte order of the text's last character whether a full stop is added.
 */
#include "ErrorText.h"

std::string WithFullStop(std::string text) {
    // Compared as unsigned, so bytes from 0x80 up count as higher than the full stop even where
    // char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}
