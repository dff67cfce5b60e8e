// Plist: XML and binary property lists of every type, hostile input refused with the file's
// name, the caps, and the geometry strings of sprite sheets.
#include "engine/storage/Plist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using engine::PlistLimits;
using engine::PlistResult;
using engine::PlistValue;
using namespace std::string_literals;

// Every in-memory test parses under the name "sheet.plist", the prefix the refusal test looks for
// in each error. The length comes from the string's own size, so binary documents with zero bytes
// inside arrive whole.
PlistResult parse(const std::string& bytes, const PlistLimits& limits = {}) {
    return engine::parsePlist(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              "sheet.plist", limits);
}

// The same document in libplist's binary form.
std::string toBinary(const std::string& xml) {
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &node);
    // A failed conversion leaves the node null and comes back as an empty string, so callers see
    // it as a missing "bplist00" header rather than a crash here.
    if (!node) {
        return "";
    }
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    // The bytes are copied first because libplist allocated the buffer and the caller of
    // plist_to_bin has to free it, apart from the node.
    std::string out(bin, length);
    std::free(bin);
    plist_free(node);
    return out;
}

// A binary plist from hand-encoded objects, one-byte references and offsets.
std::string binaryFromObjects(const std::vector<std::string>& objects, std::uint8_t top = 0) {
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    // The offset table starts right after the last object. A single two-byte object sits at offset
    // 8, behind the eight-byte header, which puts the table at 10 and the trailer at 11.
    const std::size_t table = out.size();
    for (std::size_t offset : offsets) {
        out.push_back(static_cast<char>(offset));
    }
    std::string trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    // The count, top object and table position are eight-byte big-endian fields, and only their
    // lowest byte is set. Header and objects together must therefore stay under 256 bytes, or an
    // offset would be cut short and the file broken in a way the test did not intend.
    trailer[15] = static_cast<char>(objects.size());
    trailer[23] = static_cast<char>(top);
    trailer[31] = static_cast<char>(table);
    return out + trailer;
}

// The innermost array is empty, so the depth equals the number of array nodes. A depth of 0 would
// give an empty plist, which the parser refuses.
std::string nestedArrays(int depth) {
    std::string xml = "<plist>";
    for (int i = 0; i < depth; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</array>";
    }
    return xml + "</plist>";
}

// Shared by the reading and the writing tests. A new entry here is compared by sameValue at once,
// but its actual value is checked only if expectEveryType gets a line for it too.
const char* kEveryType = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>cat &amp; h&#233;llo</string>
    <key>count</key><integer>-42</integer>
    <key>big</key><integer>9223372036854775807</integer>
    <key>hex</key><integer>0x10</integer>
    <key>ratio</key><real>0.25</real>
    <key>yes</key><true/>
    <key>no</key><false/>
    <key>bytes</key><data>AAEC/w==</data>
    <key>when</key><date>2001-01-01T00:01:00Z</date>
    <key>list</key><array><integer>1</integer><dict/><array/><string></string></array>
    <!-- a comment between entries -->
    <key>frame</key><string>{{2,4},{30,40}}</string>
</dict>
</plist>
)";

