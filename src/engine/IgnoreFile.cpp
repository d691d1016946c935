/*
 * Reads ignore files into patterns and decides whether a path is ignored. Parse strips the markers
 * from a line, turns them into flags and picks the cheapest form of comparison that still gives
 * the right answer; Match then tries the patterns from the last to the first and stops at the
 * first hit. Patterns that need real wildcard matching go through GitWildMatch to DoWild, which
 * calls itself for what follows a star.
 */
#include "IgnoreFile.h"

#include <cctype>
#include <cstring>

namespace {

// The two aborts spare a star useless retries. AbortAll means that the text ran out or the pattern
// is malformed, so a later start cannot help; AbortToStarStar means that a single star met a
// slash, so only a star that crosses slashes may go on trying.
enum WildResult { NoMatch, Match, AbortAll, AbortToStarStar };

bool IsGlobSpecial(unsigned char c) {
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

// The name points into the pattern and has no NUL at its end, hence the length. The byte must stay
// unsigned: the ctype functions are undefined for negative values other than EOF.
bool InClass(const unsigned char* name, int length, unsigned char c) {
    const auto is = [&](const char* className) {
        return static_cast<int>(std::strlen(className)) == length &&
               std::memcmp(name, className, length) == 0;
    };
    if (is("alnum"))
        return std::isalnum(c);
    if (is("alpha"))
        return std::isalpha(c);
    if (is("blank"))
        return c == ' ' || c == '\t';
    if (is("cntrl"))
        return std::iscntrl(c);
    if (is("digit"))
        return std::isdigit(c);
    if (is("graph"))
        return std::isgraph(c);
    if (is("lower"))
        return std::islower(c);
    if (is("print"))
        return std::isprint(c);
    if (is("punct"))
        return std::ispunct(c);
    if (is("space"))
        return std::isspace(c);
    if (is("upper"))
        return std::isupper(c);
    if (is("xdigit"))
        return std::isxdigit(c);
    return false;
}

// Lets DoWild tell an unknown class, which fails the whole pattern, from a known class that does
// not hold the byte.
bool IsClassName(const unsigned char* name, int length) {
    for (const char* known : {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower", "print", "punct",
                              "space", "upper", "xdigit"})
        if (static_cast<int>(std::strlen(known)) == length && std::memcmp(name, known, length) == 0)
            return true;
    return false;
}

// Both strings end in a NUL byte, as the rules are written for.
int DoWild(const unsigned char* p, const unsigned char* text, bool pathName) {
    // The start of this call's pattern, not of the whole one. A nested call that begins with a
    // star begins right after a slash, so "**" at the start counts as standing after one in either
    // case.
    const unsigned char* const pattern = p;
    for (unsigned char pc; (pc = *p) != '\0'; ++text, ++p) {
        unsigned char tc = *text;
        // A star may still match nothing, so it alone goes on at the end of the text.
        if (tc == '\0' && pc != '*')
            return AbortAll;
        switch (pc) {
        case '\\':
            // The escaped character is compared as it is. After a backslash at the pattern's end,
            // pc is NUL and differs from tc, so the call returns before p can step past the end.
            pc = *++p;
            if (tc != pc)
                return NoMatch;
            continue;
        default:
            if (tc != pc)
                return NoMatch;
            continue;
        case '?':
            if (pathName && tc == '/')
                return NoMatch;
            continue;
        case '*': {
            bool matchSlash;
            if (*++p == '*') {
                const unsigned char* before = p - 2;
                while (*++p == '*') {
                }
                if ((before < pattern || *before == '/') &&
                    (*p == '\0' || *p == '/' || (p[0] == '\\' && p[1] == '/'))) {
                    if (p[0] == '/' && DoWild(p + 1, text, pathName) == Match)
                        return Match;
                    matchSlash = true;
                } else {
                    // Stars not set off by slashes, as in "a**b", act like a single one.
                    matchSlash = !pathName;
                }
            } else {
                matchSlash = !pathName;
            }
            if (*p == '\0') {
                // A trailing "**" takes everything, a trailing "*" only what holds no more slashes.
                if (!matchSlash && std::strchr(reinterpret_cast<const char*>(text), '/'))
                    return NoMatch;
                return Match;
            }
            if (!matchSlash && *p == '/') {
                // One star before a slash takes the rest of this name.
                const char* slash = std::strchr(reinterpret_cast<const char*>(text), '/');
                if (!slash)
                    return NoMatch;
                text = reinterpret_cast<const unsigned char*>(slash);
                break; // the slash is taken by the loop
            }
            // Tries the rest of the pattern at one text position after another, the star taking
            // one more character each time.
            for (;;) {
                if (tc == '\0')
                    break;
                if (!IsGlobSpecial(*p)) {
                    // What stands before the next literal belongs to the star.
                    const unsigned char literal = *p;
                    while ((tc = *text) != '\0' && (matchSlash || tc != '/')) {
                        if (tc == literal)
                            break;
                        ++text;
                    }
                    if (tc != literal)
                        return NoMatch;
                }
                const int matched = DoWild(p, text, pathName);
                // A match or AbortAll is final. AbortToStarStar from a nested single star is final
                // for another single star, but "**" goes past the slash and tries again.
                if (matched != NoMatch) {
                    if (!matchSlash || matched != AbortToStarStar)
                        return matched;
                } else if (!matchSlash && tc == '/') {
                    return AbortToStarStar;
                }
                tc = *++text;
            }
            return AbortAll;
        }
        case '[': {
            pc = *++p;
            if (pc == '^')
                pc = '!';
            const bool negated = pc == '!';
            if (negated)
                pc = *++p;
            // Zero means that no character stands ready to begin a range.
            unsigned char previous = 0;
            bool matched = false;
            // The body runs before the test for "]", so a "]" in first place is a member: "[]a]"
            // takes "]" and "a".
            do {
                if (!pc)
                    return AbortAll;
                if (pc == '\\') {
                    pc = *++p;
                    if (!pc)
                        return AbortAll;
                    if (tc == pc)
                        matched = true;
                } else if (pc == '-' && previous && p[1] && p[1] != ']') {
                    // In "[a-c]" previous is "a" and pc becomes "c", so "b" lies within. In "[-a]"
                    // and "[a-]" the hyphen lacks one end and is a plain member.
                    pc = *++p;
                    if (pc == '\\') {
                        pc = *++p;
                        if (!pc)
                            return AbortAll;
                    }
                    if (tc <= pc && tc >= previous)
                        matched = true;
                    pc = 0; // no range goes on from here
                } else if (pc == '[' && p[1] == ':') {
                    const unsigned char* name = p += 2;
                    while ((pc = *p) != '\0' && pc != ']')
                        ++p;
                    if (!pc)
                        return AbortAll;
                    // In "[[:digit:]]" p stops at the first "]", six characters after the name's
                    // start; less the colon, the length is 5.
                    const int length = static_cast<int>(p - name) - 1;
                    if (length < 0 || p[-1] != ':') {
                        // No ":]": a plain "[" of the set.
                        p = name - 2;
                        pc = '[';
                        if (tc == pc)
                            matched = true;
                        // Goes to the loop's condition, which makes "[" the previous character and
                        // moves on to the ":" after it.
                        continue;
                    }
                    if (!IsClassName(name, length))
                        return AbortAll;
                    if (InClass(name, length, tc))
                        matched = true;
                    pc = 0;
                } else if (tc == pc) {
                    matched = true;
                }
            } while (previous = pc, (pc = *++p) != ']');
            // With the path rule even a negated set such as "[!a]" does not take a slash.
            if (matched == negated || (pathName && tc == '/'))
                return NoMatch;
            continue;
        }
        }
    }
    return *text ? NoMatch : Match;
}

// Trailing spaces go, unless a backslash escapes them.
void TrimTrailingSpaces(std::string& line) {
    // Start of the run of spaces that reaches up to the current position; any other character ends
    // the run.
    std::size_t lastSpace = std::string::npos;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k] == ' ') {
            if (lastSpace == std::string::npos)
                lastSpace = k;
        } else if (line[k] == '\\') {
            ++k;
            // A lone backslash at the end leaves the line whole. In "a \" the run before it is
            // still noted, and cutting there would lose the backslash too.
            if (k >= line.size())
                return;
            lastSpace = std::string::npos;
        } else {
            lastSpace = std::string::npos;
        }
    }
    if (lastSpace != std::string::npos)
        line.resize(lastSpace);
}

} // namespace

