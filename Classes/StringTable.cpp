// The string table's contents. When a key repeats, its first value stays.
#include "StringTable.h"

#include <map>
#include <utility>

namespace {

using Row = std::pair<const char*, const char*>;

// Keys in list order, values quoted exactly (some keep a trailing space on purpose).
constexpr Row kRows[] = {
    {"CurrencyName", "Quillet"},
    {"StringYes", "Yes"},
    {"StringNo", "No"},
    {"StringOk", "Ok"},
    {"MainMenuHeader", "Main Menu"},
    {"MatchDetailsHeader", "Match"},
    {"MatchmakeSelectHeader", "New Match"},
    {"SettingsHeader", "Settings"},
    {"LoginHeader", "Login"},
    {"PowerupSelectHeader", "Powerups"},
    {"ChatHeader", "Chat"},
    {"ProfileHeader", "License"},
    {"AchievementsHeader", "Achievements"},
    {"CampaignHeader", "Star Map"},
    {"CampaignList", "Campaign"},
    {"CampaignTitle", "Campaign"},
    {"YourTurnList", "Your Turn"},
    {"TheirTurnList", "Their Turn"},
    {"CompletedList", "Completed"},
    {"NewMatchButton", "New Match"},
    {"ActionButtonNewGame", "New Game"},
    {"ActionButtonPlayNow", "Play Now"},
    {"VerticalScrollerIdleText", "Pull Down to Refresh..."},
    {"VerticalScrollerRefreshing", "Refreshing..."},
    {"LastPlayedLabel", "Last Played "},
    {"CompletedLabel", "Completed "},
    {"RoundLabel", "Round "},
    {"ChallengeLabel", "Challenge"},
    {"MatchDetailsActionReady", "I'm Ready!"},
    {"MatchDetailsActionShare", "Share"},
    {"MatchDetailsActionMainMenu", "Main Menu"},
    {"MatchDetailsActionNudge", "Nudge"},
    {"MatchDetailsActionNudgeComplete", "Nudged!"},
    {"Rounds", "Rounds"},
    {"MatchDetailsHeader", "Match"},
    {"MatchOverWinsLabel", "Wins"},
    {"MatchOverRematchButton", "Rematch"},
    {"MatchOverCampaignButton", "Continue"},
    {"MatchOverCampaignWin", "You Win!"},
    {"MatchOverCampaignLoss", "You Lose"},
    {"PopupUpdatingScores", "Updating Scores..."},
    {"DestroyLabel", "Destroy"},
    {"BombLabel", "Bomb"},
    {"SwapLabel", "Swap"},
    {"ShuffleLabel", "Shuffle"},
    {"FreezeLabel", "Freeze"},
    {"DoomLabel", "Doom"},
    {"DestroyDescription", "Destroy one piece"},
    {"BombDescription", "Destroy 3x3 Grid"},
    {"SwapDescription", "Swap two pieces"},
    {"ShuffleDescription", "Shuffle the board"},
    {"FreezeDescription", "Freeze the clock"},
    {"DoomDescription", "Clear the board"},
    {"GoButton", "Go!"},
    {"EmptyPowerupSlotLabel", "Empty"},
    {"VersusContinueButton", "Continue"},
    {"VersusRound", "Round"},
    {"VersusVS", "VS"},
    {"VersusGo", "Go!"},
    {"ChatTextPlaceholder", "Say something..."},
    {"MusicLabel", "Music"},
    {"SFXLabel", "SFX"},
    {"FeedbackButton", "Send Feedback"},
    {"RateButton", "Rate App"},
    {"CreditsTitle", "Director of Game Development:"},
    {"CreditsDeveloper", "The Zellivan Team"},
    {"CreditsArtTitle", "Art and Sound:"},
    {"CreditsArtist", "The Zellivan Team"},
    {"FeedbackEmailAddress", "feedback@zellivan.example"},
    {"FeedbackEmailSubject", "Zellivan Feedback"},
    {"FeedbackEmailSeed", "Enter Game Feedback Here..."},
    {"WaitingUpdatingScores", "Updating Scores..."},
    {"WaitingRequestRematch", "Requesting Rematch..."},
    {"WaitingStartingMatch", "Starting Match..."},
    {"Gameplay15SecondWarning", "15 Seconds..."},
    {"PopupRequestRematchTitle", "Rematch?"},
    {"CreateDuplicateMatch", "You have an active Match against %s.  Create another one?"},
    {"RewardsTitle", "Rewards"},
    {"RewardsTokens", "%s Earned"},
    {"CampaignHeader", "Campaign"},
    {"LoginUsernameInvalid", "Username Invalid"},
    {"LoginUsernameEmpty", "Empty Username"},
    {"LoginUsernameNoSpaces", "Please enter another username with no spaces."},
    {"LoginUsernameAlphaNumeric",
     "Please enter another username with only alpha numeric characters."},
    {"LoginUsernameBlank", "Would you like us to create a random username for you?"},
};

// Fills the map from kRows on the first call and returns the same map from then on. The language
// runs the initialiser of a function-local static once, even if several threads arrive together,
// and the map is const afterwards, so no later call changes it. The reference lasts until static
// objects are destroyed at program exit.
const std::map<std::string, std::string>& defaults() {
    // The lambda lets the map be filled row by row and still end up const; the closing parentheses
    // run it at once.
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> rows;
        for (const Row& row : kRows) {
            // CampaignHeader shows why the order of rows matters: "Star Map" is listed before
            // "Campaign", so "Star Map" is what a lookup returns. Assigning through operator[]
            // would let the later row win instead. Both pointers are turned into std::string here,
            // so keys compare by their characters and not by address.
            rows.emplace(row.first, row.second);  // Keeps the first value of a repeated key.
        }
        return rows;
    }();
    return table;
}

}  // namespace

// The key must match exactly, including case: "StringOk" gives "Ok", while "stringok" gives an
// empty string. The result is a copy, so a caller can edit it without changing the table.
std::string GetStringByKey(const std::string& key) {
    const auto& table = defaults();
    // find leaves the map alone on a miss; operator[] would insert an empty row and can't be
    // called on a const map.
    const auto found = table.find(key);
    // No row holds an empty value, so an empty result means the key is absent. Adding a row with
    // an empty text would make the two cases look alike.
    return found == table.end() ? std::string() : found->second;
}
