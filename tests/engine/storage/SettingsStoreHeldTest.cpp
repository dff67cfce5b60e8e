// SettingsStore's held saves, as the browser uses them: the host brings the file another
// instance stored into the folder, the save merges this instance's changes into it, and a change
// the host failed to store goes out with the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/storage/Plist.h"
#include "engine/storage/SettingsStore.h"
#include "game/support/TempWritableFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using HeldSave = SettingsStore::HeldSave;

constexpr const char* kBest = "HighScore_RozeriRura";
constexpr const char* kMusicOff = "saveMusicKey";
constexpr const char* kSoundOff = "saveSFXKey";

class SettingsStoreHeldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.valid());
        store_ = SettingsStore::getInstance();
        store_->holdChanges();
    }

    fs::path file() const { return folder_.file(SettingsStore::kFileName); }

    // What the host does before a save: the stored copy replaces the folder's (a new file, as
    // the host writes it), or no file when the storage holds none.
    void bringIn(const std::string& dictBody) {
        const fs::path incoming = folder_.file("incoming");
        std::ofstream(incoming, std::ios::binary)
            << "<plist><dict>" << dictBody << "</dict></plist>";
        fs::rename(incoming, file());
    }
    void bringInNothing() { fs::remove(file()); }

    // The entry of `key` in the folder's file: its integer (booleans as 0 and 1), or nullopt.
    std::optional<long long> inFile(const std::string& key) const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        const auto parsed = engine::parsePlist(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               bytes.size(), "settings.plist");
        if (!parsed || !parsed.value->isDict() || !parsed.value->find(key)) {
            return std::nullopt;
        }
        const engine::PlistValue& value = *parsed.value->find(key);
        return value.type() == engine::PlistValue::Type::Bool ? (value.boolean() ? 1 : 0)
                                                              : value.integer();
    }

    TempWritableFolder folder_;  // the store's folder, for this test alone
    SettingsStore* store_ = nullptr;
};

TEST_F(SettingsStoreHeldTest, AChangeWaitsForTheHostThenMergesIntoWhatItBroughtIn) {
    store_->setBoolForKey(kMusicOff, true);
    EXPECT_FALSE(fs::exists(file())) << "nothing is written before the host asks";
    EXPECT_TRUE(store_->getBoolForKey(kMusicOff)) << "the change is read back at once";
    EXPECT_EQ(store_->getHeldChanges(), 1u);
    store_->setBoolForKey(kMusicOff, true);
    EXPECT_EQ(store_->getHeldChanges(), 1u) << "the same value again is no change";

    // Another tab stored a best score and a switch of its own meanwhile.
    bringIn("<key>HighScore_RozeriRura</key><integer>9</integer><key>saveSFXKey</key><true/>");
    EXPECT_EQ(store_->saveHeldChanges(), HeldSave::Written);
    store_->heldSaveStored(true);
    EXPECT_EQ(inFile(kBest), 9);
    EXPECT_EQ(inFile(kSoundOff), 1);
    EXPECT_EQ(inFile(kMusicOff), 1);
    EXPECT_EQ(store_->getIntegerForKey(kBest, 2), 9);
    EXPECT_EQ(store_->saveHeldChanges(), HeldSave::Nothing) << "a stored change is done";
}

TEST_F(SettingsStoreHeldTest, AChangeTheHostCouldNotStoreGoesOutWithTheNextSave) {
    store_->setBoolForKey(kMusicOff, true);
    bringInNothing();
    ASSERT_EQ(store_->saveHeldChanges(), HeldSave::Written);
    store_->heldSaveStored(false);  // the storage was full
    EXPECT_TRUE(store_->getBoolForKey(kMusicOff));
    EXPECT_EQ(store_->getHeldChanges(), 1u) << "a failure alone does not start another save";

    // Setting the failed value again is a change again, so the game's next save retries.
    store_->setBoolForKey(kMusicOff, true);
    EXPECT_EQ(store_->getHeldChanges(), 2u);
    store_->setBoolForKey(kSoundOff, true);
    bringInNothing();  // the storage still has nothing of ours
    ASSERT_EQ(store_->saveHeldChanges(), HeldSave::Written);
    store_->heldSaveStored(true);
    EXPECT_EQ(inFile(kMusicOff), 1);
    EXPECT_EQ(inFile(kSoundOff), 1);

    // A change made after a failed save and before the next one is the newer and wins.
    store_->setBoolForKey(kMusicOff, false);
    ASSERT_EQ(store_->saveHeldChanges(), HeldSave::Written);
    store_->setBoolForKey(kMusicOff, true);
    store_->heldSaveStored(false);
    ASSERT_EQ(store_->saveHeldChanges(), HeldSave::Written);
    store_->heldSaveStored(true);
    EXPECT_EQ(inFile(kMusicOff), 1);
}

// A tab that read the best score before another tab raised it never writes it lower; other
// integers are written as they are set.
TEST_F(SettingsStoreHeldTest, AKeyKeptAtItsLargestIsNeverLoweredByAHeldSave) {
    store_->keepLargest(kBest);
    struct Case {
        const char* stored;  // the dict body brought in
        const char* key;
        int mine;
        long long expected;
    };
    const Case cases[] = {
        {"", kBest, 3, 3},
        {"<key>HighScore_RozeriRura</key><integer>5</integer>", kBest, 3, 5},
        {"<key>HighScore_RozeriRura</key><integer>5</integer>", kBest, 7, 7},
        {"<key>HighScore_RozeriRura</key><true/>", kBest, 3, 3},
        {"<key>other</key><integer>5</integer>", "other", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored as [" + c.stored + "], set to " +
                     std::to_string(c.mine));
        bringIn("");
        store_->getIntegerForKey(c.key);  // this tab's read, before the other tab's save
        store_->setIntegerForKey(c.key, c.mine);
        bringIn(c.stored);
        const HeldSave saved = store_->saveHeldChanges();
        store_->heldSaveStored(true);
        if (saved == HeldSave::Written) {
            EXPECT_EQ(inFile(c.key), c.expected);
        } else {
            EXPECT_EQ(saved, HeldSave::Nothing);
            EXPECT_EQ(inFile(c.key), c.expected) << "the stored value stays";
        }
        EXPECT_EQ(store_->getIntegerForKey(c.key), c.expected) << "and is what the game reads";
    }
}

}  // namespace
