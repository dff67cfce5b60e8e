// StartState: the assets fingerprint, the settings file read at start and the replay's
// data folder.
#include "StartState.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Options.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "engine/storage/SettingsStore.h"

namespace runner {

namespace {

namespace fs = std::filesystem;

std::string hex64(std::uint64_t value) {
    // Sixteen digits and the closing zero byte. Small values are padded, so 255 becomes
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Continues the given hash over the file's bytes, so files chain into one value. A file that
// cannot be opened leaves the hash as it was.
std::uint64_t hashFile(std::uint64_t hash, const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char buffer[64 * 1024];
    // The last read usually falls short and fails, yet its bytes still count: a file of 102400
    // bytes gives 65536, then 36864 through gcount, and the next read gives 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        hash = fnv1a(hash, buffer, static_cast<std::size_t>(in.gcount()));
    return hash;
}

std::string settingsPath(const std::string& dataDir) {
    return (fs::path(dataDir) / engine::SettingsStore::kFileName).string();
}

// Brings the settings file in the folder to the recorded state: written when there is one, removed
// when there is none. On false, whyNot holds the reason.
bool putSettings(const std::optional<std::string>& settings, const std::string& dataDir,
                 std::string& whyNot) {
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(dataDir, ec);
    if (ec) {
        whyNot = "cannot create " + dataDir + ": " + ec.message();
        return false;
    }
    // Replaced through a temporary file: a link planted under the name is never followed.
    if (settings)
        return replaceFileWhole(settingsPath(dataDir), *settings, whyNot);
    // The recording started without a settings file: so does the replay.
    if (::unlink(settingsPath(dataDir).c_str()) != 0 && errno != ENOENT) {
        whyNot = "cannot remove " + settingsPath(dataDir) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Returns the path of a new folder that only this user can enter, or an empty string with the
// reason in whyNot.
std::string makePrivateFolder(const std::string& prefix, std::string& whyNot) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp, so the path stays good if the working directory
    // changes.
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string pattern = base + "/" + prefix + "-replay-XXXXXX";
    // mkdtemp writes the name it picked over the six X characters, so it needs a writable buffer
    // that ends in a zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        whyNot = "cannot create a folder in " + base + ": " + std::strerror(errno);
        return {};
    }
    return name.data();
}

}  // namespace

std::string fingerprintAssets(const std::string& assetsDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path root(assetsDir);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
    // Directory iteration has no fixed order, and the hash depends on order: the same files must
    // come in the same sequence on each run.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = kFnvOffset;
    for (const fs::path& file : files) {
        const std::string name = file.lexically_relative(root).generic_string();
        const std::uintmax_t size = fs::file_size(file, ec);
        // The extra byte is the string's closing zero, which marks where the name stops. The size
        // hashed next does the same for the contents, so bytes cannot shift from one file to its
        // neighbour unnoticed.
        hash = fnv1a(hash, name.c_str(), name.size() + 1);
        hash = fnv1a(hash, &size, sizeof size);
        hash = hashFile(hash, file);
    }
    return hex64(hash);
}

// A fingerprint given in the options saves reading the whole assets folder.
std::string assetsFingerprintOf(const Options& options) {
    return options.assetsFingerprint.empty() ? fingerprintAssets(options.assetsDir)
                                             : options.assetsFingerprint;
}

// Has to run before the game can write its settings, or the recording would hold a later state.
// Settings stay unset when there is no file, which putSettings replays by removing the file.
StartState readStartState(const Options& options) {
    StartState start;
    start.assets = assetsFingerprintOf(options);
    std::string whyNot;
    std::error_code ec;
    const std::string& dataDir = options.dataDir;
    // A file the store cannot read counts as none: the game starts from its defaults then.
    if (!dataDir.empty() && fs::is_regular_file(settingsPath(dataDir), ec))
        start.settings = readTextFile(settingsPath(dataDir), kMaxRecordedSettingsBytes, whyNot);
    return start;
}

// privateDir_ is set only for a folder made by prepare, so a data folder the user gave is left in
// place. The error code keeps remove_all from throwing out of the destructor.
ReplayStart::~ReplayStart() {
    if (privateDir_.empty())
        return;
    std::error_code ec;
    fs::remove_all(privateDir_, ec);
}

bool ReplayStart::prepare(const std::optional<StartState>& recorded, Options& options,
                          const std::string& programName) {
    std::string whyNot;
    if (!options.dataDirGiven) {
        // Kept in the member at once, so the destructor removes the folder even when a later step
        // fails.
        privateDir_ = makePrivateFolder(programName, whyNot);
        if (privateDir_.empty()) {
            std::fprintf(stderr, "--replay: %s\n", whyNot.c_str());
            return false;
        }
        // putSettings below writes to this folder, and the caller sees the change through the
        // reference.
        options.dataDir = privateDir_;
    }
    if (!recorded) {
        std::fprintf(stderr,
                     "replay: this recording does not hold the state it started from (an older "
                     "format), so it may play another game\n");
        // With no recorded state to put back, the settings in the data folder stay as they are.
        return true;
    }
    const std::string assets = assetsFingerprintOf(options);
    // Other assets bring only a warning, and the replay goes on; settings that cannot be put back
    // stop it.
    if (assets != recorded->assets) {
        std::fprintf(stderr,
                     "replay: this recording was made with other assets (%s, these are %s), so "
                     "it may play another game\n",
                     recorded->assets.c_str(), assets.c_str());
    }
    if (!putSettings(recorded->settings, options.dataDir, whyNot)) {
        std::fprintf(stderr, "--replay: %s\n", whyNot.c_str());
        return false;
    }
    return true;
}

}  // namespace runner
