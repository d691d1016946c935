// Every test process keeps the record of its rewrites in a state folder of its own, so that one test's
// interrupted rewrites are never cleaned up by another test running beside it, and nothing of the
// tests lands in the real home folder. Linked into every test program.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class IsolatedStateHome {
public:
    IsolatedStateHome() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sorvane-state-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        path_ = pattern;
        owner_ = ::getpid();
        ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
    }
    ~IsolatedStateHome() {
        std::error_code ignored;
        if (!path_.empty() && ::getpid() == owner_)
            std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
    pid_t owner_ = 0;
};

const IsolatedStateHome isolated;

} // namespace
