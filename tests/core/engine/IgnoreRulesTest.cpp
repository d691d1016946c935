/*
 * Checks which paths a folder walk leaves out, using git's own answers as the measure. A table of
 * cases gives ignore files and the expected decision per path; each case gets a repository in a
 * temporary folder, and each path is put both to git check-ignore and to a WalkFilter, so a wrong
 * row and a wrong filter fail with different messages. The environment must point at the case's
 * own home folder before git or the filter runs, and is put back afterwards. Two smaller tests
 * cover reading the excludes setting from configuration text and a filter with ignore files turned
 * off.
 */
#include "EngineFixture.h"

#include "engine/GitGlobalExcludes.h"
#include "engine/WalkFilter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// HOME and XDG_CONFIG_HOME in a folder of the test's own, for the program and for git (whose system
// configuration is left out), so that no configuration of the machine's user decides anything.
class OwnGitConfiguration {
public:
    // Saves the old values as copies before the first setenv, because a pointer from getenv may
    // not outlive a change to the variable. The environment belongs to the whole process, so the
    // git commands started later inherit these settings too.
    explicit OwnGitConfiguration(const std::string& home) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "GIT_CONFIG_NOSYSTEM"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
            else
                saved_.emplace_back(name, std::nullopt);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    }
    // A variable that was not set is removed again rather than set to an empty string, since
    // programs may treat the two differently.
    ~OwnGitConfiguration() {
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

private:
    // Name and former value; nullopt stands for a variable that was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The same path may stand in two rows of a case, once as a folder and once as a file: with the
// pattern "out/", the folder "out" is ignored and the file "out" is not.
struct IgnoreRow {
    std::string Path; // relative to the repository's top, "/" between names
    bool Folder;
    bool Ignored; // what git says (checked against git itself too)
};

struct IgnoreCase {
    const char* Behaviour;
    // Ignore files: path relative to the top ("" + name) and contents.
    std::vector<std::pair<std::string, std::string>> Files;
    std::vector<IgnoreRow> Rows;
};

const IgnoreCase kCases[] = {
    {"a name without a slash matches at any depth",
     {{".gitignore", "*.o\nbuild\n"}},
     {{"x.o", false, true},
      {"src/deep/y.o", false, true},
      {"x.c", false, false},
      {"src/build", true, true},
      {"build", false, true},
      {"x.oo", false, false}}},
    {"a leading or middle slash anchors the pattern at its folder",
     {{".gitignore", "/top.txt\ndoc/*.html\n"}},
     {{"top.txt", false, true},
      {"sub/top.txt", false, false},
      {"doc/a.html", false, true},
      {"doc/api/a.html", false, false},
      {"sub/doc/a.html", false, false}}},
    {"a trailing slash matches folders only",
     {{".gitignore", "out/\nlogs/\n"}},
     {{"out", true, true},
      {"out", false, false},
      {"src/out", true, true},
      {"logs/today.log", false, true},
      {"src/logs", false, false}}},
    {"negation brings back what an earlier pattern left out",
     {{".gitignore", "*.log\n!keep.log\ngen/*\n!gen/main.c\n"}},
     {{"a.log", false, true},
      {"keep.log", false, false},
      {"sub/keep.log", false, false},
      {"gen/x.c", false, true},
      {"gen/main.c", false, false}}},
    {"nothing inside a left-out folder comes back",
     {{".gitignore", "cache/\n!cache/keep.txt\n"}},
     {{"cache/keep.txt", false, true}, {"cache", true, true}}},
    {"the last matching pattern decides",
     {{".gitignore", "!important.txt\n*.txt\n"}},
     {{"important.txt", false, true}, {"b.txt", false, true}}},
    {"double stars cross folders only between slashes",
     {{".gitignore", "**/tmp\nlib/**/*.a\nvendor/**\nx**y\n"}},
     {{"tmp", false, true},
      {"a/b/tmp", true, true},
      {"lib/x.a", false, true},
      {"lib/a/b/x.a", false, true},
      {"src/lib/x.a", false, false},
      {"vendor/pkg/file", false, true},
      {"vendor", true, false},
      {"xay", false, true},
      {"x/y", true, false}}},
    {"escaped hash and exclamation mark, comments and blank lines",
     {{".gitignore", "# a comment\n\n\\#notes\n\\!bang\n  \n"}},
     {{"#notes", false, true},
      {"!bang", false, true},
      {"# a comment", false, false},
      {"notes", false, false},
      {"bang", false, false}}},
    {"trailing spaces go unless escaped",
     {{".gitignore", "spaced   \nkept\\ \n"}},
     {{"spaced", false, true}, {"kept ", false, true}, {"kept", false, false}}},
    {"question marks and classes never take a slash",
     {{".gitignore", "file?.txt\n[ab]*.c\n[!x]y\n[[:digit:]]z\na?b\n"}},
     {{"file1.txt", false, true},
      {"file12.txt", false, false},
      {"a1.c", false, true},
      {"c1.c", false, false},
      {"zy", false, true},
      {"xy", false, false},
      {"7z", false, true},
      {"kz", false, false},
      {"a/b", true, false}}},
    {"a deeper ignore file overrides a higher one, relative to its own folder",
     {{".gitignore", "*.tmp\n"}, {"sub/.gitignore", "!*.tmp\n/only-here\n"}},
     {{"a.tmp", false, true},
      {"sub/a.tmp", false, false},
      {"sub/deep/a.tmp", false, false},
      {"sub/only-here", false, true},
      {"only-here", false, false},
      {"sub/deep/only-here", false, false}}},
    {"info/exclude counts below every ignore file of the tree",
     {{".git/info/exclude", "secret\n*.bak\n"}, {".gitignore", "!a.bak\n"}},
     {{"secret", false, true}, {"d/secret", false, true}, {"x.bak", false, true}, {"a.bak", false, false}}},
    {"a star before a slash takes one name",
     {{".gitignore", "*/foo\n*.d/\n"}},
     {{"a/foo", false, true},
      {"a/b/foo", false, false},
      {"foo", false, false},
      {"x.d", true, true},
      {"x.d", false, false}}},
    {"letter case counts",
     {{".gitignore", "Makefile\n"}},
     {{"Makefile", false, true}, {"makefile", false, false}}},
    {"the user's global ignore file counts below the repository's own files",
     {{"~/.config/git/ignore", "*.swp\nsecret\n"},
      {".gitignore", "!keep.swp\n"},
      {".git/info/exclude", "!b.swp\n"}},
     {{"a.swp", false, true},
      {"d/e/a.swp", false, true},
      {"keep.swp", false, false},
      {"b.swp", false, false},
      {"secret", true, true},
      {"secrets", false, false}}},
    {"core.excludesFile names the global ignore file instead",
     {{"~/.config/git/config", "[core]\n\texcludesFile = ~/unused\n"},
      {"~/.gitconfig", "[user]\n\tname = x\n[Core]\n\texcludesfile = \"~/my ignores\" ; where they are\n"},
      {"~/my ignores", "*.log\n"},
      {"~/unused", "*.txt\n"},
      {"~/.config/git/ignore", "*.tmp\n"}},
     {{"a.log", false, true}, {"a.txt", false, false}, {"a.tmp", false, false}}},
};

// Runs git in the folder with the paths on its standard input; gives the paths it reports ignored.
std::set<std::string> GitIgnored(const std::string& top, const std::vector<std::string>& paths) {
    // Beside the repository, not in it, so the list never becomes part of the tree being tested.
    const std::string input = top + "/../paths.txt";
    {
        // The inner block closes the stream, which flushes the paths to disk before git reads
        // them.
        std::ofstream out(input);
        for (const std::string& path : paths)
            out << path << "\n";
    }
    // The shell opens the input file before git changes folder with -C, so both paths work because
    // top is absolute. With --no-index the patterns decide even for tracked files. Error text
    // joins the output and lands in the set as a line of its own.
    const std::string command = "git -C '" + top + "' check-ignore --no-index --stdin < '" + input + "' 2>&1";
    std::set<std::string> ignored;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return ignored;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // Just the line feed goes: the row "kept " ends in a space that has to survive for the
        // lookup to find it.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        ignored.insert(text);
    }
    // The exit status is not looked at, as git check-ignore also returns non-zero when it simply
    // ignores none of the paths.
    pclose(pipe);
    return ignored;
}

