#include "RegexReplace.h"

#include "AskToReplace.h"
#include "CharacterRules.h"
#include "ConfirmationContext.h"
#include "PreparedPair.h"
#include "ReplaceInBuffer.h"
#include "TextForms.h"
#include "batch/CellText.h"
#include "common/CodePageCharacter.h"
#include "platform/CodePage.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPumpInterval = 1024;
// A pattern that backtracks without end stops after this many steps of a search, plus some for every
// byte searched, so that a large file with many plain candidates never reaches it.
constexpr std::uint32_t kMatchLimitBase = 10'000'000;
constexpr std::uint32_t kMatchLimitPerByte = 16;
constexpr std::uint32_t kDepthLimit = 10'000;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMost = 4 * 1024 * 1024;
// The whitespace of the "n" and "w" options, as a class.
constexpr const char* kWhiteSpaceClass = "[\\x00\\t\\n\\r ]";

constexpr bool IsWhiteSpaceByte(unsigned char byte) {
    return byte == 0 || byte == 9 || byte == 10 || byte == 13 || byte == 32;
}

std::string Text(const char* utf8) {
    return ToCodePage(utf8);
}

std::string Pcre2Message(int error) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(error, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(error);
    return reinterpret_cast<const char*>(buffer);
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CodePointer = std::unique_ptr<pcre2_code, CodeDeleter>;

struct CompileResult {
    CodePointer Code;
    int Error = 0;
    PCRE2_SIZE Offset = 0;
};

CompileResult Compile(const std::string& pattern, std::uint32_t flags) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    CompileResult result;
    result.Code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                                    &result.Error, &result.Offset, context));
    pcre2_compile_context_free(context);
    return result;
}

std::uint32_t FlagsFor(const PairOptions& options, bool unicode) {
    std::uint32_t flags = PCRE2_MULTILINE;
    if (!options.CaseSensitive)
        flags |= PCRE2_CASELESS;
    if (unicode)
        flags |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    return flags;
}

std::string HexByte(unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

// Any double-byte character of the code page, as bytes.
constexpr const char* kAnyDoubleByte = "[\\x81-\\xFE][\\x40-\\x7E\\x80-\\xFE]";

// The double-byte characters from one to another, in the code page's order, as byte alternatives.
std::string DoubleByteRange(unsigned char lead1, unsigned char trail1, unsigned char lead2,
                            unsigned char trail2) {
    if (lead1 == lead2)
        return HexByte(lead1) + "[" + HexByte(trail1) + "-" + HexByte(trail2) + "]";
    std::string range = HexByte(lead1) + "[" + HexByte(trail1) + "-\\xFE]";
    if (lead1 + 1 <= lead2 - 1)
        range += "|[" + HexByte(static_cast<unsigned char>(lead1 + 1)) + "-" +
                 HexByte(static_cast<unsigned char>(lead2 - 1)) + "][\\x40-\\xFE]";
    return range + "|" + HexByte(lead2) + "[\\x40-" + HexByte(trail2) + "]";
}

// A class in the code page, from its "[" at `k` (left after its "]"): the one-byte members stay a class,
// each longer member (or range of two-byte members) becomes an alternative of its own, and a negated
// class takes one whole character that is no member, so that no class takes half a character.
std::string CodePageClass(const std::string& pattern, std::size_t& k) {
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(pattern[at]); };
    const auto bytesOf = [&](std::size_t at, std::size_t length) {
        std::string text;
        for (std::size_t j = at; j < at + length; ++j)
            text += HexByte(byteAt(j));
        return text;
    };
    std::size_t at = k + 1;
    const bool negated = at < pattern.size() && pattern[at] == '^';
    if (negated)
        ++at;
    std::string single;
    std::vector<std::string> longer;
    for (bool first = true; at < pattern.size() && (first || pattern[at] != ']'); first = false) {
        const std::size_t length = CodePageCharacterLength(pattern, at);
        if (length == 2 && at + 3 < pattern.size() && pattern[at + 2] == '-' &&
            CodePageCharacterLength(pattern, at + 3) == 2) {
            longer.push_back(DoubleByteRange(byteAt(at), byteAt(at + 1), byteAt(at + 3), byteAt(at + 4)));
            at += 5;
        } else if (length > 1) {
            longer.push_back(bytesOf(at, length));
            at += length;
        } else if (pattern[at] == '\\' && at + 1 < pattern.size()) {
            const std::size_t escaped = CodePageCharacterLength(pattern, at + 1);
            if (escaped > 1)
                longer.push_back(bytesOf(at + 1, escaped));
            else
                single.append(pattern, at, 2);
            at += 1 + escaped;
        } else if (pattern.compare(at, 2, "[:") == 0 && pattern.find(":]", at + 2) != std::string::npos) {
            const std::size_t close = pattern.find(":]", at + 2);
            single.append(pattern, at, close + 2 - at);
            at = close + 2;
        } else {
            // A "]" or "-" that leads is a member; escaped, it stays one wherever it is put.
            single += single.empty() && (pattern[at] == ']' || pattern[at] == '-')
                          ? std::string("\\") + pattern[at]
                          : std::string(1, pattern[at]);
            ++at;
        }
    }
    if (at >= pattern.size()) {
        // Not closed: as it stands, for PCRE2 to refuse.
        std::string rest = pattern.substr(k);
        k = pattern.size();
        return rest;
    }
    k = at + 1;
    if (!negated && longer.empty())
        return "[" + single + "]";
    std::string alternatives;
    for (const std::string& alternative : longer)
        alternatives += (alternatives.empty() ? "" : "|") + alternative;
    if (!negated)
        return "(?:" + (single.empty() ? std::string() : "[" + single + "]|") + alternatives + ")";
    return "(?:" + (longer.empty() ? std::string() : "(?!" + alternatives + ")") + kAnyDoubleByte +
           "|[^\\x81-\\xFE" + single + "])";
}

