/*
 * Runs the program twice on files whose names, links or depth are hard to handle, then compares
 * what they hold. Each row builds a tree and returns the contents it expects; the test saves a
 * definition that replaces alpha with alpha beta in *.txt files, runs it and checks the listed
 * paths. As the replacement contains the search text, each run adds one beta, so the contents tell
 * how many runs reached a file.
 */
#include "ChildProcess.h"
#include "FileState.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"
#include "batch/BatchDefinition.h"
#include "batch/CellText.h"
#include "batch/DefinitionFile.h"
#include "batch/SubfolderDepth.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// What a file holds after the runs; missing files are named with an empty text.
using Expected = std::vector<std::pair<std::string, std::string>>;

struct NamesCase {
    const char* Name;
    // Builds the files below the folder "data" of the root (and anything beside it); gives what each
    // named file must hold after two runs, or nothing when the row cannot be prepared here.
    std::function<std::optional<Expected>(const std::string& root)> Prepare;
};

void Write(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, contents);
}

const NamesCase kNamesCases[] = {
    {"EveryNameIsRewrittenAndItsBackupsKept",
     [](const std::string& root) -> std::optional<Expected> {
         // Several names hold bytes that are not valid UTF-8. The last two differ only in such a
         // byte against a question mark: a program that put ? for it would reach the wrong folder,
         // and the name written into each file exposes the mix-up.
         const std::string names[] = {"中文.txt", "emoji😀.txt", "한국어/내용.txt", "\xC4\xE3\xBA\xC3.txt",
                                      "na\xEFve.txt", "\xE9-real/x.txt", "?-real/x.txt"};
         Expected expected;
         for (const std::string& name : names) {
             Write(root + "/data/" + name, "alpha " + name);
             expected.push_back({"data/" + name, "alpha beta beta " + name});
             const std::string folder = std::filesystem::path(name).parent_path().string();
             const std::string file = std::filesystem::path(name).filename().string();
             const std::string backups = "data/" + (folder.empty() ? "" : folder + "/");
             // The first run saves the original in BACKUP, the second saves the first run's result
             // in BACKUP001. The empty text for BACKUP/BACKUP demands that the second run does not
             // process the backup folder itself.
             expected.push_back({backups + "BACKUP/" + file, "alpha " + name});
             expected.push_back({backups + "BACKUP001/" + file, "alpha beta " + name});
             expected.push_back({backups + "BACKUP/BACKUP/" + file, ""});
         }
         return expected;
     }},
    {"ALinkOfAnotherUsersLeadingOutOfTheTreeIsLeftAlone",
     [](const std::string& root) -> std::optional<Expected> {
         if (::geteuid() != 0)
             return std::nullopt;
         Write(root + "/outside/secret.txt", "alpha secret");
         Write(root + "/data/plain.txt", "alpha plain");
         // The link lies in the tree and its name matches *.txt, so following it would turn the
         // outside text into alpha beta beta secret.
         std::filesystem::create_symlink(root + "/outside/secret.txt", root + "/data/innocent.txt");
         if (::lchown((root + "/data/innocent.txt").c_str(), 4242, 4242) != 0)
             return std::nullopt;
         return Expected{{"outside/secret.txt", "alpha secret"}, {"data/plain.txt", "alpha beta beta plain"}};
     }},
    {"AFileDeeperThanAPathMayBeIsLeftAloneAndTheOthersRewritten",
     [](const std::string& root) -> std::optional<Expected> {
         Write(root + "/data/top.txt", "alpha top");
         std::string relative = "data";
         // 18 levels of 251 characters, slash included, make 4518, above Linux's PATH_MAX of 4096,
         // while each name stays below the limit of 255.
         const std::string part(250, 'd');
         // Each level is made and opened relative to its parent, since no call takes the whole
         // path. If a level cannot be opened, fd is -1, creating far.txt fails too and the row is
         // skipped.
         int fd = ::open((root + "/data").c_str(), O_RDONLY | O_DIRECTORY);
         for (int level = 0; level < 18 && fd >= 0; ++level) {
             ::mkdirat(fd, part.c_str(), 0755);
             const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
             ::close(fd);
             fd = next;
             relative += "/" + part;
         }
         const int file = ::openat(fd, "far.txt", O_WRONLY | O_CREAT, 0644);
         const bool written = file >= 0 && ::write(file, "alpha far", 9) == 9;
         ::close(file);
         ::close(fd);
         if (!written)
             return std::nullopt;
         return Expected{{"data/top.txt", "alpha beta beta top"}};
     }},
};

class NamesAndPaths : public ::testing::TestWithParam<NamesCase> {};

TEST_P(NamesAndPaths, TwoRunsReachEveryFileThatMayBeReachedAndNoOther) {
    ScratchFolder scratch("names");
    const std::string root = scratch.Path();
    const auto expected = GetParam().Prepare(root);
    if (!expected)
        GTEST_SKIP() << "cannot be prepared here";

    BatchDefinition batch;
    batch.Directories.SetDataRows({{ToCodePage(root + "/data"), SubfolderDepthText(SubfolderDepth::All)}});
    batch.FileTypes.SetDataRows({{"*.txt", ""}});
    batch.Strings.SetDataRows({{"alpha", "alpha beta", "c"}});
    batch.Options.PromptEachReplace = false;
    batch.Options.ShowFileList = false;
    batch.Options.ShowFinalStats = false;
    const std::string definition = root + "/job.ini";
    ASSERT_TRUE(SaveDefinitionFile(batch, definition).empty());
    std::filesystem::create_directories(ProgramHomeFor(definition));

    for (int run = 1; run <= 2; ++run) {
        const ProcessOutcome outcome = RunProcess(RunCommand(definition, PreferredRunner()),
                                                  {60, -1, {"HOME=" + ProgramHomeFor(definition)}});
        // The run must end by itself, with whatever exit code; the contents below decide.
        ASSERT_TRUE(outcome.Exited) << RunnerName(PreferredRunner()) << " run " << run << ": " << outcome.Errors;
    }
    for (const auto& [path, contents] : *expected) {
        // symlink_status does not follow links, so a dangling one still counts as present.
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(root + "/" + path));
        EXPECT_EQ(exists ? ReadBytes(root + "/" + path) : std::string(), contents) << path;
    }
    // rm works its way down through open folders, so it can remove a tree too deep for a full
    // path.
    std::system(("rm -rf '" + root + "/data'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, NamesAndPaths, ::testing::ValuesIn(kNamesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
