// GameRun: running the binary, splitting its output, and the dump queries.
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/Process.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// A dump on standard output is one line holding a JSON object; every other line is the game's.
std::vector<OutputItem> splitOutput(const std::string& out) {
    std::vector<OutputItem> items;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        OutputItem item;
        // The first character alone decides, so a game line that starts with '{' would be taken as
        // a dump. The empty check comes first because front() needs at least one character; an
        // empty line is kept as a game line.
        if (!line.empty() && line.front() == '{') {
            item.isDump = true;
            // With exceptions turned off, text that is not valid JSON becomes a discarded value
            // instead of throwing, and the item still keeps its place in the order.
            item.dump = json::parse(line, nullptr, false);
        } else {
            item.line = line;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Adds a node before going into its children, so matches come out in document order. Only string
// fields can match, and a node that is not an object ends its branch. The pointers lead into the
// caller's document and hold only while that document lives unchanged.
void collect(const json& node, const std::string& field, const std::string& value,
             std::vector<const json*>& found) {
    if (!node.is_object()) {
        return;
    }
    auto it = node.find(field);
    if (it != node.end() && it->is_string() && *it == value) {
        found.push_back(&node);
    }
    auto children = node.find("children");
    if (children != node.end() && children->is_array()) {
        for (const json& child : *children) {
            collect(child, field, value, found);
        }
    }
}

}  // namespace

std::vector<json> RunResult::dumps() const {
    std::vector<json> out;
    for (const OutputItem& item : items) {
        if (item.isDump) {
            out.push_back(item.dump);
        }
    }
    return out;
}

bool RunResult::hasLine(const std::string& line) const {
    return lineIndex(line) >= 0;
}

// The index counts dumps as well as lines, so it can be compared with dumpIndex to check what came
// first. With the items "a", a dump, "b", lineIndex("b") is 2 and dumpIndex(0) is 1. The whole
// line must be equal; a partial match does not count.
int RunResult::lineIndex(const std::string& line) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].isDump && items[i].line == line) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int RunResult::dumpIndex(int n) const {
    int seen = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The && makes seen go up only on dumps, and n counts from 0. With dumps at items 1 and 3,
        // dumpIndex(1) passes item 1 with seen at 0 and returns 3.
        if (items[i].isDump && seen++ == n) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

DataFolder::DataFolder(const std::string& label) : path_(apptest::makeTempDir("e2e-" + label)) {}

DataFolder::~DataFolder() {
    // Kept with the script after a failure, to replay and look at.
    if (!::testing::Test::HasFailure()) {
        // The error_code overloads report a failed removal through this variable, so that no
        // filesystem error is thrown out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        fs::remove(scriptFile(), ignored);
    }
}

bool DataFolder::exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(file(name), ec);
}

std::string DataFolder::read(const std::string& name) const {
    return apptest::readFile(file(name));
}

json DataFolder::dump(const std::string& name) const {
    // Content that does not parse comes back as a discarded value, so a caller can test
    // is_discarded() without catching anything.
    return json::parse(read(name), nullptr, false);
}

std::vector<std::string> DataFolder::files() const {
    std::vector<std::string> names;
    std::error_code ec;
    // If the folder cannot be opened, the iterator starts at its end and the list is empty.
    // Subfolders are listed by name but not entered.
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets a test compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

std::pair<int, int> DataFolder::pngSize(const std::string& name) const {
    const std::string bytes = read(name);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height. That is why the two numbers are read at 16 and 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    auto bigEndian32 = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // The cast stops a byte above 127 from being sign-extended over the bits already
            // gathered. The bytes 00 00 02 EE give 2 * 256 + 238 = 750.
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {bigEndian32(16), bigEndian32(20)};
}

RunResult runGame(const DataFolder& data, const GameScript& script,
                  const std::vector<std::string>& extraArgs) {
    const std::string scriptFile = data.scriptFile();
    apptest::writeFile(scriptFile, script.text());
    std::vector<std::string> argv{ZELLIVAN_EXE, "--headless", "--data-dir",
                                  data.path(),  "--script",   scriptFile};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    // The two SDL drivers let the binary run on a machine with no display or sound device.
    apptest::ProcessResult process =
        apptest::runProcess(argv, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}},
                            std::chrono::seconds(600));
    RunResult result;
    result.exitCode = process.exitCode;
    result.out = std::move(process.out);
    result.err = std::move(process.err);
    // Splits result.out, not process.out, whose text has been moved away by now.
    result.items = splitOutput(result.out);
    return result;
}

// --- Reading dumps ---------------------------------------------------------------------------

std::vector<const json*> findAll(const json& root, const std::string& field,
                                 const std::string& value) {
    std::vector<const json*> found;
    collect(root, field, value, found);
    return found;
}

const json* findFirst(const json& root, const std::string& field, const std::string& value) {
    std::vector<const json*> found = findAll(root, field, value);
    // The pointer leads into root, not into the local vector, so it outlives this call.
    return found.empty() ? nullptr : found.front();
}

const json* findText(const json& root, const std::string& text) {
    for (const json* node : findAll(root, "text", text)) {
        // Other node types can carry the same text, so the type is checked too. Const operator[]
        // does not add a missing key, so a node with a text must also have a type.
        if ((*node)["type"] == "Label") {
            return node;
        }
    }
    return nullptr;
}

int countType(const json& root, const std::string& type) {
    return static_cast<int>(findAll(root, "type", type).size());
}

int countImage(const json& root, const std::string& image) {
    return static_cast<int>(findAll(root, "image", image).size());
}

engine::Point viewPositionOf(const json& node) {
    const json& world = node["worldPosition"];
    // Dumps give positions with y up, so y is flipped: a node at scene y 334 is at view y 1000.
    return sceneToView(engine::Point(world["x"].get<float>(), world["y"].get<float>()));
}

std::string backgroundImageOf(const json& root) {
    static const std::regex picture("background[0-9]+\\.png");
    std::vector<const json*> sprites = findAll(root, "type", "Sprite");
    for (const json* sprite : sprites) {
        const std::string image = (*sprite)["image"].get<std::string>();
        // regex_match needs the whole name to fit, so a longer name that merely contains
        // "background1.png" is passed over. The first match in drawing order wins.
        if (std::regex_match(image, picture)) {
            return image;
        }
    }
    return "";
}

}  // namespace e2e
