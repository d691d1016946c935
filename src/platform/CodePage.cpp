#include "CodePage.h"

#include "DiskNameEscape.h"
#include "common/Utf8Character.h"

#include <cerrno>
#include <iconv.h>

namespace {

constexpr const char* kCodePageName = "GB18030";
// Code page 936 gave the euro sign the single byte 0x80, which GB18030 leaves unassigned: texts and
// files of the old rules hold it, so it keeps that meaning both ways.
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr char kEuroCodePage = '\x80';
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (Usable())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends the conversion of the input up to the first sequence that cannot be converted (not valid,
    // not representable, or cut short at the end) and gives how many input bytes were converted.
    std::size_t ConvertUntilBad(std::string_view input, std::string& output) {
        if (input.empty())
            return 0;
        if (!Usable())
            return 0;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        const std::size_t start = output.size();
        output.resize(start + input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = start;
        for (;;) {
            char* out = output.data() + used;
            std::size_t outLeft = output.size() - used;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (result == static_cast<std::size_t>(-1) && errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            break;
        }
        output.resize(used);
        return input.size() - inLeft;
    }

private:
    bool Usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t handle_;
};

// One pair of converters per thread: folders are listed on several at once.
Converter& Utf8ToCodePage() {
    thread_local Converter converter(kCodePageName, "UTF-8");
    return converter;
}

Converter& CodePageToUtf8() {
    thread_local Converter converter("UTF-8", kCodePageName);
    return converter;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// How many bytes a character that cannot be converted takes, as the text's own lead byte says: a broken
// sequence stops early at a byte that does not continue it, so that it costs one character.
std::size_t LooseUtf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    for (std::size_t k = 1; k < length; ++k)
        if (k >= text.size() || (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
            return k;
    return length;
}

// UTF-8 to the code page. `onBad` is given the text from a character that cannot be converted on; it
// appends what stands for it and gives how many bytes it stood for, or 0 to give up.
template <typename OnBad>
std::optional<std::string> FromUtf8(std::string_view utf8, OnBad onBad) {
    std::string output;
    output.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t euro = utf8.find(kEuroUtf8, at);
        const std::size_t runEnd = euro == std::string_view::npos ? utf8.size() : euro;
        at += Utf8ToCodePage().ConvertUntilBad(utf8.substr(at, runEnd - at), output);
        if (at < runEnd) {
            const std::size_t skipped = onBad(utf8.substr(at), output);
            if (skipped == 0)
                return std::nullopt;
            at += skipped;
        } else if (at == euro) {
            output += kEuroCodePage;
            at += kEuroUtf8.size();
        }
    }
    return output;
}

// The code page to UTF-8. `onEscape` is given the disk byte of an escape, `onInvalid` a byte that starts
// no valid character; each appends what stands for it.
template <typename OnEscape, typename OnInvalid>
std::string FromCodePage(std::string_view codePage, OnEscape onEscape, OnInvalid onInvalid) {
    std::string output;
    output.reserve(codePage.size() * 3 / 2);
    std::size_t at = 0;
    while (at < codePage.size()) {
        at += CodePageToUtf8().ConvertUntilBad(codePage.substr(at), output);
        if (at == codePage.size())
            break;
        const std::string_view rest = codePage.substr(at);
        if (rest.front() == kEuroCodePage) {
            output += kEuroUtf8;
            at += 1;
        } else if (const auto diskByte = EscapedDiskByte(rest)) {
            onEscape(*diskByte, output);
            at += kEscapeLength;
        } else {
            onInvalid(static_cast<unsigned char>(rest.front()), output);
            at += 1;
        }
    }
    return output;
}

} // namespace

std::string ToCodePage(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    return *FromUtf8(utf8, [](std::string_view bad, std::string& output) {
        output += '?';
        return LooseUtf8Length(bad);
    });
}

std::optional<std::string> ToCodePageExact(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    return FromUtf8(utf8, [](std::string_view, std::string&) { return std::size_t{0}; });
}

std::string ToUtf8(std::string_view codePage) {
    if (IsAscii(codePage))
        return std::string(codePage);
    return FromCodePage(
        codePage, [](unsigned char, std::string& output) { output += '?'; },
        [](unsigned char, std::string& output) { output += kReplacementCharacter; });
}

std::string DiskNameToCodePage(std::string_view diskName) {
    if (IsAscii(diskName))
        return std::string(diskName);
    std::string output;
    output.reserve(diskName.size() + 8);
    std::size_t at = 0;
    while (at < diskName.size()) {
        // Only valid UTF-8 goes to the converter, in runs; every other byte is escaped on its own.
        std::size_t runEnd = at;
        while (runEnd < diskName.size()) {
            const std::size_t length = ValidUtf8Length(diskName.substr(runEnd));
            if (length == 0)
                break;
            runEnd += length;
        }
        if (runEnd > at) {
            output += *FromUtf8(diskName.substr(at, runEnd - at), [](std::string_view bad, std::string& escaped) {
                // A valid character the code page cannot hold: its bytes, each escaped.
                const std::size_t length = ValidUtf8Length(bad);
                for (std::size_t k = 0; k < length; ++k)
                    escaped += EscapeDiskByte(static_cast<unsigned char>(bad[k]));
                return length;
            });
            at = runEnd;
        } else {
            output += EscapeDiskByte(static_cast<unsigned char>(diskName[at]));
            ++at;
        }
    }
    return output;
}

std::string CodePageToDiskName(std::string_view codePage) {
    if (IsAscii(codePage))
        return std::string(codePage);
    const auto asItStands = [](unsigned char byte, std::string& output) { output += static_cast<char>(byte); };
    return FromCodePage(codePage, asItStands, asItStands);
}