bool GitWildMatch(const std::string& pattern, const std::string& text, bool pathName) {
    return DoWild(reinterpret_cast<const unsigned char*>(pattern.c_str()),
                  reinterpret_cast<const unsigned char*>(text.c_str()), pathName) == Match;
}

IgnoreFile IgnoreFile::Parse(std::string_view text) {
    IgnoreFile file;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // DoWild reads up to the first NUL, so a line that holds one would be matched by its
        // beginning alone.
        if (line.empty() || line.front() == '#' || line.find('\0') != std::string::npos)
            continue;
        TrimTrailingSpaces(line);
        Pattern pattern;
        if (!line.empty() && line.front() == '!') {
            pattern.Negated = true;
            line.erase(0, 1);
        }
        if (!line.empty() && line.back() == '/') {
            pattern.FoldersOnly = true;
            line.pop_back();
        }
        if (line.empty())
            continue;
        // The order matters here: the trailing slash is gone already, the leading one is not. So
        // "build/" matches by name at any depth, while "/build" is tied to the ignore file's
        // folder.
        pattern.NameOnly = line.find('/') == std::string::npos;
        if (line.front() == '/')
            line.erase(0, 1);
        pattern.Text = std::move(line);
        // The backslash counts as a wildcard because the plain comparisons do not undo escapes:
        // "\#a" must go through DoWild to match "#a".
        const std::size_t wildcard = pattern.Text.find_first_of("*?[\\");
        if (wildcard == std::string::npos)
            pattern.Kind = Pattern::Form::Exact;
        else if (pattern.Text[0] == '*' && pattern.Text.size() > 1 && pattern.Text[1] != '*' &&
                 pattern.Text.find_first_of("*?[\\", 1) == std::string::npos)
            pattern.Kind = Pattern::Form::EndsWith;
        file.patterns_.push_back(std::move(pattern));
    }
    return file;
}

