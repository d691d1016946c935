/*
 * Compares the name, folder and path that the program reports for itself with the link
 * /proc/self/exe; the test executable has to be called platform_tests.
 */
#include "platform/ProgramPaths.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProgramPaths, NameTheRunningExecutable) {
    const std::string own = ToCodePage(std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(ProgramBaseName(), "platform_tests");
    EXPECT_EQ(ProgramFolder(), own.substr(0, own.rfind('/') + 1));
    EXPECT_EQ(ProgramFilePath(), own);
    EXPECT_EQ(ProgramFolder() + ProgramBaseName(), own) << "a Linux executable has no extension";
}

} // namespace
