#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A temporary folder for one test or one worker, removed with its contents afterwards. Open to every
// user for reading and searching, so that a run as another user can reach what it is given.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& label = "reliability") {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sorvane-" + label + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        ::chmod(pattern.c_str(), 0755);
        path_ = pattern;
    }
    ~ScratchFolder() { Empty(); std::filesystem::remove(path_, ignored_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

    // Removes everything inside, the folder itself stays.
    void Empty() {
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored_))
            std::filesystem::remove_all(entry.path(), ignored_);
    }

private:
    std::string path_;
    std::error_code ignored_;
};
