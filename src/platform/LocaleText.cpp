/*
 * Converts UTF-8 text to the locale's encoding through iconv in chunks of up to 4096 bytes; the
 * text comes back unchanged when the locale is UTF-8 already or no converter can be opened.
 */
#include "LocaleText.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <mutex>

namespace {

std::string LocaleCodeset() {
    // Runs once. Only a process still in the "C" locale takes the environment's; one set earlier
    // stays.
    static const std::string codeset = [] {
        if (const char* current = std::setlocale(LC_CTYPE, nullptr);
            current && std::strcmp(current, "C") == 0)
            std::setlocale(LC_CTYPE, "");
        return std::string(nl_langinfo(CODESET));
    }();
    return codeset;
}

} // namespace

std::string Utf8ToLocale(std::string_view utf8) {
    const std::string codeset = LocaleCodeset();
    if (codeset == "UTF-8" || codeset == "utf8")
        return std::string(utf8);
    iconv_t converter = ::iconv_open(codeset.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(utf8);
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const std::size_t result = ::iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        // E2BIG only means the buffer is full: iconv has advanced `in` and `inLeft`, so the next
        // round goes on from there.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // One character the locale cannot hold (or a broken sequence): a "?" and on after it.
            out += '?';
            // Continuation bytes go with their lead byte: for E2 82 AC `skip` ends at 3, which
            // gives one "?" and not three.
            std::size_t skip = 1;
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
                ++skip;
            in += skip;
            inLeft -= skip;
        }
    }
    ::iconv_close(converter);
    return out;
}