// What the walk decides for a path: left out itself, or below a folder that is.
bool WalkLeavesOut(WalkFilter& filter, const std::string& top, const IgnoreRow& row) {
    // Folder paths are handed to the filter with a trailing slash, here and in Enter.
    filter.BeginWalk(top + "/");
    std::string folder = top + "/";
    std::stringstream names(row.Path);
    std::vector<std::string> parts;
    for (std::string name; std::getline(names, name, '/');)
        parts.push_back(name);
    // Goes down as a real walk would, asking about each parent before entering it. For "a/b/tmp"
    // it asks about a, enters top/a/, asks about b, enters top/a/b/, and leaves tmp for the last
    // line. For "cache/keep.txt" with "cache/" ignored it stops at cache, so the file's own
    // patterns are not consulted.
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        if (filter.LeavesOut(parts[k], true))
            return true;
        folder += parts[k] + "/";
        filter.Enter(folder, parts[k]);
    }
    // Needs a path with at least one name, since back() of an empty vector is undefined.
    return filter.LeavesOut(parts.back(), row.Folder);
}

TEST(IgnoreRules, DecideAsGitCheckIgnoreDoes) {
    if (std::system("git --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "git is not installed";
    int rows = 0;
    for (const IgnoreCase& c : kCases) {
        TemporaryFolder folder;
        // Declared after the temporary folder, so it is destroyed first and the environment is
        // restored before the home folder disappears.
        const OwnGitConfiguration configuration(fs::canonical(folder.Path()).string() + "/home");
        const std::string top = fs::canonical(folder.Path()).string() + "/top";
        fs::create_directories(top);
        ASSERT_EQ(std::system(("git init -q '" + top + "'").c_str()), 0);
        // HOME already names the test's folder here. Dropping just the "~" keeps the slash, so
        // "~/.gitconfig" becomes HOME + "/.gitconfig".
        for (const auto& [path, contents] : c.Files) {
            // Paths beginning with "~/" are in the home folder.
            const std::string full =
                path.starts_with("~/") ? std::string(std::getenv("HOME")) + path.substr(1) : top + "/" + path;
            fs::create_directories(fs::path(full).parent_path());
            WriteFile(full, contents);
        }
        // Each row's path is made for that row alone, so that a file and a folder may share a name.
        for (const IgnoreRow& row : c.Rows) {
            const std::string full = top + "/" + row.Path;
            std::error_code ignored;
            // Takes everything below the path with it, so a row must not name a folder that holds
            // one of the case's ignore files. The error code keeps a failed removal from throwing.
            fs::remove_all(full, ignored);
            if (row.Folder) {
                fs::create_directories(full);
            } else {
                fs::create_directories(fs::path(full).parent_path());
                WriteFile(full, "x");
            }
            // Asked while the path exists as this row's kind, because git looks at the disk to
            // tell whether a pattern ending in a slash applies.
            const bool gitIgnores = GitIgnored(top, {row.Path}).count(row.Path) == 1;
            // A new filter per row, built once the ignore files are in place, so no folder entered
            // for an earlier row carries over.
            WalkFilter filter({}, true);
            EXPECT_EQ(WalkLeavesOut(filter, top, row), row.Ignored) << c.Behaviour << ": " << row.Path;
            EXPECT_EQ(gitIgnores, row.Ignored)
                << "git disagrees with the table: " << c.Behaviour << ": " << row.Path;
            fs::remove_all(full, ignored);
            ++rows;
        }
    }
    // Guards against a pass that tested little or nothing, as a loop over an emptied table would
    // give.
    EXPECT_GE(rows, 40);
}

TEST(IgnoreRules, ExcludesFileSettingReadsAsGitConfigDoes) {
    // The setting comes back as written, with "~" not expanded. The last value wins (/second over
    // /first), quotes go but the spaces inside them stay, and a section with a subsection name
    // such as [core "sub"] does not count as core.
    const struct {
        const char* Config;
        std::optional<std::string> Setting;
    } rows[] = {
        {"[core]\n\texcludesFile = ~/.ignore-all\n", "~/.ignore-all"},
        {"[CORE]\nExcludesFile=/a/b   # comment\n", "/a/b"},
        {"[core]\nexcludesfile = \"/with space/x\" ;c\n", "/with space/x"},
        {"[core]\nexcludesfile = /first\n[core]\nexcludesfile = /second\n", "/second"},
        {"[core \"sub\"]\nexcludesfile = /not-core\n", std::nullopt},
        {"[user]\nexcludesfile = /not-core\n", std::nullopt},
        {"[core] excludesfile = /on-the-header-line\n", "/on-the-header-line"},
        {"[core]\n# excludesfile = /commented\n", std::nullopt},
        {"[core]\nexcludesfile = a\\\"b\n", "a\"b"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ExcludesFileSetting(row.Config), row.Setting) << row.Config;
}

TEST(IgnoreRules, WithoutTheOptionOnlyFolderExclusionsCount) {
    TemporaryFolder folder;
    const std::string top = fs::canonical(folder.Path()).string();
    // If this file were read, "*" would leave out main.c, so the first expectation below shows
    // that it is not.
    WriteFile(top + "/.gitignore", "*\n");
    WalkFilter filter({"node_modules/", "*.bak", "build*/"}, false);
    filter.BeginWalk(top + "/");
    EXPECT_FALSE(filter.LeavesOut("main.c", false));
    EXPECT_TRUE(filter.LeavesOut("node_modules", true));
    EXPECT_TRUE(filter.LeavesOut("Build-Debug", true));    // masks ignore letter case, as every mask
    EXPECT_FALSE(filter.LeavesOut("node_modules", false)); // a file of that name is not a folder
    EXPECT_FALSE(filter.LeavesOut("x.bak", true));         // a file mask excludes no folder
}

} // namespace
