// A fresh writable folder for one test: the settings store and capture files land in it, and
// it is removed afterwards with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

class TempWritableFolder {
  public:
    TempWritableFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zellivan-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
        engine::SettingsStore::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(path_);
    }
    ~TempWritableFolder() {
        engine::SettingsStore::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath("");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempWritableFolder(const TempWritableFolder&) = delete;
    TempWritableFolder& operator=(const TempWritableFolder&) = delete;

    // With a trailing slash, as the engine reports it.
    std::string path() const { return engine::FileUtils::getInstance()->getWritablePath(); }
    std::string file(const std::string& name) const { return path() + name; }
    bool valid() const { return !path_.empty(); }

    // Simulates a restart of the process: the store forgets its values and reads the file.
    static void reopenSettings() { engine::SettingsStore::destroyInstance(); }

  private:
    std::string path_;
};
