/*
 * Gives tests a real store on disk that they can fill and inspect without going through the
 * store's own code. The environment variable is set in the constructor, before a test body runs,
 * and the path helpers build on the same folder. StoreFolder() does not exist until WriteStoreFile
 * or the code under test creates it.
 */
#pragma once

#include "batch/ApplicationKeyName.h"
#include "platform/PreferencesStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// Each test gets an empty per-user config folder of its own (XDG_CONFIG_HOME), removed afterwards.
class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sorvane-prefs-XXXXXX";
        // mkdtemp replaces the X's in place, so the folder's name is known only after this call.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~PreferencesTest() override {
        ::unsetenv("XDG_CONFIG_HOME");
        std::error_code error;
        // With an error_code a failed removal does not throw out of the destructor.
        std::filesystem::remove_all(folder_, error);
    }

    const std::string& ConfigFolder() const { return folder_; }
    std::string StoreFolder() const { return folder_ + "/Harrowick"; }
    std::string StoreFile(const std::string& keyName = ApplicationKeyName()) const {
        return StoreFolder() + "/" + keyName + ".ini";
    }

    // Puts a store file in place as if edited by hand.
    void WriteStoreFile(const std::string& contents,
                        const std::string& keyName = ApplicationKeyName()) const {
        std::filesystem::create_directories(StoreFolder());
        std::ofstream(StoreFile(keyName), std::ios::binary | std::ios::trunc) << contents;
    }

    std::string ReadStoreFile(const std::string& keyName = ApplicationKeyName()) const {
        // A missing file reads as an empty string.
        std::ifstream in(StoreFile(keyName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string folder_;
};
