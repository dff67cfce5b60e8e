// Recordings: the writer's lines read back to the same frames, and hostile files refused.
#include "Recording.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Process.h"

namespace runner {
namespace {

using InputKind = InputEvent::Kind;

// A round trip through a real file. The floats are compared with EXPECT_EQ and no tolerance, so
// the text must carry enough digits to give back the same float.
TEST(Recording, WriterAndReaderAgreeToTheLastBit) {
    std::string dir = apptest::makeTempDir("recording");
    std::string path = dir + "/r.txt";
    RecordingWriter writer;
    std::string whyNot;
    // Settings bytes of every value, over more than one data line.
    StartState start{std::string(), "0123456789abcdef"};
    // 7 shares no factor with 256, so the first 256 steps already give every byte value, zero and
    // line breaks among them. Settings written raw would break the line format.
    for (int i = 0; i < 3000; ++i)
        start.settings->push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(writer.open(path, engine::Size(640, 960), start, whyNot)) << whyNot;
    // Values with no short decimal form, which would come back changed if they were written with
    // too few digits.
    const float oddDelta = 0.0166713f;
    const engine::Point oddPoint(123.456789f, 0.1f);
    writer.writeFrame({}, 1.f / 60.f);
    writer.writeFrame({{InputKind::Down, 0, oddPoint}, {InputKind::Down, 2, {5, 6}}}, oddDelta);
    // Only touch 0 is lifted. Touch 2 stays down on purpose, for the next frame's Background to
    // deal with.
    writer.writeFrame({{InputKind::Move, 0, {7, 8}}, {InputKind::Up, 0, {7, 8}}}, 0.02f);
    writer.writeFrame({{InputKind::Background, 0, {}}, {InputKind::Foreground, 0, {}}}, 0.5f);
    // The number is the count of frames written so far. No check came before, so both nodes are
    // written in full.
    writer.writeCheck(4, {{"Scene[0]/a[0]", {1, 2, 3}}, {"Scene[0]/b[0]", {4, 5, 6}}});
    writer.writeFrame({{InputKind::Key, 0, {}, 'M'}, {InputKind::Key, 0, {}, 'S'}}, 0.01f);
    // Only what changed since the last check is written.
    writer.writeCheck(5, {{"Scene[0]/a[0]", {1, 2, 3}}, {"Scene[0]/c[0]", {7, 8, 0xffffffff}}});
    // Closing comes before the file is read back, since lines still in a buffer would be missing
    // from it.
    ASSERT_TRUE(writer.close());

    // The parser takes the text and not the path; the path is only needed to format an error.
    RecordingParseResult r = parseRecording(apptest::readFile(path));
    ASSERT_FALSE(r.error) << r.error->format(path);
    EXPECT_EQ(r.recording.device, engine::Size(640, 960));
    const auto& f = r.recording.frames;
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].delta, 1.f / 60.f);
    EXPECT_TRUE(f[0].input.empty());
    EXPECT_EQ(f[1].delta, oddDelta);
    ASSERT_EQ(f[1].input.size(), 2u);
    EXPECT_EQ(f[1].input[0].point, oddPoint);
    EXPECT_EQ(f[1].input[1].touchId, 2);
    EXPECT_EQ(f[2].input[1].kind, InputKind::Up);
    // Touch 2 was still down when the app left the screen: the background cancelled it.
    EXPECT_EQ(f[3].input[0].kind, InputKind::Background);
    EXPECT_EQ(f[3].input[1].kind, InputKind::Foreground);
    ASSERT_EQ(f[4].input.size(), 2u);
    EXPECT_EQ(f[4].input[0].kind, InputKind::Key);
    EXPECT_EQ(f[4].input[0].key, 'M');
    EXPECT_EQ(f[4].input[1].key, 'S');
    ASSERT_TRUE(r.recording.start);
    EXPECT_EQ(*r.recording.start, start);
    const auto& checks = r.recording.checks;
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].frame, 4u);
    EXPECT_EQ(checks[0].changed.size(), 2u);
    EXPECT_EQ(checks[1].frame, 5u);
    // Compared with the first check, a[0] has the same digest and is left out, c[0] is new and is
    // the one change, and b[0] is no longer there, so it is listed as gone.
    ASSERT_EQ(checks[1].changed.size(), 1u);
    EXPECT_EQ(checks[1].changed[0].first, "Scene[0]/c[0]");
    EXPECT_EQ(checks[1].changed[0].second, (NodeDigest{7, 8, 0xffffffff}));
    EXPECT_EQ(checks[1].gone, std::vector<std::string>{"Scene[0]/b[0]"});
    // Reached only if no ASSERT failed: those return early and leave the folder to look at.
    std::filesystem::remove_all(dir);
}

TEST(Recording, BadFilesNameTheLine) {
    const std::string header = "zellivan-recording 1\ndevice 750 1334\n";
    const std::string v2 = "zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\n";
    const std::string v2none = v2 + "settings none\n";
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"", 1},
        {"hello\n", 1},
        {"zellivan-recording 3\ndevice 1 1\n", 1},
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
    };
    for (const Case& c : cases) {
        RecordingParseResult r = parseRecording(c.text);
        // An ASSERT, because the next line reads through the error and there must be one.
        ASSERT_TRUE(r.error) << c.text;
        EXPECT_EQ(r.error->line, c.line) << c.text << " -> " << r.error->reason;
        // This holds also where good frames came before the bad line, so a caller never gets the
        // first part of a damaged recording.
        EXPECT_TRUE(r.recording.frames.empty());
    }
}

TEST(Recording, AShortLineCannotBuildAHugePath) {
    // Each line repeats the long path above it: 40 bytes read, 4000 built.
    const std::string digests = " 00000000 00000000 00000000\n";
    std::string text =
        "zellivan-recording 2\ndevice 100 100\nassets 0123456789abcdef\n"
        "settings none\nframe 0.1\ncheck 1\nnode 0 " +
        std::string(4000, 'a') + digests;
    // The division rounds down, so one line more takes the built paths past the limit, whatever
    // its value: lines * 4000 is greater than kMaxRecordedPathBytes.
    const std::size_t lines = kMaxRecordedPathBytes / 4000 + 1;
    // Each line keeps 3999 characters and adds one, from b to u in turn, so each path is 4000 long
    // and differs from the one before it.
    for (std::size_t i = 0; i < lines; ++i)
        text += "node 3999 " + std::string(1, static_cast<char>('b' + i % 20)) + digests;
    // The text itself stays under a fiftieth of the limit, so it is the paths built that are
    // counted and not the bytes read.
    ASSERT_LT(text.size(), kMaxRecordedPathBytes / 50);
    RecordingParseResult r = parseRecording(text);
    ASSERT_TRUE(r.error);
    // The reason is compared in full, as a refusal for some other fault in the text would prove
    // nothing about the limit.
    EXPECT_EQ(r.error->reason, "too many node paths");
}

TEST(Recording, InputAfterTheLastFrameIsDropped) {
    RecordingParseResult r =
        parseRecording("zellivan-recording 1\ndevice 100 100\nframe 0.01\ndown 1 1 0\n");
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.recording.frames.size(), 1u);
    EXPECT_TRUE(r.recording.frames[0].input.empty());
}

}  // namespace
}  // namespace runner
