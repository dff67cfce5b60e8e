// Script parsing: every command, and the lines that must stop a run before it starts.
#include "Script.h"

#include <gtest/gtest.h>

#include "GameFrontEnd.h"
#include "engine/base/Log.h"

namespace runner {
namespace {

using Kind = ScriptCommand::Kind;
using InputKind = InputEvent::Kind;

// The game's keys, as a script of the shipped program takes them.
ScriptParseResult parseScript(std::string_view text) {
    return runner::parseScript(text, app::gameProgram().keys);
}

// One script runs through the whole grammar, and the result is checked by index. Comment and blank
// lines yield no command but still count as lines, so 17 lines give 15 commands. A line inserted
// in the text shifts every index after it.
TEST(Script, ParsesEveryCommand) {
    ScriptParseResult r = parseScript(
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "frames 3   # trailing comment\n"
        "down 10 20\n"
        "move 15.5 -2 \n"
        "up\n"
        "down 1 2 3\n"
        "cancel 3\n"
        "background\n"
        "foreground\n"
        "screenshot shot.png\n"
        "dump\n"
        "dump out.json\r\n"
        "key M\n"
        "key s\n"
        "quit\n");
    ASSERT_FALSE(r.error) << r.error->reason;
    const auto& c = r.script.commands;
    // Fatal on purpose: the checks below index up to c[14] and would read past the end of a
    // shorter list.
    ASSERT_EQ(c.size(), 15u);
    // A wait is stored as a frame count, not as a kind of its own: 1.5 s at 60 frames a second is
    // 90.
    EXPECT_EQ(c[0].kind, Kind::Frames);
    EXPECT_EQ(c[0].frames, 90u);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].frames, 3u);
    EXPECT_EQ(c[2].input.kind, InputKind::Down);
    // With no third number, the touch id defaults to 0.
    EXPECT_EQ(c[2].input.touchId, 0);
    EXPECT_EQ(c[2].input.point, engine::Point(10, 20));
    EXPECT_EQ(c[3].input.point, engine::Point(15.5f, -2));
    // "up" lifts the touch where it last was.
    EXPECT_EQ(c[4].input.kind, InputKind::Up);
    EXPECT_EQ(c[4].input.point, engine::Point(15.5f, -2));
    // The third number of "down 1 2 3" is the touch id, and "cancel 3" names that same touch.
    EXPECT_EQ(c[5].input.touchId, 3);
    EXPECT_EQ(c[6].input.kind, InputKind::Cancel);
    EXPECT_EQ(c[6].input.touchId, 3);
    EXPECT_EQ(c[7].input.kind, InputKind::Background);
    EXPECT_EQ(c[8].input.kind, InputKind::Foreground);
    EXPECT_EQ(c[9].kind, Kind::Screenshot);
    EXPECT_EQ(c[9].path, "shot.png");
    EXPECT_EQ(c[10].kind, Kind::Dump);
    EXPECT_EQ(c[10].path, "");
    // This line ends in \r\n, so the carriage return must not become part of the path.
    EXPECT_EQ(c[11].path, "out.json");
    // Keys are input too, delivered with the next frame; either case names the same key.
    EXPECT_EQ(c[12].kind, Kind::Input);
    EXPECT_EQ(c[12].input.kind, InputKind::Key);
    EXPECT_EQ(c[12].input.key, 'M');
    EXPECT_EQ(c[13].input.key, 'S');
    EXPECT_EQ(c[14].kind, Kind::Quit);
}

TEST(Script, WaitRoundsUpToWholeFramesWithoutFloatingPointNoise) {
    struct Case {
        double seconds;
        std::uint64_t frames;
    };
    // A part of a frame costs a whole one: 2.01 s is 120.6 frames and gives 121. Exact multiples
    // must not gain a frame, so 0.1 s stays at 6.
    for (Case c : {Case{0, 0}, Case{0.001, 1}, Case{1.0 / 60, 1}, Case{0.1, 6}, Case{0.7, 42},
                   Case{1.5, 90}, Case{2.01, 121}, Case{3600, 216000}}) {
        EXPECT_EQ(framesForSeconds(c.seconds), c.frames) << c.seconds;
    }
}

