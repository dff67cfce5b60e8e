// Recordings: the writer's lines read back to the same frames, and hostile or cut files refused.
#include "Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "GameFrontEnd.h"
#include "RecordingCodec.h"
#include "support/Process.h"

namespace runner {
namespace {

using InputKind = InputEvent::Kind;

// Read as the shipped program reads them.
RecordingParseResult parseRecording(std::string_view text) {
    // This helper hides the two-argument function from plain lookup, hence the runner:: here. The
    // tests pass temporaries, such as the text of a file just read, and use the result afterwards,
    // so the result must own its strings.
    return runner::parseRecording(text, app::gameProgram());
}

// Five parts that change at different rates: the third and fifth stay 7 and 9, and the fourth is 1
// for both seed 2 and seed 3. Successive frames thus have parts to write anew and parts to leave
// out. The product may wrap around, which unsigned arithmetic allows.
StateParts partsOf(std::uint64_t seed) {
    return {seed * 0x9e3779b97f4a7c15ULL, seed + 1, 7, seed / 2, 9};
}

StateDetail someState() {
    StateDetail state;
    state.touches = {{0, {123.456789f, 0.1f}}, {2, {-5.f, 6e5f}}};
    state.settings = {{"HighScore_RozeriRura", "12"}, {"saveMusicKey", "true"}};
    state.gameRandom = 0x1234567890abULL;
    state.engineRandom = 0xfedcba9876543210ULL;
    return state;
}

// A short recording as the writer makes it, touching every kind of line.
std::string writeSample(const std::string& path) {
    // The writer's order of calls: open, then for each frame its input and delta followed by its
    // digests, checks between frames, the end, and close before the file is read.
    RecordingWriter writer;
    std::string whyNot;
    StartState start{std::string("<plist/>"), "0123456789abcdef"};
    EXPECT_TRUE(writer.open(path, engine::Size(640, 960), start, whyNot)) << whyNot;
    writer.writeFrame({{InputKind::Down, 0, {100.25f, 200.f}}}, 1.f / 60.f);
    writer.writeFrameDigests(partsOf(1));
    for (int i = 0; i < 5; ++i) {
        // At i = 0 the touch moves to the point it is already on, a move of zero. The delta
        // changes at the first of these frames and then stays, so both a written and an omitted
        // delta occur.
        writer.writeFrame({{InputKind::Move, 0, {100.25f + i * 3.3f, 200.f - i}}}, 0.0172f);
        writer.writeFrameDigests(partsOf(2 + static_cast<std::uint64_t>(i)));
    }
    writer.writeCheck(someState(), {{"Scene[0]/a[0]", {1, 2, 3}}, {"Scene[0]/b[0]", {4, 5, 6}}});
    writer.writeFrame({{InputKind::Up, 0, {7, 8}}, {InputKind::Key, 0, {}, 'M'}}, 0.0172f);
    writer.writeFrameDigests(partsOf(9));
    writer.writeEnd(someState(), {{"Scene[0]/a[0]", {1, 2, 3}}});
    EXPECT_TRUE(writer.close());
    return apptest::readFile(path);
}

TEST(Recording, WriterAndReaderAgreeToTheLastBit) {
    std::string dir = apptest::makeTempDir("recording");
    std::string path = dir + "/r.txt";
    RecordingWriter writer;
    std::string whyNot;
    // Settings bytes of every value, over more than one data line.
    StartState start{std::string(), "0123456789abcdef"};
    // 7 and 256 have no common factor, so 256 steps of i * 7 pass through every byte value, line
    // ends and zero bytes included. The empty string given to start is needed: without one there
    // would be nothing to push into.
    for (int i = 0; i < 3000; ++i)
        start.settings->push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(writer.open(path, engine::Size(640, 960), start, whyNot)) << whyNot;
    const float oddDelta = 0.0166713f;
    const engine::Point oddPoint(123.456789f, 0.1f);
    writer.writeFrame({}, 1.f / 60.f);
    writer.writeFrameDigests(partsOf(1));
    writer.writeFrame({{InputKind::Down, 0, oddPoint}, {InputKind::Down, 2, {5, 6}}}, oddDelta);
    writer.writeFrameDigests(partsOf(2));
    // Moves far and near, across zero and to the other touch; the delta as before.
    writer.writeFrame({{InputKind::Move, 0, {-7.5e5f, 8}},
                       {InputKind::Move, 2, {5.0000005f, 6}},
                       {InputKind::Move, 0, {0.f, -0.f}},
                       {InputKind::Up, 0, {0.f, -0.f}}},
                      oddDelta);
    writer.writeFrameDigests(partsOf(3));
    writer.writeFrame({{InputKind::Background, 0, {}}, {InputKind::Foreground, 0, {}}}, 0.5f);
    writer.writeFrameDigests(partsOf(3));
    writer.writeCheck(someState(), {{"Scene[0]/a[0]", {1, 2, 3}}, {"Scene[0]/b[0]", {4, 5, 6}}});
    writer.writeFrame({{InputKind::Key, 0, {}, 'M'}, {InputKind::Key, 0, {}, 'S'}}, 0.01f);
    writer.writeFrameDigests(partsOf(5));
    // The end's check holds only what changed since the last one.
    writer.writeEnd(StateDetail{}, {{"Scene[0]/a[0]", {1, 2, 3}}, {"Scene[0]/c[0]", {7, 8, ~0u}}});
    ASSERT_TRUE(writer.close());

    RecordingParseResult r = parseRecording(apptest::readFile(path));
    ASSERT_FALSE(r.error) << r.error->format(path);
    EXPECT_EQ(r.recording.version, 3);
    EXPECT_EQ(r.recording.device, engine::Size(640, 960));
    ASSERT_TRUE(r.recording.start);
    EXPECT_EQ(*r.recording.start, start);
    const auto& f = r.recording.frames;
    ASSERT_EQ(f.size(), 5u);
    const float deltas[] = {1.f / 60.f, oddDelta, oddDelta, 0.5f, 0.01f};
    for (std::size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].delta, deltas[i]) << i;
        ASSERT_TRUE(f[i].digests) << i;
        const std::uint64_t seeds[] = {1, 2, 3, 3, 5};
        // The file keeps shortened digests, so the full ones written must be cut the same way
        // before they can match.
        EXPECT_EQ(*f[i].digests, truncatedDigests(partsOf(seeds[i]))) << i;
    }
    EXPECT_TRUE(f[0].input.empty());
    ASSERT_EQ(f[1].input.size(), 2u);
    EXPECT_EQ(f[1].input[0].point, oddPoint);
    EXPECT_EQ(f[1].input[1].touchId, 2);
    ASSERT_EQ(f[2].input.size(), 4u);
    EXPECT_EQ(f[2].input[0].point, engine::Point(-7.5e5f, 8));
    // Floats near 5 lie about 4.8e-7 apart, so 5.0000005f is the next one after 5. A reader or
    // writer that rounded would give back 5 itself.
    EXPECT_EQ(f[2].input[1].point, engine::Point(5.0000005f, 6));
    EXPECT_EQ(f[2].input[1].touchId, 2);
    // -0 and 0 compare equal, so it takes the sign bit to tell them apart.
    EXPECT_TRUE(std::signbit(f[2].input[2].point.y)) << "-0 stays -0";
    EXPECT_EQ(f[2].input[3].kind, InputKind::Up);
    // Touch 2 was still down when the app left the screen: the background cancelled it.
    EXPECT_EQ(f[3].input[0].kind, InputKind::Background);
    EXPECT_EQ(f[3].input[1].kind, InputKind::Foreground);
    ASSERT_EQ(f[4].input.size(), 2u);
    EXPECT_EQ(f[4].input[0].key, 'M');
    EXPECT_EQ(f[4].input[1].key, 'S');
    const auto& checks = r.recording.checks;
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].frame, 4u);
    ASSERT_TRUE(checks[0].state);
    EXPECT_EQ(*checks[0].state, someState());
    EXPECT_EQ(checks[0].changed.size(), 2u);
    EXPECT_EQ(checks[1].frame, 5u);
    EXPECT_EQ(*checks[1].state, StateDetail{});
    // Against the first check, a[0] has the same digests and is left out, c[0] is new and listed,
    // and b[0] has vanished and is named as gone. The first check had nothing to compare with, so
    // it lists both of its nodes.
    ASSERT_EQ(checks[1].changed.size(), 1u);
    EXPECT_EQ(checks[1].changed[0].first, "Scene[0]/c[0]");
    EXPECT_EQ(checks[1].changed[0].second, (NodeDigest{7, 8, ~0u}));
    EXPECT_EQ(checks[1].gone, std::vector<std::string>{"Scene[0]/b[0]"});
    ASSERT_TRUE(r.recording.end);
    EXPECT_EQ(r.recording.end->frames, 5u);
    std::filesystem::remove_all(dir);
}

