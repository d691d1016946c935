// The floor of each step of a durable rewrite with a backup by hard link, on one file system: makes a tree
// of small files, then rewrites every file with only some of the steps, on a fresh tree each time, and
// prints what each step costs per file, alone and added to the steps before it.
//   bench_step_floor <folder> [--files N] [--folders F] [--size BYTES] [--workers K] [--window W]
//                    [--placement engine|workers] [--flush fdatasync|fsync] [--runs R]
// <folder> is where the trees are made (and removed again); it decides the file system measured.
//
// The steps, in the order a rewrite takes them:
//   read       open, fstat and read the old file (its descriptor stays open: it is the backup's inode)
//   create     an unnamed new file in the same folder (O_TMPFILE) and the write of the new contents
//   metadata   the old file's mode and times and the archive attribute given to the new file
//   flush      fdatasync (or fsync) of the new file
//   name       linkat of the unnamed file under a temporary name, through /proc/self/fd
//   backup     link of the old file, held open, into the folder's BACKUP folder
//   mark       fsetxattr of the backup mark on the old file
//   rename     renameat of the temporary name over the old name (and the close of the new file)
//   folder     fsync of the folder, one for all the renames into it
//   close      close of the old file; without a backup this is where its inode is freed
//
// Placement "engine" splits the work as a run does: the run's thread reads, links the backup and sets
// the mark in list order, K workers create, write, flush and name the new files, at most W files are in
// flight, the run's thread renames them in list order and flushes a folder when the renames move on to
// the next one, and the workers close the old files. Placement "workers" gives each file whole to a
// worker, and the worker that renames a folder's last file flushes the folder.
//
// "alone" is the time of the step with only the steps it needs, less that of those steps; "cumulative"
// is the time of the steps up to this one, each run on a fresh tree; "added" is what the step adds to
// the cumulative line above it; "per call" is the mean time of one call of the step in the run of every
// step (with K threads the calls overlap, so these need not add up to the total). Times are wall time
// divided by the number of files. The tree's folders are opened, and BACKUP folders made, beforehand:
// the walk and the making of BACKUP are not part of the floor.
#include "platform/BackupMarks.h"
#include "platform/ExtendedAttributes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum Step { Read, Create, Metadata, Flush, Name, Backup, Mark, Rename, Folder, Close, kSteps };

struct StepInfo {
    const char* Title;
    unsigned Needs; // the steps it cannot run without
};

constexpr unsigned Bit(Step step) {
    return 1u << step;
}

const std::array<StepInfo, kSteps> kStepInfo = {{
    {"read (open, fstat, read)", 0},
    {"create O_TMPFILE + write", Bit(Read)},
    {"metadata (mode, times, archive)", Bit(Create)},
    {"flush of the new file", Bit(Create)},
    {"linkat under a temporary name", Bit(Create)},
    {"link into BACKUP", Bit(Read)},
    {"fsetxattr of the backup mark", Bit(Read)},
    {"renameat over the old name", Bit(Name)},
    {"folder fsync (one per folder)", Bit(Rename)},
    {"close of the old file", Bit(Rename)},
}};

unsigned WithNeeds(unsigned steps) {
    for (bool grew = true; grew;) {
        grew = false;
        for (int step = 0; step < kSteps; ++step)
            if ((steps & Bit(Step(step))) && (steps | kStepInfo[step].Needs) != steps) {
                steps |= kStepInfo[step].Needs;
                grew = true;
            }
    }
    return steps;
}