void expectEveryType(const PlistValue& root) {
    // A failed ASSERT leaves only this function, and the calling test goes on. The lookups below
    // dereference find directly, so a key missing from the document would crash the test instead
    // of failing it.
    ASSERT_TRUE(root.isDict());
    EXPECT_EQ(root.find("name")->string(), "cat & h\xc3\xa9llo");
    EXPECT_EQ(root.find("count")->integer(), -42);
    EXPECT_EQ(root.find("big")->integer(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(root.find("hex")->integer(), 16);
    EXPECT_EQ(root.find("ratio")->type(), PlistValue::Type::Real);
    EXPECT_DOUBLE_EQ(root.find("ratio")->real(), 0.25);
    EXPECT_TRUE(root.find("yes")->boolean());
    EXPECT_EQ(root.find("no")->type(), PlistValue::Type::Bool);
    EXPECT_FALSE(root.find("no")->boolean());
    EXPECT_EQ(root.find("bytes")->data(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(root.find("when")->type(), PlistValue::Type::Real);
    // Dates come out as a Real counting seconds from 2001-01-01 UTC, so one minute past midnight
    // that day is 60. The tolerance leaves room for rounding in the date conversion.
    EXPECT_NEAR(root.find("when")->real(), 60.0, 1e-3);
    const PlistValue::Array& list = root.find("list")->array();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].integer(), 1);
    EXPECT_TRUE(list[1].isDict());
    EXPECT_TRUE(list[2].isArray());
    EXPECT_EQ(list[3].string(), "");
    EXPECT_EQ(root.find("absent"), nullptr);
    // Looking up a key in a value that is no dictionary, here the integer 1, gives null just as an
    // absent key does.
    EXPECT_EQ(list[0].find("anything"), nullptr);
}

// Compares two trees recursively and exactly. The type check comes first, so each accessor below
// is called on values of its own kind, and an Integer 1 differs from a Real 1.0.
bool sameValue(const PlistValue& a, const PlistValue& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
        case PlistValue::Type::Dict:
            // Equal sizes plus every key of one found in the other mean the same key set, so the
            // order of entries does not matter.
            if (a.dict().size() != b.dict().size()) {
                return false;
            }
            for (const auto& [key, value] : a.dict()) {
                const PlistValue* other = b.find(key);
                if (!other || !sameValue(value, *other)) {
                    return false;
                }
            }
            return true;
        case PlistValue::Type::Array:
            if (a.array().size() != b.array().size()) {
                return false;
            }
            for (std::size_t i = 0; i < a.array().size(); ++i) {
                if (!sameValue(a.array()[i], b.array()[i])) {
                    return false;
                }
            }
            return true;
        case PlistValue::Type::String:
            return a.string() == b.string();
        case PlistValue::Type::Integer:
            return a.integer() == b.integer();
        case PlistValue::Type::Real:
            // Exact equality is intended: a real must survive writing and reading bit for bit in
            // value. A NaN would never equal itself, so documents compared here must hold none.
            return a.real() == b.real();
        case PlistValue::Type::Bool:
            return a.boolean() == b.boolean();
        case PlistValue::Type::Data:
            return a.data() == b.data();
        case PlistValue::Type::Null:
            return true;
    }
    return false;
}

TEST(PlistTest, ReadsEveryTypeFromXmlAndBinary) {
    const PlistResult xml = parse(kEveryType);
    ASSERT_TRUE(xml) << xml.error;
    expectEveryType(*xml.value);

    const std::string binary = toBinary(kEveryType);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It also stops the test when the conversion failed and returned nothing.
    ASSERT_EQ(binary.rfind("bplist00", 0), 0u);
    const PlistResult bin = parse(binary);
    ASSERT_TRUE(bin) << bin.error;
    expectEveryType(*bin.value);
    // Covers what expectEveryType does not look at, such as the "frame" entry.
    EXPECT_TRUE(sameValue(*xml.value, *bin.value));
}

TEST(PlistTest, WrittenXmlReadsBackTheSame) {
    const PlistResult original = parse(kEveryType);
    ASSERT_TRUE(original);
    PlistValue value = *original.value;
    // The smallest 64-bit integer has no positive counterpart, so a reader that parsed the digits
    // first and negated afterwards would overflow on it.
    value.dict()["negative"] = PlistValue::makeInteger(std::numeric_limits<std::int64_t>::min());
    // So small a value is lost if the writer uses a fixed number of decimals; it needs an exponent
    // or its full digits to read back equal.
    value.dict()["tiny"] = PlistValue::makeReal(1e-300);

    const std::string xml = engine::toXmlPlist(value);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    const PlistResult again = parse(xml);
    ASSERT_TRUE(again) << again.error;
    EXPECT_TRUE(sameValue(value, *again.value));
}

TEST(PlistTest, MalformedInputIsRefusedWithTheFileName) {
    const std::string valid = toBinary("<plist><array><integer>1</integer></array></plist>");
    std::string badOffset = valid;
    // The trailer's last byte is the low byte of the table's position. Setting it to 240 points
    // well beyond this file, which holds just two small objects.
    badOffset[badOffset.size() - 1] = static_cast<char>(0xF0);  // offset table past the end
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"plain text", "hello"},
        {"unterminated", "<plist><dict><key>a</key><string>b</string>"},
        {"mismatched tags", "<plist><array></dict></plist>"},
        {"unknown element", "<plist><thing/></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"two roots", "<plist><true/></plist><plist><true/></plist>"},
        {"empty plist", "<plist></plist>"},
        {"octal-looking integer", "<plist><integer>010</integer></plist>"},
        {"integer past 64 bits", "<plist><integer>9223372036854775808</integer></plist>"},
        {"integer that is text", "<plist><integer>twelve</integer></plist>"},
        {"real that is text", "<plist><real>1.5cm</real></plist>"},
        {"element inside a string", "<plist><string>a<true/></string></plist>"},
        {"entity declarations",
         "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>"},
        {"bad entity", "<plist><string>&#0;</string></plist>"},
        {"binary header only", "bplist00"},
        {"truncated binary", valid.substr(0, valid.size() - 5)},
        {"binary offset table out of range", badOffset},
        {"binary cycle", binaryFromObjects({"\xA1\x00"s})},
        {"binary reference out of range", binaryFromObjects({"\xA1\x05"})},
        {"binary dict key not a string", binaryFromObjects({"\xD1\x01\x01", "\x10\x01"})},
        {"binary unknown marker", binaryFromObjects({"\x70"})},
        // libplist aborts on these as dict keys.
        {"binary key with a lone surrogate",
         binaryFromObjects({"\xD1\x01\x02", "\x61\xD8\x01", "\x09"})},
        {"binary key with a NUL", binaryFromObjects({"\xD1\x01\x02", "\x53\x61\x00\x62"s, "\x09"})},
        {"binary string longer than the file", binaryFromObjects({"\x5F\x13\x7F\xFF\xFF\xFF"})},
    };
    // Each case must fail with the file's name in front and some reason after it; the last check
    // rejects a message that is the bare prefix. The "s" suffix on some byte strings keeps their
    // embedded zero bytes, where a plain literal would end at the first one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlistResult result = parse(c.bytes);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error.rfind("sheet.plist: ", 0), 0u) << result.error;
        EXPECT_GT(result.error.size(), std::string("sheet.plist: ").size());
    }
}

