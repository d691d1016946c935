#pragma once

#include <string>
#include <string_view>
#include <vector>

// The patterns of one ignore file (.gitignore, .git/info/exclude, .ignore), read by git's documented
// rules: blank lines and lines starting with "#" hold nothing; trailing spaces go unless escaped with
// "\"; "!" negates ("\!" and "\#" stand for the characters); a trailing "/" matches folders only; a
// pattern with a "/" at its start or middle is anchored at the file's folder, any other matches a name
// at any depth below it; "*", "?" and "[...]" never match "/", "**" between slashes matches any number
// of folders. Letter case counts, as in git on Linux. Of the patterns that match, the last decides.
class IgnoreFile {
public:
    enum class Verdict { NoMatch, Ignored, Included };

    static IgnoreFile Parse(std::string_view text);

    bool Empty() const { return patterns_.empty(); }

    // path: relative to the ignore file's folder, with "/" between its names.
    Verdict Match(const std::string& path, bool isFolder) const;

private:
    struct Pattern {
        std::string Text; // without "!", a leading "/" and a trailing "/"
        bool Negated = false;
        bool FoldersOnly = false;
        bool NameOnly = false; // no "/" in it: matched against the last name of the path
        // Most patterns are a name or "*" and a name's end ("*.o"): those need no wildcard matching.
        enum class Form { Exact, EndsWith, Wildcards } Kind = Form::Wildcards;
    };
    std::vector<Pattern> patterns_;
};

// git's wildmatch with its path rule: "*", "?" and classes stop at "/", "**" between slashes crosses them.
bool GitWildMatch(const std::string& pattern, const std::string& text, bool pathName);