// The pattern as PCRE2 is given it. In the code page, a character of two or four bytes becomes a group
// of its bytes written as escapes, so that no byte of it is read as syntax and a quantifier after it
// repeats the whole character; "." and classes take whole characters too. With "n", a run of
// whitespace in the literal text becomes a class that takes any run, unless a quantifier follows it;
// with "l", a line break in it takes any kind of line break.
std::string PatternFor(const std::string& pattern, bool codePage, bool whiteSpaceRuns, bool anyLineBreak) {
    std::string out;
    out.reserve(pattern.size() * 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pattern.data());
    const std::size_t size = pattern.size();
    bool inClass = false;
    bool quoted = false; // within \Q...\E
    const auto hexBytes = [&](std::size_t from, std::size_t length) {
        static const char digits[] = "0123456789ABCDEF";
        std::string escaped;
        for (std::size_t k = from; k < from + length; ++k)
            escaped += std::string("\\x") + digits[bytes[k] >> 4] + digits[bytes[k] & 15];
        return escaped;
    };
    std::size_t k = 0;
    while (k < size) {
        const std::size_t length = codePage ? CodePageCharacterLength(pattern, k) : 1;
        if (length > 1) {
            if (inClass)
                out += hexBytes(k, length);
            else if (quoted)
                out += "\\E(?:" + hexBytes(k, length) + ")\\Q";
            else
                out += "(?:" + hexBytes(k, length) + ")";
            k += length;
            continue;
        }
        const char c = pattern[k];
        if (quoted) {
            if (c == '\\' && k + 1 < size && pattern[k + 1] == 'E') {
                quoted = false;
                out += "\\E";
                k += 2;
            } else {
                out += c;
                ++k;
            }
            continue;
        }
        if (c == '\\' && k + 1 < size) {
            if (pattern[k + 1] == 'Q' && !inClass)
                quoted = true;
            const std::size_t escaped = codePage ? CodePageCharacterLength(pattern, k + 1) : 1;
            if (escaped > 1) {
                out += (inClass ? hexBytes(k + 1, escaped) : "(?:" + hexBytes(k + 1, escaped) + ")");
            } else {
                out.append(pattern, k, 2);
            }
            k += 1 + escaped;
            continue;
        }
        if (inClass) {
            if (c == '[' && k + 1 < size && pattern[k + 1] == ':') {
                const std::size_t close = pattern.find(":]", k + 2);
                if (close != std::string::npos) {
                    out.append(pattern, k, close + 2 - k);
                    k = close + 2;
                    continue;
                }
            }
            if (c == ']')
                inClass = false;
            out += c;
            ++k;
            continue;
        }
        if (c == '[' && codePage) {
            out += CodePageClass(pattern, k);
            continue;
        }
        if (c == '.' && codePage) {
            // One character, not one byte.
            out += std::string("(?:") + kAnyDoubleByte + "|.)";
            ++k;
            continue;
        }
        if (c == '[') {
            inClass = true;
            out += c;
            ++k;
            // A "]" right after the opening (or after "^") is a member, not the end.
            if (k < size && pattern[k] == '^')
                out += pattern[k++];
            if (k < size && pattern[k] == ']')
                out += pattern[k++];
            continue;
        }
        if (whiteSpaceRuns && IsWhiteSpaceByte(static_cast<unsigned char>(c))) {
            std::size_t end = k;
            while (end < size && IsWhiteSpaceByte(bytes[end]))
                ++end;
            const bool quantified = end < size && std::strchr("*+?{", pattern[end]) != nullptr;
            if (quantified)
                out.append(pattern, k, end - k);
            else
                out += std::string(kWhiteSpaceClass) + "+";
            k = end;
            continue;
        }
        if (anyLineBreak && (c == '\r' || c == '\n')) {
            // A typed line break of any kind matches every kind.
            out += "(?:\\r\\n|\\n|\\r)";
            k += c == '\r' && k + 1 < size && pattern[k + 1] == '\n' ? 2 : 1;
            continue;
        }
        out += c;
        ++k;
    }
    return out;
}

