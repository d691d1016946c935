/*
 * Provides what the engine tests share: a temporary folder that removes itself, file helpers, a
 * folder locked against changes while an object lives, and methods around the batch and its
 * results. A test fills the grids with the Add methods and runs the engine, then reads the list
 * through ListedPaths and the recorded calls through FirstCall and InfoTexts. Grid entries start
 * at row 1.
 */
#include "EngineFixture.h"

#include <fstream>
#include <random>
#include <sstream>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

// Two random numbers make it unlikely that test processes running side by side share a folder; an
// existing one would be used without an error.
TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("sorvane-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(path_);
}

// Errors are ignored throughout because a destructor must not throw. Links are skipped since
// changing permissions follows them and would reach files outside the folder.
TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Give back write permission that a test took away, so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

// Creates missing parent folders. An existing file is cut and refilled in place, so its hard links
// show the new contents too. A failed ASSERT leaves only this function, and the calling test goes
// on.
void WriteFile(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void SetModificationTime(const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Returns 0 after a failed stat, because the struct starts zeroed and EXPECT does not end the
// function.
std::time_t ModificationTime(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mtim.tv_sec;
}

// Setting the flag takes a privilege and a file system that supports it, so a failure is
// remembered in ok_ and the destructor then leaves the folder alone.
ImmutableFolder::ImmutableFolder(const std::string& path) : path_(path) {
    ok_ = SetFlag(true);
}

ImmutableFolder::~ImmutableFolder() {
    if (ok_)
        SetFlag(false);
}

bool ImmutableFolder::SetFlag(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes one bit and keeps the folder's other flags. If reading them failed, the && below
    // prevents this value from being written.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

namespace {

void AppendRow(Table& table, std::initializer_list<std::string> cells) {
    GridAppendRow(table);
    int col = 0;
    for (const std::string& cell : cells)
        table.SetCell(table.RowCount() - 1, col++, cell);
}

} // namespace

void EngineTest::AddFolder(const std::string& path, const std::string& depthText) {
    AppendRow(batch.Directories, {path, depthText});
}

void EngineTest::AddFolderAll(const std::string& path) {
    AddFolder(path, SubfolderDepthText(SubfolderDepth::All));
}

void EngineTest::AddMask(const std::string& mask) {
    AppendRow(batch.FileTypes, {mask, ""});
}

void EngineTest::AddExclusion(const std::string& mask) {
    AppendRow(batch.ExcludeFileTypes, {mask, ""});
}

void EngineTest::AddPair(const std::string& find, const std::string& replace, const std::string& letters) {
    AppendRow(batch.Strings, {find, replace, letters});
}

std::vector<std::string> EngineTest::ListedPaths() {
    std::vector<std::string> paths;
    const Table& list = engine.FileList();
    for (int row = 1; row <= GridEntryCount(list); ++row)
        paths.push_back(list.Cell(row, FileListColumn::Path));
    return paths;
}

ServiceCall EngineTest::FirstCall(const std::string& name) const {
    for (const ServiceCall& call : services.Calls())
        if (call.Name == name)
            return call;
    ADD_FAILURE() << "no call of " << name;
    // Five empty arguments and flags let the caller index the result without an exception after
    // the failure has been recorded.
    return ServiceCall{name, std::vector<std::string>(5), std::vector<bool>(5)};
}

std::vector<std::string> EngineTest::InfoTexts() const {
    std::vector<std::string> texts;
    for (const ServiceCall& call : services.Calls())
        if (call.Name == "ShowInfo")
            texts.push_back(call.Arguments.at(0));
    return texts;
}
