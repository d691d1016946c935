#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// Windows' "GB2312" is code page 936; its iconv name covers GB2312 and the extensions Windows writes.
constexpr const char* kCodePageName = "CP936";

enum class OnBadInput { Substitute, Fail };

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; a sequence that cannot be converted is replaced or ends the conversion.
    std::optional<std::string> Convert(std::string_view input, OnBadInput onBad, std::string_view replacement,
                                       size_t badInputWidth) {
        std::string output;
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            return onBad == OnBadInput::Fail ? std::nullopt : std::optional<std::string>(std::string(input));
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        output.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        size_t used = 0;
        while (inLeft > 0) {
            char* out = output.data() + used;
            size_t outLeft = output.size() - used;
            const size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (result != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ (not representable or not valid) or EINVAL (cut short at the end).
            if (onBad == OnBadInput::Fail)
                return std::nullopt;
            output.replace(used, std::string::npos, replacement);
            used += replacement.size();
            output.resize(std::max(output.size(), used + inLeft * 2 + 16));
            size_t skip = std::min(inLeft, SequenceLength(in, inLeft, badInputWidth));
            in += skip;
            inLeft -= skip;
        }
        output.resize(used);
        return output;
    }

private:
    // How many bytes one bad character occupies: a whole UTF-8 sequence, or one code-page byte.
    static size_t SequenceLength(const char* at, size_t left, size_t badInputWidth) {
        if (badInputWidth != 0)
            return badInputWidth;
        const auto lead = static_cast<unsigned char>(at[0]);
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Stop early at a byte that is not a continuation, so a broken sequence costs one character.
        for (size_t k = 1; k < length; ++k)
            if (k >= left || (static_cast<unsigned char>(at[k]) & 0xC0) != 0x80)
                return k;
        return length;
    }

    iconv_t handle_;
};

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string ToCodePage(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    Converter converter(kCodePageName, "UTF-8");
    return *converter.Convert(utf8, OnBadInput::Substitute, "?", 0);
}

std::optional<std::string> ToCodePageExact(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    Converter converter(kCodePageName, "UTF-8");
    return converter.Convert(utf8, OnBadInput::Fail, "", 0);
}

std::string ToUtf8(std::string_view codePage) {
    if (IsAscii(codePage))
        return std::string(codePage);
    Converter converter("UTF-8", kCodePageName);
    return *converter.Convert(codePage, OnBadInput::Substitute, "\xEF\xBF\xBD", 1);
}