IgnoreFile::Verdict IgnoreFile::Match(const std::string& path, bool isFolder) const {
    const std::size_t slash = path.rfind('/');
    std::string name;
    // The last matching pattern decides, so going backwards makes the first hit final: with "*.o"
    // followed by "!main.o", "main.o" is Included.
    for (auto pattern = patterns_.rbegin(); pattern != patterns_.rend(); ++pattern) {
        if (pattern->FoldersOnly && !isFolder)
            continue;
        if (pattern->NameOnly && name.empty())
            name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string& text = pattern->NameOnly ? name : path;
        bool matched = false;
        switch (pattern->Kind) {
        case Pattern::Form::Exact:
            matched = text == pattern->Text;
            break;
        case Pattern::Form::EndsWith: {
            // "*" takes no slash: what stands before the end must hold none.
            const std::size_t end = pattern->Text.size() - 1;
            matched = text.size() >= end &&
                      text.compare(text.size() - end, end, pattern->Text, 1, end) == 0 &&
                      text.find('/') >= text.size() - end;
            break;
        }
        case Pattern::Form::Wildcards:
            matched = GitWildMatch(pattern->Text, text, !pattern->NameOnly);
            break;
        }
        if (matched)
            return pattern->Negated ? Verdict::Included : Verdict::Ignored;
    }
    // Differs from Included: no pattern here has spoken for or against the path.
    return Verdict::NoMatch;
}
