// StartState: what a recording keeps of the state the game started from (the settings file
// and the assets), and the replay's data folder put back in that state.
//
// A replay runs in a private temporary folder, removed when it ends, so the player's own
// records are never read or changed; given --data-dir, it runs in that folder instead, with
// the recorded settings file written there first.
#pragma once

#include <optional>
#include <string>

#include "Recording.h"

namespace runner {

struct Options;

// A hash over the relative names, sizes and contents of every file under the folder, in
// name order: 16 hex digits. Where the folder is does not matter, only what it holds.
std::string fingerprintAssets(const std::string& assetsDir);

// The fingerprint the front end gave, else the assets folder's.
std::string assetsFingerprintOf(const Options& options);

// The settings file the game is about to read from the data folder, and the assets.
StartState readStartState(const Options& options);

class ReplayStart {
  public:
    ReplayStart() = default;
    ~ReplayStart();
    ReplayStart(const ReplayStart&) = delete;
    ReplayStart& operator=(const ReplayStart&) = delete;

    // Chooses the data folder (options.dataDir changes to the private one) and writes the
    // recorded settings there. Says when the recording has no start state or was made with
    // other assets. False, with the reason printed, when the folder cannot be prepared.
    bool prepare(const std::optional<StartState>& recorded, Options& options,
                 const std::string& programName);
    const std::string& privateFolder() const { return privateDir_; }

  private:
    std::string privateDir_;  // removed at the end
};

}  // namespace runner
