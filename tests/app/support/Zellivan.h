// Zellivan: runs the built zellivan binary headless and reads what it leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"

namespace apptest {

// A test with a folder of its own, kept when the test fails so its files can be looked at.
class FolderTest : public ::testing::Test {
  protected:
    explicit FolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override { dir_ = makeTempDir(prefix_); }
    void TearDown() override {
        if (!HasFailure())
            std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes the script into the folder and returns its path.
    std::string script(const std::string& text) const {
        writeFile(path("script.txt"), text);
        return path("script.txt");
    }

    std::string dir_;

  private:
    std::string prefix_;
};

// The binary, with the environment every test uses (offscreen video, dummy audio).
ProcessResult runZellivan(const std::vector<std::string>& args, EnvChanges env = {});
// The same for runner_demo: the runner with a small demo application in place of the game.
ProcessResult runDemo(const std::vector<std::string>& args, EnvChanges env = {});

// The first node (depth first) whose field has the value, or null.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& field,
                               const std::string& value);

// Width and height from a PNG header; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& path);

}  // namespace apptest
