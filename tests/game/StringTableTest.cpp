// The string table: exact values, the first value of a repeated key, and absent keys.
#include "StringTable.h"

#include <gtest/gtest.h>

namespace {

// These texts are compared character by character, because their details matter to whoever shows
// them. Labels such as "Last Played " and "Round " end in a space, and the %s in "%s Earned" must
// come back as it stands: the lookup fills nothing in. Where a key is listed twice in the table,
// the first value wins, so code that edits a text has to change the first entry.
TEST(StringTableTest, HoldsTheTellingValuesExactly) {
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"CurrencyName", "Quillet"},
        {"StringYes", "Yes"},
        {"StringNo", "No"},
        {"StringOk", "Ok"},
        {"MatchDetailsHeader", "Match"},
        {"CampaignHeader", "Star Map"},  // The later "Campaign" is ignored.
        {"ProfileHeader", "License"},
        {"Rounds", "Rounds"},
        {"LastPlayedLabel", "Last Played "},
        {"CompletedLabel", "Completed "},
        {"RoundLabel", "Round "},
        {"VerticalScrollerIdleText", "Pull Down to Refresh..."},
        {"MatchDetailsActionReady", "I'm Ready!"},
        {"Gameplay15SecondWarning", "15 Seconds..."},
        {"CreateDuplicateMatch", "You have an active Match against %s.  Create another one?"},
        {"RewardsTokens", "%s Earned"},
        {"CreditsTitle", "Director of Game Development:"},
        {"FeedbackEmailSeed", "Enter Game Feedback Here..."},
        {"LoginUsernameInvalid", "Username Invalid"},
        {"LoginUsernameEmpty", "Empty Username"},
        {"LoginUsernameNoSpaces", "Please enter another username with no spaces."},
        {"LoginUsernameAlphaNumeric",
         "Please enter another username with only alpha numeric characters."},
        {"LoginUsernameBlank", "Would you like us to create a random username for you?"},
        {"MainMenuHeader", "Main Menu"},
        {"BombDescription", "Destroy 3x3 Grid"},
        {"MusicLabel", "Music"},
        {"SFXLabel", "SFX"},
    };
    for (const auto& c : cases) {
        // The key is printed with a failure, since all rows share this one check. EXPECT rather
        // than ASSERT lets the loop go on, so one run shows every text that differs.
        EXPECT_EQ(GetStringByKey(c.key), c.value) << c.key;
    }
}

// For these keys the wording is free to change, but the text must not be empty. An absent key also
// gives the empty text, so this catches a key that was removed or renamed as well as one left
// blank. Take a key out of the list only when nothing looks it up any more.
TEST(StringTableTest, EveryListedKeyHasAText) {
    for (const char* key : {"MatchmakeSelectHeader",
                            "SettingsHeader",
                            "LoginHeader",
                            "PowerupSelectHeader",
                            "ChatHeader",
                            "AchievementsHeader",
                            "CampaignList",
                            "CampaignTitle",
                            "YourTurnList",
                            "TheirTurnList",
                            "CompletedList",
                            "NewMatchButton",
                            "ActionButtonNewGame",
                            "ActionButtonPlayNow",
                            "VerticalScrollerRefreshing",
                            "ChallengeLabel",
                            "MatchDetailsActionShare",
                            "MatchDetailsActionMainMenu",
                            "MatchDetailsActionNudge",
                            "MatchDetailsActionNudgeComplete",
                            "MatchOverWinsLabel",
                            "MatchOverRematchButton",
                            "MatchOverCampaignButton",
                            "MatchOverCampaignWin",
                            "MatchOverCampaignLoss",
                            "PopupUpdatingScores",
                            "DestroyLabel",
                            "BombLabel",
                            "SwapLabel",
                            "ShuffleLabel",
                            "FreezeLabel",
                            "DoomLabel",
                            "DestroyDescription",
                            "SwapDescription",
                            "ShuffleDescription",
                            "FreezeDescription",
                            "DoomDescription",
                            "GoButton",
                            "EmptyPowerupSlotLabel",
                            "VersusContinueButton",
                            "VersusRound",
                            "VersusVS",
                            "VersusGo",
                            "ChatTextPlaceholder",
                            "FeedbackButton",
                            "RateButton",
                            "FeedbackEmailAddress",
                            "FeedbackEmailSubject",
                            "WaitingUpdatingScores",
                            "WaitingRequestRematch",
                            "WaitingStartingMatch",
                            "PopupRequestRematchTitle",
                            "RewardsTitle"}) {
        EXPECT_FALSE(GetStringByKey(key).empty()) << key;
    }
}

// A lookup that finds nothing neither fails nor gives back the key. The caller gets an empty text
// and cannot tell a missing key from a blank one, so a typing error shows up as a label without
// text. The empty key is treated like any other unknown key.
TEST(StringTableTest, AnAbsentKeyGivesTheEmptyText) {
    EXPECT_EQ(GetStringByKey("NoSuchKey"), "");
    EXPECT_EQ(GetStringByKey(""), "");
    // The same letters as CampaignHeader, which does have a value, so an empty result shows that
    // case is not folded.
    EXPECT_EQ(GetStringByKey("campaignheader"), "");  // Keys are case-sensitive.
}

}  // namespace