TEST(PlistTest, CapsOnDepthNodesAndSize) {
    EXPECT_TRUE(parse(nestedArrays(32)));
    // One level past the default cap. Looking for "deeper" in the message shows that depth was the
    // reason, not some other fault in the document.
    const PlistResult deep = parse(nestedArrays(33));
    EXPECT_FALSE(deep);
    EXPECT_NE(deep.error.find("deeper"), std::string::npos) << deep.error;
    // Far too deep for a recursive parser's stack: refused before libplist sees it.
    EXPECT_FALSE(parse(nestedArrays(200000)));

    // Binary: a chain past the depth cap, and shared objects that would expand to 2^31 nodes.
    std::vector<std::string> chain;
    std::vector<std::string> doubling;
    // Object i - 1 is an array whose one reference is object i, so 39 arrays nest down to the
    // integer at index 39, beyond the 32 levels allowed.
    for (int i = 1; i < 40; ++i) {
        chain.push_back(std::string("\xA1") + static_cast<char>(i));
    }
    chain.push_back("\x10\x01");
    // Each array names the next object twice, so every level doubles the count: 1 + 2 + 4 and so
    // on up to 2^30 leaves. With only 30 nested arrays the depth cap is not reached, and the node
    // cap has to refuse it.
    for (int i = 1; i < 31; ++i) {
        doubling.push_back(std::string("\xA2") + static_cast<char>(i) + static_cast<char>(i));
    }
    doubling.push_back("\x10\x01");
    EXPECT_FALSE(parse(binaryFromObjects(chain)));
    const PlistResult bomb = parse(binaryFromObjects(doubling));
    EXPECT_FALSE(bomb);
    EXPECT_NE(bomb.error.find("more than"), std::string::npos) << bomb.error;
    // The last four objects are three arrays and the integer, but their references still hold the
    // old indexes 28 to 30. The loop renumbers them to 1, 2 and 3 to suit the shorter list.
    std::vector<std::string> smallDoubling(doubling.end() - 4, doubling.end());
    for (std::size_t i = 0; i + 1 < smallDoubling.size(); ++i) {
        smallDoubling[i] =
            std::string("\xA2") + static_cast<char>(i + 1) + static_cast<char>(i + 1);
    }
    const PlistResult shared = parse(binaryFromObjects(smallDoubling));
    ASSERT_TRUE(shared) << shared.error;
    // Sharing an object is allowed as long as the expansion stays small, here 1 + 2 + 4 + 8 = 15
    // nodes. Any path of three steps ends at the same integer.
    EXPECT_EQ(shared.value->array()[1].array()[0].array()[1].integer(), 1);

    PlistLimits few;
    // The containing array counts as a node too: with three children it makes exactly 4 and
    // passes, with four it makes 5.
    few.maxNodes = 4;
    EXPECT_TRUE(parse("<plist><array><true/><true/><true/></array></plist>", few));
    EXPECT_FALSE(parse("<plist><array><true/><true/><true/><true/></array></plist>", few));

    PlistLimits small;
    // The document is 72 bytes long, 40 letters and 32 of tags, so the text alone would fit and
    // the whole does not.
    small.maxBytes = 40;
    EXPECT_FALSE(parse("<plist><string>" + std::string(40, 'a') + "</string></plist>", small));
}

