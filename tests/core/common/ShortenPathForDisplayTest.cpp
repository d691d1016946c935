#include "common/PathProcedures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The Windows examples (C:\Program Files\Tools\data\report.txt) with the drive taken away: a Linux path
// has no drive, so the shortened form begins with "/..." and is exactly limit characters long.
constexpr const char* kReport = "/Program Files/Tools/data/report.txt";

TEST(ShortenPathForDisplay, ShortensTheFolderAndKeepsTheName) {
    const struct {
        const char* behaviour;
        std::string path;
        int limit;
        std::string expected;
    } rows[] = {
        {"a path that fits is shown whole", "/a/b.txt", 35, "/a/b.txt"},
        {"a path exactly at the limit is shown whole", kReport, 36, kReport},
        {"one short of the limit cuts the folder's start", kReport, 35,
         "/...ram Files/Tools/data/report.txt"},
        {"the folder's end is kept", kReport, 32, "/... Files/Tools/data/report.txt"},
        {"no room for the folder leaves the marker", kReport, 14, "/...report.txt"},
        {"no room for the marker leaves the name", kReport, 12, "report.txt"},
        {"no room for the extension leaves the base name", kReport, 9, "report"},
        {"the base name comes back even beyond the limit", kReport, 2, "report"},
        {"a negative limit gives the base name", kReport, -5, "report"},
        {"a bare name that fits", "report.txt", 10, "report.txt"},
        {"a folder path keeps its end", "/home/user/projects/", 13, "/...projects/"},
        {"a long extension is kept whole", "/data/archive/x.backup-of-today", 29,
         "/...archive/x.backup-of-today"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(ShortenPathForDisplay(row.path, row.limit), row.expected);
    }
}

TEST(ShortenPathForDisplay, ShortFormIsExactlyTheLimitLong) {
    for (int limit = 14; limit < 36; ++limit) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(ShortenPathForDisplay(kReport, limit).size(), static_cast<std::size_t>(limit));
    }
}

TEST(ShortenPathForDisplay, WorksOnTheFirst255BytesOfAPath) {
    const std::string folder = "/" + std::string(250, 'f') + "/";
    // The path is cut at 255 bytes, inside the name "abcdefgh.txt": the name is what is left of it.
    EXPECT_EQ(ShortenPathForDisplay(folder + "abcdefgh.txt", 1000), folder + "abc");
    EXPECT_EQ(ShortenPathForDisplay(folder + "abc", 11), "/...fff/abc");
}

} // namespace
