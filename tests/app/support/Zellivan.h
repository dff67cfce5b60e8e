// Zellivan: runs the built zellivan binary headless and reads what it leaves behind.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Process.h"

namespace apptest {

// The binary, with the environment every test uses (offscreen video, dummy audio).
ProcessResult runZellivan(const std::vector<std::string>& args, EnvChanges env = {});

// The first node (depth first) whose field has the value, or null.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& field,
                               const std::string& value);

// Width and height from a PNG header; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& path);

}  // namespace apptest