TEST(PlistTest, NumbersAndBooleansFromValues) {
    const PlistResult result = parse(
        "<plist><array><real>nan</real><real>-inf</real><real>1.5</real><string> 12.5 "
        "</string><string>abc</string><string>inf</string><true/><integer>3</integer>"
        "<string>YES</string><string>0</string></array></plist>");
    ASSERT_TRUE(result) << result.error;
    const PlistValue::Array& a = result.value->array();
    // Non-finite values yield no number, whether they come from a real or from a string such as
    // "inf". Strings may have white space around the digits, and true counts as 1.
    EXPECT_FALSE(a[0].asNumber());
    EXPECT_FALSE(a[1].asNumber());
    EXPECT_EQ(a[2].asNumber(), 1.5);
    EXPECT_EQ(a[3].asNumber(), 12.5);
    EXPECT_FALSE(a[4].asNumber());
    EXPECT_FALSE(a[5].asNumber());
    EXPECT_EQ(a[6].asNumber(), 1.0);
    EXPECT_EQ(a[7].asNumber(), 3.0);
    EXPECT_FALSE(a[0].asBool());
    EXPECT_EQ(a[6].asBool(), true);
    EXPECT_EQ(a[8].asBool(), true);
    EXPECT_EQ(a[9].asBool(), false);
    EXPECT_FALSE(a[4].asBool());
    EXPECT_FALSE(PlistValue::makeDict().asNumber());
}

TEST(PlistTest, GeometryStrings) {
    using Pair = std::pair<double, double>;
    EXPECT_EQ(engine::parsePlistPair("{1,2}"), Pair(1, 2));
    // Spaces around braces and numbers, a leading plus and an exponent are all accepted; +2e3
    // reads as 2000.
    EXPECT_EQ(engine::parsePlistPair(" { -1.5 , +2e3 } "), Pair(-1.5, 2000));
    EXPECT_EQ(engine::parsePlistRect("{{0,0},{10,20}}"), (std::array<double, 4>{0, 0, 10, 20}));
    // The two inner pairs are flattened in the order written.
    EXPECT_EQ(engine::parsePlistRect("{{2.5, 4}, {30, 40}}"),
              (std::array<double, 4>{2.5, 4, 30, 40}));
    // The whole string has to be one pair of finite decimal numbers. 1e400 is refused because it
    // overflows a double, and 0x10 is refused here although an integer element accepts it.
    for (const char* bad : {"", "{}", "{1,2", "1,2", "{1;2}", "{1,2,3}", "{1,2}x", "{nan,1}",
                            "{inf,1}", "{1e400,0}", "{0x10,1}", "{1 2}", "{,}", "{{1,2},{3,4}}"}) {
        EXPECT_FALSE(engine::parsePlistPair(bad)) << bad;
    }
    // A rectangle needs exactly two complete pairs with a comma between them, so a missing or
    // extra brace, or one bad number, refuses the whole string.
    for (const char* bad : {"", "{1,2}", "{{1,2},{3}}", "{{1,2},{3,4}", "{{1,2},{3,4}}}",
                            "{{1,2};{3,4}}", "{{1,2},{3,nan}}", "{{1,2}{3,4}}"}) {
        EXPECT_FALSE(engine::parsePlistRect(bad)) << bad;
    }
}

TEST(PlistTest, LoadingAMissingFileNamesIt) {
    // The name is relative, so the test relies on no such file being in the working directory. The
    // error must begin with the path exactly as it was passed.
    const PlistResult result = engine::loadPlistFile("no-such-sheet.plist");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error.rfind("no-such-sheet.plist: ", 0), 0u) << result.error;
}

}  // namespace
