// PageRecords: the settings store's held saves, driven by the page.
#include "PageRecords.h"

#include <emscripten.h>

#include "GameManager.h"
#include "engine/storage/SettingsStore.h"

namespace web {

void holdRecordsForThePage() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // Changes stay in the store until zellivan_save_records writes them, so main calls this before
    // it builds the runner.
    store->holdChanges();
    store->keepLargest(GameManager::kHighScoreKey);
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE int zellivan_save_records() {
    using HeldSave = engine::SettingsStore::HeldSave;
    switch (engine::SettingsStore::getInstance()->saveHeldChanges()) {
        case HeldSave::Nothing:
            return 0;
        case HeldSave::Written:
            return 1;
        case HeldSave::Failed:
            break;
    }
    // Failed breaks out to here; the return after the switch also gives a value outside the listed
    // cases a result.
    return 2;
}

extern "C" EMSCRIPTEN_KEEPALIVE void zellivan_records_stored(int stored) {
    // Any nonzero counts as stored. The answer belongs to a save that returned 1, since 0 and 2
    // leave nothing to store.
    engine::SettingsStore::getInstance()->heldSaveStored(stored != 0);
}
