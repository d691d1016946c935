#include "VersionBlock.h"

// The build passes the project's version (CMakeLists.txt of this folder).
#if !defined(SORVANE_VERSION_MAJOR) || !defined(SORVANE_VERSION_MINOR) || !defined(SORVANE_VERSION_PATCH) || \
    !defined(SORVANE_VERSION_TWEAK)
#error "the version numbers come from the build"
#endif

namespace {

constexpr std::uint32_t kVersionMS = MakeVersionWord(SORVANE_VERSION_MAJOR, SORVANE_VERSION_MINOR);
constexpr std::uint32_t kVersionLS = MakeVersionWord(SORVANE_VERSION_PATCH, SORVANE_VERSION_TWEAK);

constexpr FixedFileInfo kProgramVersion = {
    .FileVersionMS = kVersionMS,
    .FileVersionLS = kVersionLS,
    .ProductVersionMS = kVersionMS,
    .ProductVersionLS = kVersionLS,
    .FileFlagsMask = 0x3F, // the flags the record knows: debug, pre-release, patched, private, info, special
    .FileType = 1,         // an application
};

} // namespace

// Its own section, marked used (and retained where the linker knows how), so that neither the compiler
// nor the linker drops it though no code reads it; the library also names it undefined at every link, so
// that every executable linking the platform layer pulls it in (CMakeLists.txt of this folder).
#if defined(__has_attribute) && __has_attribute(retain)
#define SORVANE_RETAIN __attribute__((retain))
#else
#define SORVANE_RETAIN
#endif
extern "C" {
[[gnu::used, gnu::section(".sorvane_version"),
  gnu::aligned(16)]] SORVANE_RETAIN extern const FixedFileInfoBytes SorvaneVersionBlock =
    EncodeFixedFileInfo(kProgramVersion);
}