// The find text as plain text, when it is one: no syntax but escaped punctuation.
std::optional<std::string> LiteralOf(const std::string& pattern) {
    std::string literal;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(pattern[k]);
        if (c >= 0x80) {
            literal += static_cast<char>(c);
            continue;
        }
        if (c == '\\') {
            if (k + 1 >= pattern.size())
                return std::nullopt;
            const unsigned char next = static_cast<unsigned char>(pattern[k + 1]);
            if (next >= 0x80 || std::isalnum(next) || next < 32)
                return std::nullopt;
            literal += static_cast<char>(next);
            ++k;
            continue;
        }
        if (std::strchr("^$.|?*+()[]{}", c) != nullptr)
            return std::nullopt;
        literal += static_cast<char>(c);
    }
    return literal;
}

bool HasByteAbove127(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// One piece of a replace text: literal bytes, or the text of a group.
struct ReplacePiece {
    std::string Literal;
    int Group = -1;
};

struct ReplaceTemplate {
    std::vector<ReplacePiece> Pieces;
    std::optional<std::string> Problem; // code page
};

// Without a pattern (a plain find text) there are no groups but the whole match, $0.
ReplaceTemplate ParseReplaceText(const std::string& text, const pcre2_code* code) {
    std::uint32_t groups = 0;
    if (code)
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    ReplaceTemplate result;
    std::string literal;
    const auto addGroup = [&](int group) {
        if (!literal.empty())
            result.Pieces.push_back({literal, -1});
        literal.clear();
        result.Pieces.push_back({{}, group});
    };
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '$' || k + 1 >= text.size()) {
            literal += text[k];
            continue;
        }
        const char next = text[k + 1];
        if (next == '$') {
            literal += '$';
            ++k;
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            int group = next - '0';
            std::size_t used = 1;
            if (k + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[k + 2]))) {
                group = group * 10 + (text[k + 2] - '0');
                used = 2;
            }
            if (static_cast<std::uint32_t>(group) > groups) {
                result.Problem = Text("替换文本中的 ") + text.substr(k, used + 1) + Text(" 不是表达式中的组");
                return result;
            }
            addGroup(group);
            k += used;
        } else if (next == '{') {
            const std::size_t close = text.find('}', k + 2);
            if (close == std::string::npos) {
                literal += '$';
                continue;
            }
            const std::string name = text.substr(k + 2, close - k - 2);
            int group = -1;
            if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                })) {
                group = name.size() <= 3 ? std::stoi(name) : -1;
                if (group > static_cast<int>(groups))
                    group = -1;
            } else if (!name.empty() && code) {
                group = pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
            }
            if (group < 0) {
                result.Problem =
                    Text("替换文本中的 ") + text.substr(k, close + 1 - k) + Text(" 不是表达式中的组");
                return result;
            }
            addGroup(group);
            k = close;
        } else {
            literal += '$';
        }
    }
    if (!literal.empty())
        result.Pieces.push_back({literal, -1});
    return result;
}