TEST(Script, BadLinesAreReportedWithTheirNumberAndNothingRuns) {
    struct Case {
        const char* line;
        const char* reason;  // part of the message
    };
    // Some rows are well formed and fail only through state: "move 1 2", "up" and "cancel 4"
    // because the lines before them put no finger down, "foreground" because nothing went to the
    // background.
    const Case cases[] = {
        {"jump 1", "unknown command"},
        {"wait", "missing argument"},
        {"wait 1 2", "extra argument"},
        {"wait x", "bad number"},
        {"wait 1.5s", "bad number"},
        {"wait -1", "bad number"},
        {"wait nan", "bad number"},
        {"wait inf", "bad number"},
        {"wait 1e300", "bad number"},
        {"frames 1.5", "bad number"},
        {"frames -3", "bad number"},
        {"frames 99999999999999999999", "bad number"},
        {"down 1", "missing argument"},
        {"down 1 2 3 4", "extra argument"},
        {"down 1 y", "bad coordinate"},
        {"down 0x10 2", "bad coordinate"},
        {"down 1 2 -1", "bad touch id"},
        {"down 1 2 1.5", "bad touch id"},
        {"down 1 2 100000", "bad touch id"},
        {"move 1 2", "not down"},
        {"up", "not down"},
        {"cancel 4", "not down"},
        {"up 1 2", "extra argument"},
        {"foreground", "not in the background"},
        {"screenshot", "missing argument"},
        {"screenshot a b", "extra argument"},
        {"dump a b", "extra argument"},
        {"quit now", "extra argument"},
        {"background 1", "extra argument"},
        {"key", "missing argument"},
        {"key M S", "extra argument"},
        {"key Q", "unknown key"},
        {"key MS", "unknown key"},
        {"key F11", "unknown key"},
    };
    for (const Case& c : cases) {
        ScriptParseResult r = parseScript(std::string("wait 1\n# fine so far\n") + c.line + "\n");
        ASSERT_TRUE(r.error) << c.line;
        EXPECT_EQ(r.error->line, 3) << c.line;
        EXPECT_EQ(r.error->text, c.line);
        EXPECT_NE(r.error->reason.find(c.reason), std::string::npos)
            << c.line << ": " << r.error->reason;
        EXPECT_TRUE(r.script.commands.empty()) << "nothing may run from a bad script";
    }
}

TEST(Script, TouchStateFollowsDownUpAndTheBackground) {
    EXPECT_TRUE(parseScript("down 1 1\ndown 1 1\n").error) << "touch 0 is already down";
    // Touches are tracked by id: "up 1" lifts touch 1 and leaves touch 0 down for the bare "up".
    EXPECT_FALSE(parseScript("down 1 1\ndown 1 1 1\nup 1\nup\n").error) << "two touches";
    // Going to the background cancels the touch; lifting it afterwards cannot happen.
    auto r = parseScript("down 1 1\nbackground\nup\n");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 3);
    EXPECT_TRUE(parseScript("background\ndown 1 1\n").error);
    EXPECT_TRUE(parseScript("background\nbackground\n").error);
    // The second "down" reuses touch 0 without an "up" in between, which works only because the
    // background released it.
    EXPECT_FALSE(parseScript("down 1 1\nbackground\nforeground\ndown 2 2\nup\n").error);
}

