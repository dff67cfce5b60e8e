// Version: what `--version` prints, fixed when the build was configured.
#pragma once

#include <string>

namespace runner {

// The project's version, "1.0.0".
const char* projectVersion();
// The commit the build was configured from, "" outside a clone.
const char* buildCommit();
// "name 1.0.0", and " (commit 0123456789ab)" after it when built from a clone.
std::string versionLine(const std::string& programName);

}  // namespace runner