struct Options {
    fs::path Root;
    int Files = 20000;
    int Folders = 100;
    std::size_t Size = 6000;
    int Workers = 16;
    std::size_t Window = 64;
    bool EnginePlacement = true;
    bool FullSync = false;
    int Runs = 1;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_step_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A prefix and a number (built by appending: GCC 12 warns wrongly of an overlap in "text" + string).
std::string Numbered(const char* prefix, long long number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

std::string ProcPath(int fd) {
    return Numbered("/proc/self/fd/", fd);
}

// One rewrite with the chosen steps. A descriptor whose close would free a file (an unnamed new file, an
// old file replaced) is kept open until the end when the close is not among the steps, as far as the
// limit of open files lets it; the others are closed at once, which costs next to nothing.
class Rewrites {
public:
    Rewrites(const Options& options, const fs::path& tree, unsigned steps)
        : options_(options), steps_(steps), remaining_(options.Folders) {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        const long long inFlight = 2 * (static_cast<long long>(options.Window) + options.Workers);
        keepBudget_ =
            std::max(0LL, static_cast<long long>(limit.rlim_cur) - 2 * options.Folders - inFlight - 64);
        const std::string text = [&] {
            std::string line = "alpha bravo needle charlie delta echo foxtrot golf hotel india juliet\n";
            std::string built;
            while (built.size() < options.Size)
                built += line;
            built.resize(options.Size);
            return built;
        }();
        for (int folder = 0; folder < options.Folders; ++folder) {
            const fs::path path = tree / Numbered("d", folder);
            fs::create_directories(path);
            if (Has(Backup))
                fs::create_directory(path / "BACKUP");
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                Fail("open " + path.string());
            folderFds_.push_back(fd);
            backupFds_.push_back(
                Has(Backup) ? ::open((path / "BACKUP").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        }
        for (int file = 0; file < options.Files; ++file) {
            const int folder = int(static_cast<long long>(file) * options.Folders / options.Files);
            files_.push_back({folder, Numbered("f", file) + ".txt"});
            const int fd = ::openat(folderFds_[folder], files_.back().Name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::close(fd) != 0)
                Fail("make " + files_.back().Name);
            ++remaining_[folder];
        }
        // Written out beforehand, as a copy and sync of the tree would leave it.
        if (::syncfs(folderFds_[0]) != 0)
            Fail("syncfs");
    }

    ~Rewrites() {
        for (int fd : leftOpen_)
            ::close(fd);
        for (int fd : folderFds_)
            ::close(fd);
        for (int fd : backupFds_)
            if (fd >= 0)
                ::close(fd);
    }

    // Runs the chosen steps over every file; the wall time in seconds.
    double Run() {
        const long long start = Now();
        if (options_.EnginePlacement)
            RunAsEngine();
        else
            RunOnWorkers();
        return double(Now() - start) / 1e9;
    }

    long long Nanoseconds(Step step) const { return spent_[step].load(); }
    long long Calls(Step step) const { return calls_[step].load(); }
    bool RefusedUnnamed() const { return refusedUnnamed_.load(); }
    long long ClosedInside() const { return closedInside_; }

private:
    struct File {
        int FolderIndex;
        std::string Name;
    };
    struct Job {
        int Index = 0;
        int OldFd = -1;
        int NewFd = -1;
        struct stat Status {};
        std::string Contents;
        bool Done = false;
    };

    bool Has(Step step) const { return (steps_ & Bit(step)) != 0; }

    template <typename Action> void Timed(Step step, Action&& action) {
        const long long start = Now();
        action();
        spent_[step] += Now() - start;
        ++calls_[step];
    }

    void KeepOpen(int fd) {
        std::lock_guard lock(leftOpenMutex_);
        if (static_cast<long long>(leftOpen_.size()) < keepBudget_) {
            leftOpen_.push_back(fd);
        } else {
            ::close(fd);
            ++closedInside_;
        }
    }

    std::string TemporaryName(const Job& job) const { return files_[job.Index].Name + ".new"; }

    void ReadStep(Job& job, std::string& contents) {
        const File& file = files_[job.Index];
        Timed(Read, [&] {
            job.OldFd =
                ::openat(folderFds_[file.FolderIndex], file.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (job.OldFd < 0 || ::fstat(job.OldFd, &job.Status) != 0)
                Fail("open " + file.Name);
            contents.resize(std::size_t(job.Status.st_size));
            std::size_t done = 0;
            for (;;) {
                const ssize_t got = ::read(job.OldFd, contents.data() + done, contents.size() - done);
                if (got < 0)
                    Fail("read " + file.Name);
                if (got == 0)
                    break;
                done += std::size_t(got);
                if (done == contents.size())
                    contents.resize(done + 4096);
            }
            contents.resize(done);
        });
        // The change itself: the search is not part of the floor.
        if (!contents.empty())
            contents[0] = contents[0] == 'a' ? 'b' : 'a';
    }

    void BackupSteps(const Job& job) {
        const File& file = files_[job.Index];
        if (Has(Backup))
            Timed(Backup, [&] {
                if (::linkat(AT_FDCWD, ProcPath(job.OldFd).c_str(), backupFds_[file.FolderIndex],
                             file.Name.c_str(), AT_SYMLINK_FOLLOW) != 0)
                    Fail("link into BACKUP " + file.Name);
            });
        if (Has(Mark))
            Timed(Mark, [&] {
                if (::fsetxattr(job.OldFd, kBackupMarkName, "1", 1, 0) != 0)
                    Fail("mark " + file.Name);
            });
    }

    void NewFileSteps(Job& job, const std::string& contents) {
        const File& file = files_[job.Index];
        const int folderFd = folderFds_[file.FolderIndex];
        Timed(Create, [&] {
            job.NewFd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (job.NewFd < 0) {
                // A file system without unnamed files: a named one, whose naming is then already done.
                refusedUnnamed_ = true;
                job.NewFd = ::openat(folderFd, TemporaryName(job).c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (job.NewFd < 0)
                    Fail("create beside " + file.Name);
            }
            for (std::size_t done = 0; done < contents.size();) {
                const ssize_t put = ::write(job.NewFd, contents.data() + done, contents.size() - done);
                if (put <= 0)
                    Fail("write beside " + file.Name);
                done += std::size_t(put);
            }
        });
        if (Has(Metadata))
            Timed(Metadata, [&] {
                const struct timespec times[2] = {job.Status.st_atim, job.Status.st_mtim};
                if (::fchmod(job.NewFd, job.Status.st_mode & 07777) != 0 ||
                    ::fsetxattr(job.NewFd, kArchiveAttributeName, "1", 1, 0) != 0 ||
                    ::futimens(job.NewFd, times) != 0)
                    Fail("metadata beside " + file.Name);
            });
        if (Has(Flush))
            Timed(Flush, [&] {
                if ((options_.FullSync ? ::fsync(job.NewFd) : ::fdatasync(job.NewFd)) != 0)
                    Fail("flush beside " + file.Name);
            });
        if (Has(Name) && !refusedUnnamed_)
            Timed(Name, [&] {
                if (::linkat(AT_FDCWD, ProcPath(job.NewFd).c_str(), folderFd, TemporaryName(job).c_str(),
                             AT_SYMLINK_FOLLOW) != 0)
                    Fail("name beside " + file.Name);
            });
    }

    void RenameStep(Job& job) {
        const File& file = files_[job.Index];
        const int folderFd = folderFds_[file.FolderIndex];
        Timed(Rename, [&] {
            if (::renameat(folderFd, TemporaryName(job).c_str(), folderFd, file.Name.c_str()) != 0)
                Fail("rename " + file.Name);
            ::close(job.NewFd);
        });
        job.NewFd = -1;
    }

    void FlushFolder(int folder) {
        Timed(Folder, [&] {
            if (::fsync(folderFds_[folder]) != 0)
                Fail("flush of a folder");
        });
    }

    void CloseOld(int fd) {
        Timed(Close, [&] { ::close(fd); });
    }

    // What is left open once a file's steps are done: an unnamed new file and a replaced old file stay
    // open (their close would free them); an old file still under its name closes at no cost.
    void Leave(Job& job, bool renamed) {
        if (job.NewFd >= 0)
            Has(Name) ? (void)::close(job.NewFd) : KeepOpen(job.NewFd);
        if (job.OldFd >= 0)
            renamed ? KeepOpen(job.OldFd) : (void)::close(job.OldFd);
        job.NewFd = job.OldFd = -1;
    }

    void RunAsEngine() {
        std::mutex mutex;
        std::condition_variable workAvailable;
        std::condition_variable jobDone;
        std::deque<std::shared_ptr<Job>> inFlight;
        std::deque<std::shared_ptr<Job>> toStart;
        std::vector<int> toClose;
        int closing = 0;
        bool stopping = false;

        auto work = [&] {
            std::unique_lock lock(mutex);
            for (;;) {
                workAvailable.wait(lock, [&] { return stopping || !toClose.empty() || !toStart.empty(); });
                if (!toClose.empty()) {
                    const int fd = toClose.back();
                    toClose.pop_back();
                    ++closing;
                    lock.unlock();
                    CloseOld(fd);
                    lock.lock();
                    --closing;
                    jobDone.notify_all();
                    continue;
                }
                if (!toStart.empty()) {
                    std::shared_ptr<Job> job = toStart.front();
                    toStart.pop_front();
                    lock.unlock();
                    NewFileSteps(*job, job->Contents);
                    std::string().swap(job->Contents);
                    lock.lock();
                    job->Done = true;
                    jobDone.notify_all();
                    continue;
                }
                return;
            }
        };
        std::vector<std::thread> workers;
        for (int k = 0; k < options_.Workers; ++k)
            workers.emplace_back(work);

        int owedFolder = -1;
        auto finishHead = [&](bool wait) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                if (inFlight.empty() || (!wait && !inFlight.front()->Done))
                    return false;
                jobDone.wait(lock, [&] { return inFlight.front()->Done; });
                job = inFlight.front();
                inFlight.pop_front();
            }
            if (!Has(Rename)) {
                Leave(*job, false);
                return true;
            }
            const int folder = files_[job->Index].FolderIndex;
            if (Has(Folder) && owedFolder >= 0 && owedFolder != folder)
                FlushFolder(owedFolder);
            RenameStep(*job);
            owedFolder = folder;
            if (Has(Close)) {
                std::lock_guard lock(mutex);
                toClose.push_back(job->OldFd);
                job->OldFd = -1;
                workAvailable.notify_one();
            }
            Leave(*job, true);
            return true;
        };

        for (int index = 0; index < options_.Files; ++index) {
            auto job = std::make_shared<Job>();
            job->Index = index;
            ReadStep(*job, job->Contents);
            BackupSteps(*job);
            if (!Has(Create)) {
                Leave(*job, false);
                continue;
            }
            for (;;) {
                {
                    std::lock_guard lock(mutex);
                    if (inFlight.size() < options_.Window)
                        break;
                }
                finishHead(true);
            }
            {
                std::lock_guard lock(mutex);
                inFlight.push_back(job);
                toStart.push_back(job);
            }
            workAvailable.notify_one();
            while (finishHead(false)) {
            }
        }
        while (finishHead(true)) {
        }
        if (Has(Folder) && owedFolder >= 0)
            FlushFolder(owedFolder);
        {
            std::unique_lock lock(mutex);
            jobDone.wait(lock, [&] { return toClose.empty() && closing == 0; });
            stopping = true;
        }
        workAvailable.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    void RunOnWorkers() {
        std::atomic<int> next{0};
        std::vector<std::atomic<int>> remaining(remaining_.size());
        for (std::size_t folder = 0; folder < remaining_.size(); ++folder)
            remaining[folder] = remaining_[folder];
        auto work = [&] {
            std::string contents;
            for (int index; (index = next++) < options_.Files;) {
                Job job;
                job.Index = index;
                ReadStep(job, contents);
                BackupSteps(job);
                if (Has(Create))
                    NewFileSteps(job, contents);
                if (Has(Rename)) {
                    RenameStep(job);
                    const int folder = files_[index].FolderIndex;
                    if (--remaining[folder] == 0 && Has(Folder))
                        FlushFolder(folder);
                    if (Has(Close)) {
                        CloseOld(job.OldFd);
                        job.OldFd = -1;
                    }
                }
                Leave(job, Has(Rename));
            }
        };
        std::vector<std::thread> workers;
        for (int k = 0; k < options_.Workers; ++k)
            workers.emplace_back(work);
        for (std::thread& worker : workers)
            worker.join();
    }

    const Options& options_;
    unsigned steps_;
    std::vector<File> files_;
    std::vector<int> folderFds_;
    std::vector<int> backupFds_;
    std::vector<int> remaining_;
    std::mutex leftOpenMutex_;
    std::vector<int> leftOpen_;
    std::array<std::atomic<long long>, kSteps> spent_{};
    std::array<std::atomic<long long>, kSteps> calls_{};
    std::atomic<bool> refusedUnnamed_{false};
    long long keepBudget_ = 0;
    long long closedInside_ = 0;
};

struct Measured {
    double Seconds = 0;
    std::array<long long, kSteps> Spent{};
    std::array<long long, kSteps> Calls{};
    bool RefusedUnnamed = false;
    long long ClosedInside = 0;
    // The fastest and the slowest run, to tell a step's cost from the noise.
    double Fastest = 0;
    double Slowest = 0;
};

// The median of `runs` runs of the chosen steps, each on a fresh tree.
Measured Measure(const Options& options, unsigned steps) {
    std::vector<Measured> all;
    for (int run = 0; run < options.Runs; ++run) {
        const fs::path tree = options.Root / (Numbered("steps-", steps) + Numbered("-", run));
        fs::remove_all(tree);
        Measured measured;
        {
            Rewrites rewrites(options, tree, steps);
            measured.Seconds = rewrites.Run();
            for (int step = 0; step < kSteps; ++step) {
                measured.Spent[step] = rewrites.Nanoseconds(Step(step));
                measured.Calls[step] = rewrites.Calls(Step(step));
            }
            measured.RefusedUnnamed = rewrites.RefusedUnnamed();
            measured.ClosedInside = rewrites.ClosedInside();
        }
        fs::remove_all(tree);
        // What this run left unwritten is not to be written during the next.
        const int rootFd = ::open(options.Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd < 0 || ::syncfs(rootFd) != 0)
            Fail("syncfs");
        ::close(rootFd);
        all.push_back(measured);
    }
    std::sort(all.begin(), all.end(),
              [](const Measured& a, const Measured& b) { return a.Seconds < b.Seconds; });
    Measured median = all[all.size() / 2];
    median.Fastest = all.front().Seconds;
    median.Slowest = all.back().Seconds;
    return median;
}

std::string FileSystemName(const fs::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0)
        return "unknown";
    static const std::map<long, const char*> kNames = {
        {0xEF53, "ext2/3/4"}, {0x01021994, "tmpfs"}, {0x58465342, "xfs"},     {0x9123683E, "btrfs"},
        {0x2FC12FC1, "zfs"},  {0x65735546, "fuse"},  {0x794C7630, "overlay"}, {0xF2F52010, "f2fs"},
    };
    const auto found = kNames.find(long(info.f_type));
    return found == kNames.end() ? "type " + std::to_string(long(info.f_type)) : found->second;
}

std::string LoadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    char text[64] = {};
    if (file) {
        if (!std::fgets(text, sizeof text, file))
            text[0] = 0;
        std::fclose(file);
    }
    std::string load(text);
    // The first three figures only.
    std::size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; ++field)
        end = load.find(' ', end + (field ? 1 : 0));
    return load.substr(0, end);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: %s folder [--files N] [--folders F] [--size BYTES] [--workers K] [--window W]\n"
                     "       [--placement engine|workers] [--flush fdatasync|fsync] [--runs R]\n",
                     argv[0]);
        std::exit(2);
    }
    options.Root = argv[1];
    for (int at = 2; at + 1 < argc; at += 2) {
        const std::string name = argv[at];
        const std::string value = argv[at + 1];
        if (name == "--files")
            options.Files = std::max(1, std::atoi(value.c_str()));
        else if (name == "--folders")
            options.Folders = std::max(1, std::atoi(value.c_str()));
        else if (name == "--size")
            options.Size = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "--workers")
            options.Workers = std::max(1, std::atoi(value.c_str()));
        else if (name == "--window")
            options.Window = std::max<std::size_t>(1, std::strtoull(value.c_str(), nullptr, 10));
        else if (name == "--placement" && (value == "engine" || value == "workers"))
            options.EnginePlacement = value == "engine";
        else if (name == "--flush" && (value == "fdatasync" || value == "fsync"))
            options.FullSync = value == "fsync";
        else if (name == "--runs")
            options.Runs = std::max(1, std::atoi(value.c_str()));
        else {
            std::fprintf(stderr, "bench_step_floor: unknown option %s %s\n", name.c_str(), value.c_str());
            std::exit(2);
        }
    }
    options.Folders = std::min(options.Folders, options.Files);
    return options;
}

