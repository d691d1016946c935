/*
 * Finds the state folder by trying the environment's own setting, then HOME, then the password
 * entry of the effective user; a relative HOME counts as unset.
 */
#include "StateHome.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

// Only absolute values count, as the XDG rules say.
std::string StateHome() {
    if (const char* value = std::getenv("XDG_STATE_HOME"); value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty())
        if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
            base = entry->pw_dir;
    return base.empty() ? std::string() : base + "/.local/state";
}
