// Settings store, held saves: for a host whose storage is shared with other instances and lives
// outside the folder (the browser's). The host brings the stored file into the folder, the
// usual save merges this instance's changes into it, and the host stores the result; a change
// the host could not store waits for the next save.
#include "engine/storage/SettingsStore.h"

namespace engine {

SettingsStore::HeldSave SettingsStore::saveHeldChanges() {
    dropChangesThatWouldLower();
    if (changed_.empty()) {
        return HeldSave::Nothing;
    }
    const std::map<std::string, Entry> saving = changed_;
    save();
    if (retryPending_) {
        // Kept back (a lock, a file changing under every try): not for the frame's retry, which
        // would save without the stored file; the host saves it with the next change.
        retryPending_ = false;
        return HeldSave::Failed;
    }
    if (!lastSaveOk_) {
        return HeldSave::Failed;  // still in changed_: saved with the next change
    }
    for (const auto& [key, entry] : saving) {
        unconfirmed_[key] = entry;
    }
    return HeldSave::Written;
}

void SettingsStore::heldSaveStored(bool stored) {
    if (!stored) {
        // A change made since the failed save is newer and wins.
        for (const auto& [key, entry] : unconfirmed_) {
            changed_.try_emplace(key, entry);
        }
        lastSaveOk_ = false;  // setting the same value again saves again
    }
    unconfirmed_.clear();
}

// A change of a key kept at its largest that is below what the file holds now was made from an
// older read (another instance raised it since): the file's value stays.
void SettingsStore::dropChangesThatWouldLower() {
    if (keptLargest_.empty()) {
        return;
    }
    const FileRead current = readFile();
    for (const std::string& key : keptLargest_) {
        const auto mine = changed_.find(key);
        const auto stored = current.entries.find(key);
        if (mine == changed_.end() || mine->second.isBool || stored == current.entries.end() ||
            stored->second.type() != PlistValue::Type::Integer) {
            continue;
        }
        if (stored->second.integer() > mine->second.value) {
            changed_.erase(mine);
        }
    }
}

}  // namespace engine