// Every file may keep a descriptor until the end; where the limit cannot be raised that far, the rest
// are closed inside the measured time (the output says how many).
void AllowDescriptors(int files, int folders) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t wanted = rlim_t(files) + rlim_t(folders) * 2 + 1024;
    if (limit.rlim_cur >= wanted)
        return;
    struct rlimit raised = limit;
    raised.rlim_cur = wanted;
    raised.rlim_max = std::max(limit.rlim_max, wanted);
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    AllowDescriptors(options.Files, options.Folders);
    fs::create_directories(options.Root);

    std::printf("step floor: %d files of %zu bytes in %d folders on %s (%s)\n", options.Files, options.Size,
                options.Folders, fs::absolute(options.Root).c_str(), FileSystemName(options.Root).c_str());
    std::printf("%d workers, window %zu, placement %s, flush by %s, median of %d run(s); load average %s\n",
                options.Workers, options.Window, options.EnginePlacement ? "engine" : "workers",
                options.FullSync ? "fsync" : "fdatasync", options.Runs, LoadAverage().c_str());
    std::fflush(stdout);

    std::map<unsigned, Measured> measured;
    auto perFile = [&](unsigned steps) {
        if (steps == 0)
            return 0.0;
        if (!measured.count(steps))
            measured[steps] = Measure(options, steps);
        return measured[steps].Seconds * 1e6 / options.Files;
    };

    std::printf("%-34s %12s %12s %12s  %s\n", "step", "alone", "cumulative", "added", "cumulative's runs");
    std::printf("%-34s %12s %12s %12s  %s\n", "", "µs/file", "µs/file", "µs/file", "fastest-slowest");
    unsigned upTo = 0;
    double before = 0;
    for (int step = 0; step < kSteps; ++step) {
        const unsigned needs = WithNeeds(kStepInfo[step].Needs);
        const double alone = perFile(needs | Bit(Step(step))) - perFile(needs);
        upTo |= Bit(Step(step));
        const double cumulative = perFile(upTo);
        std::printf("%-34s %12.1f %12.1f %12.1f  %.1f-%.1f\n", kStepInfo[step].Title, alone, cumulative,
                    cumulative - before, measured[upTo].Fastest * 1e6 / options.Files,
                    measured[upTo].Slowest * 1e6 / options.Files);
        const long long closed =
            std::max(measured[needs | Bit(Step(step))].ClosedInside, measured[upTo].ClosedInside);
        if (closed > 0)
            std::printf(
                "  (up to %lld descriptors closed inside the measured time: the limit of open files)\n",
                closed);
        std::fflush(stdout);
        before = cumulative;
    }
    std::printf(
        "(alone: with only the steps it needs, less those; a step cheaper than the noise can come out "
        "below zero)\n");
    const Measured& all = measured[upTo];
    std::printf("\nper call, in the run of every step:\n");
    for (int step = 0; step < kSteps; ++step)
        std::printf("  %-32s %10.1f µs  %8lld calls\n", kStepInfo[step].Title,
                    all.Calls[step] ? double(all.Spent[step]) / 1e3 / double(all.Calls[step]) : 0.0,
                    all.Calls[step]);
    std::printf("total, every step: %.3f s, %.1f µs per file%s\n", all.Seconds,
                all.Seconds * 1e6 / options.Files,
                all.RefusedUnnamed ? " (O_TMPFILE refused: named temporary files)" : "");
    return 0;
}