std::size_t CharactersBefore(const std::string& utf8, std::size_t offset) {
    std::size_t characters = 0;
    for (std::size_t k = 0; k < std::min(offset, utf8.size()); ++k)
        characters += (static_cast<unsigned char>(utf8[k]) & 0xC0) != 0x80;
    return characters;
}

} // namespace

// A pair ready to be applied in one encoding: a plain text goes to the plain matcher, anything else to
// PCRE2 (compiled with JIT where the machine has it).
class CompiledRegexPair {
public:
    RegexEncoding Encoding = RegexEncoding::CodePage;
    // A plain find text: the pair that ReplaceInBuffer is given instead, made for the encoding.
    std::optional<PreparedPair> Plain;
    CodePointer Code;
    ReplaceTemplate Replacement;
    bool CodePageBytes = false;
    bool WordBounds = false;
    bool AnyLineBreak = false;
};

std::optional<RegexProblem> CheckRegexPair(const std::string& findText, const std::string& replaceText,
                                           const PairOptions& options) {
    // The pattern is checked as Unicode text, as it was typed; positions count its characters.
    const std::string utf8 = ToUtf8(findText);
    const CompileResult compiled = Compile(utf8, FlagsFor(options, true));
    if (!compiled.Code)
        return RegexProblem{Pcre2Message(compiled.Error), CharactersBefore(utf8, compiled.Offset), false};
    const ReplaceTemplate replacement = ParseReplaceText(ToUtf8(replaceText), compiled.Code.get());
    if (replacement.Problem)
        return RegexProblem{ToCodePage(*replacement.Problem), 0, true};
    return std::nullopt;
}

std::string RegexProblemMessage(const std::string& findText, const RegexProblem& problem) {
    std::string message = Text("正则表达式无效: \"") + findText + "\": " + problem.Message;
    if (!problem.InReplaceText)
        message += Text(" (位置 ") + std::to_string(problem.Position) + ")";
    return message + Text(". 这一对字符串什么也找不到.");
}

namespace {

std::shared_ptr<const CompiledRegexPair> CompilePair(const std::string& findCell,
                                                     const std::string& replaceCell,
                                                     const std::string& letters, RegexEncoding encoding,
                                                     std::optional<RegexProblem>& problem) {
    const std::string find = DecodeCellText(findCell);
    const std::string replace = DecodeCellText(replaceCell);
    PairOptions options = ReadOptionLetters(letters);
    problem = CheckRegexPair(find, replace, options);
    if (problem)
        return nullptr;
    if (find.empty())
        return nullptr;

    auto pair = std::make_shared<CompiledRegexPair>();
    pair->Encoding = encoding;
    const bool codePage = encoding == RegexEncoding::CodePage;
    const std::optional<std::string> literal = LiteralOf(find);
    // Plain text finds what the plain matcher finds, as fast; but Unicode folds more letters than ASCII,
    // "n" bounds runs of whitespace its own way, and $0 may differ from the find text in letter case.
    const bool plainFits =
        literal && !literal->empty() && encoding != RegexEncoding::Utf16LittleEndian &&
        encoding != RegexEncoding::Utf16BigEndian &&
        (codePage || options.CaseSensitive || !HasByteAbove127(*literal)) &&
        !(options.IgnoreWhiteSpaces && std::any_of(literal->begin(), literal->end(), [](char c) {
              return IsWhiteSpaceByte(static_cast<unsigned char>(c));
          }));
    if (plainFits) {
        const ReplaceTemplate plainReplace = ParseReplaceText(replace, nullptr);
        if (!plainReplace.Problem && std::all_of(plainReplace.Pieces.begin(), plainReplace.Pieces.end(),
                                                 [](const ReplacePiece& piece) { return piece.Group < 0; })) {
            const std::string replacement =
                plainReplace.Pieces.empty() ? std::string() : plainReplace.Pieces.front().Literal;
            PairOptions plainOptions = options;
            plainOptions.RegularExpression = false;
            // The code-page texts, converted by the pair for the encoding's characters.
            pair->Plain.emplace(EncodeCellText(*literal), EncodeCellText(replacement),
                                WriteOptionLetters(plainOptions),
                                codePage ? TextEncoding::CodePage : TextEncoding::Utf8);
            return pair;
        }
    }

    const std::string pattern = codePage ? find : ToUtf8(find);
    std::string used = PatternFor(pattern, codePage, options.IgnoreWhiteSpaces, options.AnyLineBreak);
    if (options.WholeWords)
        used = std::string("(?<![^\\x00\\t\\n\\r ])(?:") + used + "\\E)(?![^\\x00\\t\\n\\r ])";
    // Word bounds depend on the file's characters, so a callout at the end of each match checks them;
    // refusing there makes PCRE2 try the pattern's other ways before it moves on.
    if (options.WordBounds)
        used = "(?:" + used + "\\E)(?C1)";
    CompileResult compiled = Compile(used, FlagsFor(options, !codePage));
    if (!compiled.Code) {
        problem = RegexProblem{Pcre2Message(compiled.Error), 0, false};
        return nullptr;
    }
    pcre2_jit_compile(compiled.Code.get(), PCRE2_JIT_COMPLETE); // without JIT the interpreter matches
    pair->Replacement = ParseReplaceText(codePage ? replace : ToUtf8(replace), compiled.Code.get());
    if (pair->Replacement.Problem) {
        problem = RegexProblem{*pair->Replacement.Problem, 0, true};
        return nullptr;
    }
    pair->Code = std::move(compiled.Code);
    pair->CodePageBytes = codePage;
    pair->WordBounds = options.WordBounds;
    pair->AnyLineBreak = options.AnyLineBreak;
    return pair;
}

// The character boundaries of a code-page buffer, found by walking forward from one known boundary.
class CodePageBoundaries {
public:
    explicit CodePageBoundaries(std::string_view text) : text_(text) {}

