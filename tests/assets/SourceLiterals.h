// The string literals of a C++ source, for the checks that compare what the game's sources name
// or show with the shipped assets.
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace assettest {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each literal's text as written between its quotes (escapes left as they are).
inline std::vector<std::string> stringLiterals(const std::string& source) {
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal);
         it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1].str());
    }
    return out;
}

// A literal's characters as the program has them: "\n" is a line break, "\"" a quote.
inline std::string unescaped(const std::string& written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\' || i + 1 == written.size()) {
            text.push_back(written[i]);
            continue;
        }
        // \n, \t, \r and \0 stand for their characters; any other escaped one for itself.
        static constexpr std::string_view kEscapes("ntr0"), kMeant("\n\t\r\0", 4);
        const char next = written[++i];
        const std::size_t known = kEscapes.find(next);
        text.push_back(known == std::string_view::npos ? next : kMeant[known]);
    }
    return text;
}

}  // namespace assettest