TEST(Script, HostileTextIsRefusedCalmly) {
    EXPECT_TRUE(parseScript(std::string(kMaxLineLength + 1, 'a')).error);
    EXPECT_TRUE(parseScript(std::string("wait 1\0", 7)).error);
    EXPECT_FALSE(parseScript("").error);
    EXPECT_FALSE(parseScript("\n\n   \t\n#\n").error);
    ParseError e{7, "wait x", "bad number of seconds 'x'"};
    EXPECT_EQ(e.format("s.txt"), "s.txt:7: bad number of seconds 'x' in 'wait x'");
    // A control character (a terminal's escape sequence) is refused for itself, and the line is
    // shown once, escaped.
    const struct {
        const char* line;
        const char* reason;
    } hostile[] = {
        {"\x1b]0;owned\x07", "control character"},
        {"screenshot a\x1b[2J.png", "control character"},
        {"wait 1\x7f", "control character"},
        {"screenshot \xc2\x9b.png", "not printable UTF-8"},  // CSI, as UTF-8
        {"screenshot \x9b.png", "not printable UTF-8"},      // and as one byte
    };
    for (const auto& h : hostile) {
        auto r = parseScript(std::string("wait 1\n") + h.line + "\n");
        ASSERT_TRUE(r.error) << h.line;
        EXPECT_EQ(r.error->reason, h.reason);
        EXPECT_EQ(r.error->format("s.txt"), "s.txt:2: " + std::string(h.reason) + " in '" +
                                                engine::printableText(h.line) + "'");
    }
    EXPECT_FALSE(parseScript("screenshot caf\xc3\xa9.png\n").error) << "UTF-8 names are fine";
    EXPECT_EQ(parseScript("\x1b[2J\n").error->format("s.txt"),
              "s.txt:1: control character in '\\x1b[2J'");
    EXPECT_FALSE(parseScript("wait\t1\r\n").error) << "tabs and a line's CR are whitespace";
}

// Each line's wait is bounded, and so is their sum: many lines cannot ask for years of frames.
TEST(Script, TheWholeScriptRunsAtMostADay) {
    EXPECT_FALSE(parseScript("wait 86400\n").error);
    EXPECT_FALSE(parseScript("wait 43200\nframes 2592000\n").error);
    auto r = parseScript("wait 43200\ndown 1 1\nframes 2592000\nwait 0.02\nup\n");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 4);
    EXPECT_NE(r.error->reason.find("24 hours"), std::string::npos) << r.error->reason;
    std::string manyDays;
    for (int day = 0; day < 3; ++day)
        manyDays += "wait 86400\n";
    EXPECT_EQ(parseScript(manyDays).error->line, 2);
    // A screenshot runs a frame of its own.
    r = parseScript("wait 86400\nscreenshot a.png\n");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 2);
}

// What a script asks for between two frames all happens inside one frame, where no stop signal
// is heard: each key press saves the settings, so a few megabytes of "key M" would hold one frame
// (and the first Ctrl-C) for hours. Only a few commands may come before each frame.
TEST(Script, OnlyAFewCommandsComeBeforeEachFrame) {
    auto lines = [](int count, const std::string& line) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line + "\n";
        return text;
    };
    const std::string most = std::to_string(kMaxCommandsBeforeAFrame);
    const struct {
        std::string text;
        int errorLine;  // 0: none
    } cases[] = {
        {lines(kMaxCommandsBeforeAFrame, "key M") + "frames 1\n", 0},
        {lines(kMaxCommandsBeforeAFrame + 1, "key M"), kMaxCommandsBeforeAFrame + 1},
        {lines(kMaxCommandsBeforeAFrame + 1, "dump"), kMaxCommandsBeforeAFrame + 1},
        // A frame between them, even one a screenshot runs, starts the count again.
        {lines(60, "key M") + "frames 1\n" + lines(60, "key M"), 0},
        {lines(60, "key S") + "screenshot a.png\n" + lines(60, "key S"), 0},
        // No frame: "frames 0" and "wait 0" advance nothing; comments and blank lines are no
        // commands.
        {lines(60, "key M") + "frames 0\nwait 0\n" + lines(60, "key M"), 62 + 41},
        {lines(60, "key M") + lines(60, "# key M") + "\n" + lines(40, "key M") + "frames 1\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorLine);
        ScriptParseResult r = parseScript(c.text);
        if (c.errorLine == 0) {
            EXPECT_FALSE(r.error) << r.error->format("s.txt");
            continue;
        }
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, c.errorLine);
        EXPECT_NE(r.error->reason.find("more than " + most + " commands before a frame"),
                  std::string::npos)
            << r.error->reason;
    }
}

}  // namespace
}  // namespace runner