    // Whether a character starts at `position` (or it is the end); positions asked for never go down.
    bool IsStart(std::size_t position) {
        while (known_ < position)
            known_ += CodePageCharacterLength(text_, known_);
        return known_ == position;
    }
    // The first boundary after `position`, which IsStart has seen.
    std::size_t After(std::size_t position) {
        IsStart(position + 1);
        return known_;
    }
    // Whether `end` (not before the last position IsStart was asked about) is a boundary.
    bool IsEnd(std::size_t end) const {
        std::size_t at = known_;
        while (at < end)
            at += CodePageCharacterLength(text_, at);
        return at == end;
    }

private:
    std::string_view text_;
    std::size_t known_ = 0;
};

class RegexPass {
public:
    RegexPass(const std::string& subject, const CompiledRegexPair& pair, const std::string& fileName,
              RunState& state, RunServices& services)
        : subject_(subject), pair_(pair), fileName_(fileName), state_(state), services_(services),
          unattended_(services.IsUnattended()), boundaries_(subject),
          characters_(pair.CodePageBytes ? TextEncoding::CodePage : TextEncoding::Utf8,
                      reinterpret_cast<const unsigned char*>(subject.data()), subject.size()) {
        if (pair.AnyLineBreak)
            fileLineBreak_ = FirstLineBreak(subject, 0, subject.size());
    }

    // Fills `out` with the new contents when something was replaced.
    RegexPassResult Run(std::string& out, long long& occurrences, long long& replacements);

private:
    std::string Expand(const PCRE2_SIZE* ovector, int pairs) const;
    void Handle(std::size_t start, std::size_t end, const std::string& replacement);
    std::size_t NextCharacter(std::size_t position);
    bool StandsBetweenWordBounds(std::size_t start, std::size_t end);
    static int WordBoundsCallout(pcre2_callout_block* block, void* pass);

