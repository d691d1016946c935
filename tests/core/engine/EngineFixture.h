#pragma once

#include "batch/BatchDefinition.h"
#include "batch/SubfolderDepth.h"
#include "engine/BatchEngine.h"
#include "support/ScriptedRunServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A temporary folder, removed with everything in it when the test ends.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a name below the folder, as the engine spells it.
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);
// Sets a file's modification time to the given seconds since the epoch (and the odd second given).
void SetModificationTime(const std::string& path, std::time_t seconds);
std::time_t ModificationTime(const std::string& path);

// Makes a folder immutable, so that nothing can be created or renamed in it, not even by root.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::string& path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    // False where the file system has no such flag; the test is then skipped.
    bool Ok() const { return ok_; }

private:
    bool SetFlag(bool on);

    std::string path_;
    bool ok_ = false;
};

// A batch, scripted services and the engine over them, with helpers to fill the tables.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(batch, services) {}

    void AddFolder(const std::string& path, const std::string& depthText);
    void AddFolderAll(const std::string& path);
    void AddMask(const std::string& mask);
    void AddExclusion(const std::string& mask);
    void AddPair(const std::string& find, const std::string& replace, const std::string& letters = "c");

    // The paths in the file list, in order.
    std::vector<std::string> ListedPaths();
    // The first call of that name; fails the test when there is none.
    ServiceCall FirstCall(const std::string& name) const;
    // The texts passed to ShowInfo, in order.
    std::vector<std::string> InfoTexts() const;

    TemporaryFolder folder;
    BatchDefinition batch;
    ScriptedRunServices services;
    BatchEngine engine;
};
