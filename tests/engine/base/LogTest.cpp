// Log: text from files made safe to quote in a message.
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogTest, PrintableTextEscapesWhatWouldDriveTheTerminalAndKeepsLetters) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"wait 1.5 # fine", "wait 1.5 # fine"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},  // retitles the terminal
        {"\x1b[2J", "\\x1b[2J"},                     // clears it
        {"a\tb\r\n", "a\\x09b\\x0d\\x0a"},
        {"\x7f", "\\x7f"},
        {std::string("\xc2\x9b") + "2J", "\\xc2\\x9b2J"},  // CSI as a UTF-8 C1 control
        {std::string("\x9b") + "2J", "\\x9b2J"},           // and as a raw byte
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x90\x88", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x90\x88"},
        {"\xc3", "\\xc3"},                    // a sequence cut short
        {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"\\x1b", "\\x1b"},  // already escaped text is left as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::printableText(c.text), c.shown);
    }
}

}  // namespace