    const std::string& subject_;
    const CompiledRegexPair& pair_;
    const std::string& fileName_;
    RunState& state_;
    RunServices& services_;
    const bool unattended_;
    CodePageBoundaries boundaries_;
    CharacterBounds characters_;
    std::optional<LineBreakKind> fileLineBreak_;
    std::string out_;
    std::size_t copied_ = 0;
    long long found_ = 0;
    long long made_ = 0;
    std::vector<ReplacementSpan> spans_;
};

std::string RegexPass::Expand(const PCRE2_SIZE* ovector, int pairs) const {
    // With "l" the line breaks of the replace text take the kind of the occurrence's first one, or of
    // the file's first; the text of a group stays as the file has it.
    std::optional<LineBreakKind> lineBreak;
    if (pair_.AnyLineBreak) {
        lineBreak = FirstLineBreak(subject_, ovector[0], std::max(ovector[0], ovector[1]));
        if (!lineBreak)
            lineBreak = fileLineBreak_;
    }
    std::string text;
    for (const ReplacePiece& piece : pair_.Replacement.Pieces) {
        if (piece.Group < 0) {
            text += lineBreak ? WithLineBreaks(piece.Literal, *lineBreak) : piece.Literal;
        } else if (piece.Group < pairs && ovector[2 * piece.Group] != PCRE2_UNSET) {
            text.append(subject_, ovector[2 * piece.Group],
                        ovector[2 * piece.Group + 1] - ovector[2 * piece.Group]);
        }
    }
    return text;
}

std::size_t RegexPass::NextCharacter(std::size_t position) {
    if (position + 1 < subject_.size() && subject_[position] == '\r' && subject_[position + 1] == '\n')
        return position + 2;
    if (pair_.CodePageBytes)
        return boundaries_.After(position);
    std::size_t next = position + 1;
    while (next < subject_.size() && (static_cast<unsigned char>(subject_[next]) & 0xC0) == 0x80)
        ++next;
    return next;
}

bool RegexPass::StandsBetweenWordBounds(std::size_t start, std::size_t end) {
    const TextEncoding encoding = pair_.CodePageBytes ? TextEncoding::CodePage : TextEncoding::Utf8;
    const auto* data = reinterpret_cast<const unsigned char*>(subject_.data());
    const std::size_t size = subject_.size();
    if (start > 0) {
        const std::size_t before = characters_.StartOf(start - 1);
        const std::size_t length = CharacterLength(encoding, data, size, before);
        if (IsWordCharacter(encoding, std::string_view(subject_).substr(before, length)))
            return false;
    }
    if (end < size) {
        const std::size_t length = CharacterLength(encoding, data, size, end);
        if (IsWordCharacter(encoding, std::string_view(subject_).substr(end, length)))
            return false;
    }
    return true;
}

int RegexPass::WordBoundsCallout(pcre2_callout_block* block, void* pass) {
    // A positive answer fails the match at this point, so that PCRE2 backtracks.
    return static_cast<RegexPass*>(pass)->StandsBetweenWordBounds(block->start_match, block->current_position)
               ? 0
               : 1;
}

void RegexPass::Handle(std::size_t start, std::size_t end, const std::string& replacement) {
    ++found_;
    bool accepted = true;
    if (state_.AskEachReplace && !unattended_) {
        // The context of an empty match at the very end is that of the last byte.
        const std::size_t shownStart = std::min(start, subject_.size() - 1);
        const std::size_t shownLast = std::max(shownStart, end == 0 ? 0 : end - 1);
        ConfirmationContext context = CutConfirmationContext(
            out_, std::string_view(subject_).substr(copied_), out_.size() + (shownStart - copied_),
            out_.size() + (std::min(shownLast, subject_.size() - 1) - copied_));
        context.Offset += start - shownStart;
        std::string shownReplacement = replacement;
        std::size_t offset = context.Offset;
        std::size_t length = end - start;
        if (!pair_.CodePageBytes) {
            // The dialog shows code-page text: each part converted on its own keeps the places right.
            const std::string before = ToCodePage(context.Text.substr(0, offset));
            const std::string match = ToCodePage(context.Text.substr(offset, length));
            const std::string after =
                ToCodePage(context.Text.substr(std::min(context.Text.size(), offset + length)));
            context.Text = before + match + after;
            offset = before.size();
            length = match.size();
            shownReplacement = ToCodePage(replacement);
        }
        accepted = AskToReplace(services_, state_, context.Text, offset, length, shownReplacement, fileName_);
    }
    if (unattended_ || (!state_.StopRequested && accepted)) {
        if (made_ == 0)
            out_.reserve(subject_.size() + replacement.size());
        out_.append(subject_, copied_, start - copied_);
        out_ += replacement;
        copied_ = end;
        ++made_;
        if (state_.Trace)
            spans_.push_back({start, end - start, replacement.size()});
    }
}

RegexPassResult RegexPass::Run(std::string& out, long long& occurrences, long long& replacements) {
    RegexPassResult result;
    // An empty file finds nothing, whatever matches the empty text.
    if (subject_.empty())
        return result;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(pair_.Code.get(), nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack* stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
    if (!match || !context || !stack) {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(match);
        throw std::bad_alloc();
    }
    pcre2_jit_stack_assign(context, nullptr, stack);
    pcre2_set_depth_limit(context, kDepthLimit);
    if (pair_.WordBounds)
        pcre2_set_callout(context, &RegexPass::WordBoundsCallout, this);
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subject_.data());
    const std::size_t size = subject_.size();
    std::size_t position = 0;
    std::size_t nextPump = 0;
    std::uint32_t retry = 0; // after an empty match: not empty again at the same place
    try {
        while (position <= size && !state_.StopRequested) {
            while (nextPump <= position && !state_.StopRequested) {
                services_.PumpMessages();
                nextPump += kPumpInterval;
            }
            if (state_.StopRequested)
                break;
            const std::uint64_t limit =
                kMatchLimitBase + std::uint64_t(kMatchLimitPerByte) * (size - position);
            pcre2_set_match_limit(context,
                                  static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, UINT32_MAX)));
            const int rc = pcre2_match(pair_.Code.get(), data, size, position, retry, match, context);
            if (rc == PCRE2_ERROR_NOMATCH) {
                if (retry == 0 || position >= size)
                    break;
                retry = 0;
                position = NextCharacter(position);
                continue;
            }
            if (rc < 0) {
                result.Failure = Pcre2Message(rc);
                break;
            }
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
            const std::size_t start = ovector[0];
            const std::size_t end = std::max<std::size_t>(ovector[1], start); // \K may put the end first
            if (pair_.CodePageBytes && (!boundaries_.IsStart(start) || !boundaries_.IsEnd(end))) {
                // Half a double-byte character is no occurrence: search on from the next character.
                retry = 0;
                if (start >= size)
                    break;
                position = boundaries_.After(start);
                continue;
            }
            Handle(start, end, Expand(ovector, rc));
            position = end;
            retry = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        }
    } catch (...) {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(match);
        occurrences += found_;
        replacements += made_;
        throw;
    }
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(context);
    pcre2_match_data_free(match);
    occurrences += found_;
    replacements += made_;
    if (made_ > 0 && result.Failure.empty()) {
        out_.append(subject_, copied_, std::string::npos);
        out = std::move(out_);
        result.Replaced = true;
        if (state_.Trace)
            state_.Trace->push_back(std::move(spans_));
    }
    return result;
}

} // namespace

