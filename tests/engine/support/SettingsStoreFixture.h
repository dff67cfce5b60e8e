// The settings tests' folder of their own, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"
#include "engine/storage/SettingsStore.h"

namespace settingstest {

namespace fs = std::filesystem;
using engine::FileOps;
using engine::FileUtils;
using engine::PlistValue;
using engine::SettingsStore;

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
inline std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The file as the store would read it: a dict, or nullopt when it is not a valid plist.
inline std::optional<PlistValue> parseFile(const fs::path& path) {
    // A missing file arrives here as no bytes at all and is left to the parser to judge.
    const std::string bytes = readAll(path);
    auto result = engine::parsePlist(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size(), path.filename().string());
    if (!result || !result.value->isDict()) {
        return std::nullopt;
    }
    return result.value;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Drops a store left by earlier code before the path changes, so the next getInstance
        // starts afresh with this test's folder.
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath(folder_.string());
    }
    void TearDown() override {
        // The store goes before its folder does, so no instance set up for this folder is carried
        // into the next test.
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath("");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A store that reads its file again, as a new process would.
    SettingsStore* reopen() {
        SettingsStore::destroyInstance();
        return SettingsStore::getInstance();
    }
    fs::path file() const { return folder_ / SettingsStore::kFileName; }
    // The names in the folder that start with `prefix`, sorted.
    std::vector<std::string> namesStarting(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) {
                names.push_back(name);
            }
        }
        // Directory iteration has no fixed order; sorting lets tests compare the list as a whole.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> corruptFiles() const {
        return namesStarting(SettingsStore::kCorruptFileName);
    }
    std::vector<std::string> temporaryFiles() const {
        // The added dot leaves out the settings file itself, whose name ends where the dot would
        // be, and matches only names that carry a further suffix.
        return namesStarting(std::string(SettingsStore::kFileName) + ".");
    }

    // Set only once mkdtemp has succeeded; file() and the name listings all build on it.
    fs::path folder_;
};

}  // namespace settingstest