// Every cut of a recording, at any byte, is refused; past the header it says it was cut short.
TEST(Recording, ACutAnywhereIsRefusedAsCutShort) {
    std::string dir = apptest::makeTempDir("recording");
    const std::string whole = writeSample(dir + "/r.txt");
    ASSERT_FALSE(parseRecording(whole).error);
    // The find gives the line end before the first down line, and the 1 steps over it. A cut at
    // exactly this byte leaves a header of whole lines, so the wording is checked from the next
    // byte on.
    const std::size_t header = whole.find("\ndown ") + 1;
    // The last cut takes away nothing but the final line end, and even that must be refused:
    // without it the last line might be a shortened one.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        RecordingParseResult r = parseRecording(whole.substr(0, cut));
        ASSERT_TRUE(r.error) << "cut at byte " << cut << " of " << whole.size();
        if (cut > header) {
            EXPECT_NE(r.error->reason.find("cut short"), std::string::npos)
                << "cut at byte " << cut << ": " << r.error->reason;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Recording, ACutLastLineIsRefusedInEveryVersion) {
    const std::string v2 =
        "zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\n"
        "settings none\nframe 0.0166666675\n";
    struct Case {
        std::string text;
        int line;
    };
    // Version 3 is refused even when the cut line looks complete, as end 1 00000 without its line
    // end does, and also when whole lines stop before an end line. The last case has five lines,
    // and the error names the sixth, where the end line was due.
    const Case cases[] = {
        // "frame 0." is the start of "frame 0.0166666675", not a frame of no time.
        {v2 + "frame 0.", 6},
        {v2 + "frame 0.0166666675\nmove 1", 7},
        {"zellivan-recording 1\ndevice 750 1334\nframe 0.01\ndown 1 2 0", 4},
        {"zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n"
         "00000t0000s0000g0000e0000\nend 1 00000",
         6},
        {"zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n"
         "00000t0000s0000g0000e0000\n",
         6},
    };
    for (const Case& c : cases) {
        RecordingParseResult r = parseRecording(c.text);
        ASSERT_TRUE(r.error) << c.text;
        EXPECT_EQ(r.error->line, c.line) << c.text << " -> " << r.error->reason;
        EXPECT_NE(r.error->reason.find("cut short"), std::string::npos) << r.error->reason;
    }
}

TEST(Recording, BadFilesNameTheLine) {
    const std::string header = "zellivan-recording 1\ndevice 750 1334\n";
    const std::string v2 = "zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\n";
    const std::string v2none = v2 + "settings none\n";
    const std::string v3 =
        "zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\n"
        "settings none\n";
    // The first frame line of version 3 must carry all four lettered parts, since no earlier line
    // gives them a value; one without the e part is refused below. Later lines may leave them out.
    const std::string first = "00000t0000s0000g0000e0000\n";
    struct Case {
        std::string text;
        int line;
    };
    // Many rows depend on what came before the bad line. A node's number says how many characters
    // of the path above are kept, so after ab 3 is refused, as is 1 on the first node. A check or
    // end must give the number of frames read: after one frame, check 2 and end 2 are wrong. A
    // touch cannot move before it is down or go down twice. Missing data is reported where it was
    // due: settings 3 with two bytes given fails at the frame line that follows.
    const Case cases[] = {
        {"", 1},
        {"hello\n", 1},
        {"zellivan-recording 4\ndevice 1 1\n", 1},
        {"zellivan-recording 0\ndevice 1 1\n", 1},
        // A header and no frame would replay nothing.
        {header, 3},
        {header + "down 1 1 0\n", 4},
        {v2 + "settings none\n", 5},
        {"zellivan-recording 2\ndevice 100 100\nsettings none\nframe 0.1\n", 3},
        {"zellivan-recording 2\ndevice 100 100\nassets 0123\n", 3},
        {"zellivan-recording 2\ndevice 100 100\nassets 0123456789ABCDEF\n", 3},
        {v2 + "frame 0.1\n", 4},
        {v2 + "settings 99999999999\n", 4},
        {v2 + "settings -1\n", 4},
        {v2 + "settings 2\n", 5},
        {v2 + "settings 3\ndata 4142\nframe 0.1\n", 6},
        {v2 + "settings 2\ndata 414243\n", 5},
        {v2 + "settings 2\ndata 41424344\n", 5},
        {v2 + "settings 2\ndata 41zz\n", 5},
        {v2 + "settings 1\ndata\n", 5},
        {v2none + "node 0 a 00000000 00000000 00000000\nframe 0.1\n", 5},
        {v2none + "frame 0.1\ncheck 2\n", 6},
        {v2none + "frame 0.1\ncheck 0\n", 6},
        {v2none + "frame 0.1\ndown 1 1 0\ncheck 1\n", 7},
        {v2none + "frame 0.1\ncheck 1\nnode 0 a 0 0 0\n", 7},
        {v2none + "frame 0.1\ncheck 1\nnode 0 a 00000000 00000000\n", 7},
        {v2none + "frame 0.1\ncheck 1\nnode a 00000000 00000000 00000000\n", 7},
        {v2none + "frame 0.1\ncheck 1\nnode 1 a 00000000 00000000 00000000\n", 7},
        {v2none + "frame 0.1\ncheck 1\nnode 0 ab 00000000 00000000 00000000\n" +
             "node 3 c 00000000 00000000 00000000\n",
         8},
        {v2none + "frame 0.1\ncheck 1\ngone\n", 7},
        {v2none + "frame 0.1\ncheck 1\nframe 0.1\ngone a\n", 8},
        {"zellivan-recording 1\nframe 0.1\n", 2},
        {"zellivan-recording 1\ndevice 0 10\n", 2},
        {"zellivan-recording 1\ndevice 10 99999\n", 2},
        {"zellivan-recording 1\ndevice 8192 64\n", 2},
        {"zellivan-recording 1\ndevice 16384 1\n", 2},
        {header + "frame\n", 3},
        {header + "frame 0.1 0.2\n", 3},
        {header + "frame -0.1\n", 3},
        {header + "frame nan\n", 3},
        {header + "frame 5\n", 3},
        {header + "frame 0.1\ndown 1 2\n", 4},
        {header + "down 1 2 x\n", 3},
        {header + "down inf 2 0\n", 3},
        {header + "move 1 2 0\n", 3},
        {header + "down 1 2 0\ndown 1 2 0\n", 4},
        {header + "cancel 0\n", 3},
        {header + "foreground\n", 3},
        {header + "background now\n", 3},
        {header + "frame 0.1\nteleport 1 2 0\n", 4},
        {header + "key\n", 3},
        {header + "key Q\n", 3},
        {header + "key M S\n", 3},
        {header + std::string(5000, '1') + "\n", 3},
        // Version 3: the frame lines, the moves, the checks and the end.
        {v3 + "frame 0.1\n", 5},
        {v3 + "0000\n", 5},
        {v3 + "00000t0000s0000g0000\n", 5},
        {v3 + first + "00000t0000t0001\n", 6},
        {v3 + first + "00000x0000\n", 6},
        {v3 + first + "00000t000\n", 6},
        {v3 + first + "00000 t0000\n", 6},
        {v3 + first + "00000d2\n", 6},
        {v3 + first + "00000d0.1d0.1\n", 6},
        {v3 + first + "00000d0.1t0000\n", 6},
        {v3 + "m+1+1\n", 5},
        {v3 + "down 1 2\n" + first + "m+1\n", 7},
        {v3 + "down 1 2\n" + first + "m+1+2/\n", 7},
        {v3 + "down 1 2\n" + first + "m1+2\n", 7},
        {v3 + "down 1 2\n" + first + "m+zzzzzzzzz+2\n", 7},
        {v3 + "down 1 2\n" + first + "m+1+1 2\n", 7},
        {v3 + "down 1 2\n" + first + "m+7f800000+0\n", 7},
        {v3 + first + "check 1\nn 0 a p000000a000000t000000\nend 1 00000\n", 8},
        {v3 + first + "check 1\ntouches foreground\nnode 0 a 00000000 00000000 00000000\n", 8},
        {v3 + first + "check 1\ntouches foreground\nn 0 a p000000a000000\n", 8},
        {v3 + first + "check 1\ntouches foreground\nn 0 a p000000a000000t00000\n", 8},
        {v3 + first + "check 1\ntouches foreground\nn 0 a p000000p000000t000000\n", 8},
        {v3 + first + "check 1\ntouches foreground\nn 0 a p000000a000000t000000 x\n", 8},
        {v3 + first + "check 1\ntouches foreground\ngone 0 a\n", 8},
        {v3 + first + "check 1\ntouches foreground\ntouches foreground\n", 8},
        {v3 + first + "check 1\ntouches sideways\n", 7},
        {v3 + first + "check 1\ntouches foreground 0 1\n", 7},
        {v3 + first + "check 1\nrandom 0 0\n", 7},
        {v3 + first + "check 1\nsetting a\n", 7},
        {v3 + first + "check 1\nsetting a 1\nsetting a 2\n", 8},
        {v3 + first + "check 1\ngone a\n", 7},
        {v3 + first + "touches foreground\n", 6},
        {v3 + first + "end 2 00000\n", 6},
        {v3 + first + "end 1 00001\n", 6},
        {v3 + first + "end 1\n", 6},
        {v3 + "end 0 00000\n", 5},
        {v3 + first + "down 1 1\nend 1 00000\n", 7},
        {v3 + first + "end 1 00000\n00000\n", 7},
        {v3 + first + "end 1 00000\ndown 1 1\n", 7},
        {v3 + first, 6},
    };
    for (const Case& c : cases) {
        RecordingParseResult r = parseRecording(c.text);
        ASSERT_TRUE(r.error) << c.text;
        EXPECT_EQ(r.error->line, c.line) << c.text << " -> " << r.error->reason;
        // Good frames read before the bad line are not handed over either: the row that fails at
        // check 2 has one valid frame before it.
        EXPECT_TRUE(r.recording.frames.empty()) << c.text;
    }
}

std::string repeated(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

// A frame's input is all delivered inside the frame, where no stop signal is heard: a file
// holding more than a game is ever given in one frame is refused at the line past the bound.
TEST(Recording, AFrameIsGivenAtMostAHundredInputs) {
    const std::string v1 = "zellivan-recording 1\ndevice 750 1334\n";
    const std::string v2 =
        "zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n";
    const std::string v3 =
        "zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n";
    const std::string first = "00000t0000s0000g0000e0000\n";
    // The expected lines below and the 100 in the message take kMaxInputBeforeAFrame to be 100, so
    // they must change with it.
    const std::string keys100 = repeated(kMaxInputBeforeAFrame, "key M");
    struct Case {
        std::string text;
        int line;  // 0: none
    };
    const Case cases[] = {
        {v1 + keys100 + "frame 0.1\n", 0},
        {v1 + keys100 + "key S\nframe 0.1\n", 103},
        {v2 + keys100 + "key S\nframe 0.1\n", 105},
        {v3 + keys100 + first + keys100 + "00000\nend 2 00000\n", 0},
        {v3 + first + keys100 + "key M\n00000\nend 2 00000\n", 106},
        // Moves count as keys do, and comments and blank lines not at all.
        {v3 + "down 1 1\n" + repeated(99, "m+1+0") + "#\n\n" + first + "end 1 00000\n", 0},
        {v3 + "down 1 1\n" + repeated(100, "m+1+0") + first + "end 1 00000\n", 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingParseResult r = parseRecording(c.text);
        if (c.line == 0) {
            EXPECT_FALSE(r.error) << r.error->format("r.rec");
            continue;
        }
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_EQ(r.error->reason,
                  "more than 100 inputs before one frame, which no recording holds");
    }
}

// Reading a long file through takes a while; the stop request, asked as it goes, ends it.
TEST(Recording, AStopRequestEndsTheReadingPartWay) {
    const std::string text =
        "zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n"
        "00000t0000s0000g0000e0000\n" +
        repeated(100'000, "# a comment") + "end 1 00000\n";
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        RecordingReader reader(text, app::gameProgram());
        int asked = 0;
        // Counts before it looks at stop, so both runs count alike. It answers yes on the third
        // ask and not again afterwards, so one yes has to be enough.
        reader.setStopRequest([&] { return ++asked == 3 && stop; });
        ASSERT_TRUE(reader.readHeader());
        ASSERT_EQ(reader.next(), RecordingReader::Item::Frame);
        if (!stop) {
            // One call of next passes over all 100,000 comment lines, so the asking has to go on
            // inside the call and not just between items.
            EXPECT_EQ(reader.next(), RecordingReader::Item::End);
            EXPECT_GT(asked, 3) << "asked as the lines go";
            EXPECT_FALSE(reader.stopped());
            continue;
        }
        // A stop comes back as Error, the same item a bad file gives; stopped() is what tells the
        // two apart.
        EXPECT_EQ(reader.next(), RecordingReader::Item::Error);
        EXPECT_TRUE(reader.stopped());
        EXPECT_LT(reader.linesRead(), 20'000) << "stopped long before the end";
    }
}

// A file is read a block at a time: its items, their lines and its refusals are those of its
// text, whatever the lengths of the lines that cross the blocks.
TEST(Recording, AFileReadsAsItsTextDoes) {
    const std::string dir = apptest::makeTempDir("recording");
    std::string body = "00000t0000s0000g0000e0000\n";
    int frames = 1;
    for (int i = 0; i < 40'000; ++i, ++frames) {
        body += i % 7 == 0 ? "key M\n" : "";
        // Every thousandth round adds a comment whose run of x goes 999, 1999, 2999, 3999 and
        // round again, so line ends fall at shifting places in the blocks.
        body += i % 1000 == 999 ? "# " + std::string(static_cast<std::size_t>(i % 4000), 'x') + "\n"
                                : "";
        body += "00000\n";
    }
    const std::string v3 =
        "zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n";
    const std::string whole = v3 + body + "end " + std::to_string(frames) + " 00000\n";
    // The whole file; the same without its last three bytes, so the end line is cut; and a text
    // broken off half way, with a line of at least 5000 bytes put in there.
    const std::string texts[] = {
        whole,
        whole.substr(0, whole.size() - 3),
        v3 + body.substr(0, body.size() / 2) + std::string(5000, '#') + "\n" + body,
    };
    for (const std::string& text : texts) {
        apptest::writeFile(dir + "/r.rec", text);
        std::string whyNot;
        std::unique_ptr<RecordingReader> file =
            RecordingReader::open(dir + "/r.rec", app::gameProgram(), whyNot);
        ASSERT_TRUE(file) << whyNot;
        RecordingReader memory(text, app::gameProgram());
        ASSERT_TRUE(file->readHeader());
        ASSERT_TRUE(memory.readHeader());
        // Both readers advance together, and an ASSERT leaves the test at the first difference, so
        // items are not compared out of step. End does not close the loop: Done has to follow it,
        // unless an Error comes first.
        for (;;) {
            const RecordingReader::Item item = file->next();
            ASSERT_EQ(item, memory.next()) << file->linesRead();
            ASSERT_EQ(file->linesRead(), memory.linesRead());
            if (item == RecordingReader::Item::Frame) {
                ASSERT_EQ(file->frame().input.size(), memory.frame().input.size());
            }
            if (item == RecordingReader::Item::Error) {
                EXPECT_EQ(file->error().line, memory.error().line);
                EXPECT_EQ(file->error().reason, memory.error().reason);
            }
            if (item == RecordingReader::Item::Error || item == RecordingReader::Item::Done)
                break;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Recording, AShortLineCannotBuildAHugePath) {
    // Each line repeats the long path above it: 40 bytes read, 4000 built.
    const std::string digests = " 00000000 00000000 00000000\n";
    std::string text =
        "zellivan-recording 2\ndevice 100 100\nassets 0123456789abcdef\n"
        "settings none\nframe 0.1\ncheck 1\nnode 0 " +
        std::string(4000, 'a') + digests;
    // Each of these lines builds a path of 4000 bytes, so the bound / 4000 + 1 of them together
    // pass the bound whatever its value.
    const std::size_t lines = kMaxRecordedPathBytes / 4000 + 1;
    // Keeps 3999 characters of the path above and changes the last one. The letters run from b to
    // u, so a path differs from the one before it and from the first, which ends in a.
    for (std::size_t i = 0; i < lines; ++i)
        text += "node 3999 " + std::string(1, static_cast<char>('b' + i % 20)) + digests;
    ASSERT_LT(text.size(), kMaxRecordedPathBytes / 50);
    RecordingParseResult r = parseRecording(text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->reason, "too many node paths");
}

// Input belongs to the frame line after it. In version 1 the file may stop after an input, which
// then has no frame to go to; version 3 refuses a down left between the last frame and the end
// line.
TEST(Recording, InputAfterTheLastFrameIsDropped) {
    RecordingParseResult r =
        parseRecording("zellivan-recording 1\ndevice 100 100\nframe 0.01\ndown 1 1 0\n");
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.recording.frames.size(), 1u);
    EXPECT_TRUE(r.recording.frames[0].input.empty());
}

TEST(RecordingCodec, WordsReadBackToTheSameValues) {
    // The values sit where the number of digits changes: 61 is the last with one digit and 62 the
    // first with two; 916132831 is 62^5 - 1, and 56800235583 is 62^6 - 1, the largest that fits in
    // six digits.
    for (std::uint64_t value : {0ull, 1ull, 61ull, 62ull, 916132831ull, 56800235583ull}) {
        EXPECT_EQ(parseBase62(base62(value, 6), 6), value) << value;
    }
    EXPECT_EQ(base62(61, 2), "0z");
    EXPECT_FALSE(parseBase62("0z", 3));
    EXPECT_FALSE(parseBase62("0-", 2));
    for (std::int64_t value : {0ll, 1ll, -1ll, 61ll, -62ll, 0x7f7fffffll, -0x7f800000ll}) {
        std::string text;
        appendSigned(text, value);
        // takeSigned moves this view past what it read, which lets two numbers stand together with
        // no gap, as in m+1+2. One number was written here, so nothing may be left.
        std::string_view rest = text;
        EXPECT_EQ(takeSigned(rest), value) << text;
        EXPECT_TRUE(rest.empty()) << text;
    }
    for (float f : {0.f, -0.f, 1.f, -1.f, 375.333344f, 1e-40f, 3.4e38f, -7.5e5f}) {
        auto back = fromOrderedBits(orderedBits(f));
        ASSERT_TRUE(back) << f;
        // Compares the bytes, since == would let -0 pass for 0. The list also has 1e-40f, which is
        // below the normal range of a float.
        EXPECT_EQ(std::memcmp(&*back, &f, sizeof f), 0) << f;
    }
    // The numbers must keep the order of the floats, across zero and among negatives. Plain bit
    // patterns do not: read as unsigned, that of -2 is larger than that of -1.
    EXPECT_LT(orderedBits(-0.f), orderedBits(0.f));
    EXPECT_LT(orderedBits(-2.f), orderedBits(-1.f));
    // Infinity gets a number but no way back, so a step that leads there can be noticed on
    // reading.
    EXPECT_FALSE(fromOrderedBits(orderedBits(INFINITY)));
    struct Case {
        float value;
        const char* text;
    };
    // The shortest text that still reads back to the same float: 0.016666668 is enough for 1/60,
    // where the longer 0.0166666675 gives the same value. The sign of -0 is kept.
    const Case decimals[] = {{1.f / 60.f, "0.016666668"},
                             {375.5f, "375.5"},
                             {0.0172f, "0.0172"},
                             {100.f, "100"},
                             {-0.f, "-0"},
                             {1e-7f, "1e-07"}};
    for (const Case& c : decimals)
        EXPECT_EQ(shortestDecimal(c.value), c.text);
}

}  // namespace
}  // namespace runner