RegexPassResult ReplaceRegexInBuffer(std::string& buffer, const CompiledRegexPair& pair,
                                     const std::string& fileName, long long& occurrences,
                                     long long& replacements, RunState& state, RunServices& services) {
    if (pair.Plain) {
        RegexPassResult result;
        result.Replaced =
            ReplaceInBuffer(buffer, *pair.Plain, fileName, occurrences, replacements, state, services);
        return result;
    }
    const bool utf16 =
        pair.Encoding == RegexEncoding::Utf16LittleEndian || pair.Encoding == RegexEncoding::Utf16BigEndian;
    if (!utf16) {
        std::string out;
        RegexPass pass(buffer, pair, fileName, state, services);
        RegexPassResult result = pass.Run(out, occurrences, replacements);
        if (result.Replaced)
            buffer = std::move(out);
        return result;
    }
    // UTF-16 is matched as UTF-8 and written back in its own byte order, its byte order mark kept.
    const bool little = pair.Encoding == RegexEncoding::Utf16LittleEndian;
    const std::optional<std::string> utf8 = Utf16ToUtf8(buffer, little);
    if (!utf8)
        return {false, Text("不是 UTF-16 文本")};
    // Spans in the UTF-8 form would not fit the buffer: such a pass is not traced.
    struct Untraced {
        RunState& State;
        ReplacementTrace* Trace = State.Trace;
        ~Untraced() { State.Trace = Trace; }
    } untraced{state};
    state.Trace = nullptr;
    std::string out;
    RegexPass pass(*utf8, pair, fileName, state, services);
    RegexPassResult result = pass.Run(out, occurrences, replacements);
    if (result.Replaced)
        buffer = Utf8ToUtf16(out, little);
    return result;
}

RegexPairs::Entry& RegexPairs::Get(const std::string& findCell, const std::string& replaceCell,
                                   const std::string& letters, RegexEncoding encoding) {
    const auto key = std::make_tuple(findCell, replaceCell, letters, encoding);
    auto found = entries_.find(key);
    if (found != entries_.end())
        return found->second;
    Entry entry;
    entry.Pair = CompilePair(findCell, replaceCell, letters, encoding, entry.Problem);
    return entries_.emplace(key, std::move(entry)).first->second;
}
