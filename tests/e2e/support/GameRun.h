// GameRun: the zellivan binary run headless on a script, in a fresh data folder of its own, and
// what it leaves behind: exit code, standard error, the standard output split into the game's
// lines and the scene dumps written between them, and the files in the data folder.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/GameScript.h"

namespace e2e {

using nlohmann::json;

// One item of standard output: a line of the game's, or a dump (a JSON document).
struct OutputItem {
    bool isDump = false;
    std::string line;
    json dump;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<OutputItem> items;

    // The dumps written to standard output, in order.
    std::vector<json> dumps() const;
    bool hasLine(const std::string& line) const;
    // Index in items of the first such line or of the n-th dump; -1 when absent.
    int lineIndex(const std::string& line) const;
    int dumpIndex(int n) const;
};

// A data folder that lives as long as the test (kept when the test failed, for a look).
class DataFolder {
  public:
    explicit DataFolder(const std::string& label);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::string& path() const { return path_; }
    // Beside the folder, not in it: the tests look at what the game wrote there.
    std::string scriptFile() const { return path_ + ".script"; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const;
    // A dump written to a file by the script.
    json dump(const std::string& name) const;
    std::vector<std::string> files() const;
    // Width and height from a PNG file's header; {0, 0} when it is not a PNG.
    std::pair<int, int> pngSize(const std::string& name) const;

  private:
    std::string path_;
};

// Runs the script headless with --data-dir; extra arguments go after.
RunResult runGame(const DataFolder& data, const GameScript& script,
                  const std::vector<std::string>& extraArgs = {});

// --- Reading dumps ---------------------------------------------------------------------------
// The pointers returned point into the document: the rvalue forms are deleted so that a
// temporary document cannot leave them dangling.

// Depth first, in drawing order (a dump lists children drawn first to last).
std::vector<const json*> findAll(const json& root, const std::string& field,
                                 const std::string& value);
const json* findFirst(const json& root, const std::string& field, const std::string& value);
// The label showing exactly this text, or null.
const json* findText(const json& root, const std::string& text);
int countType(const json& root, const std::string& type);
int countImage(const json& root, const std::string& image);
// Where the node is on the screen, in view coordinates.
engine::Point viewPositionOf(const json& node);
std::vector<const json*> findAll(json&&, const std::string&, const std::string&) = delete;
const json* findFirst(json&&, const std::string&, const std::string&) = delete;
const json* findText(json&&, const std::string&) = delete;
// The image of the background picture ("background1.png" to "background3.png"), or "".
std::string backgroundImageOf(const json& root);

}  // namespace e2e
