// HelpFormatter: --help as a reader wants it, through CLI11's formatter hooks.
//
// "--show-touches, --hide-touches" rather than the parser's "--show-touches,--hide-touches{false}",
// a value's name ("--device WxH", set with option_text) rather than its C++ type and range,
// descriptions wrapped to the width of a terminal, one blank line between groups.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace runner {

class HelpFormatter : public CLI::Formatter {
  public:
    static constexpr std::size_t kWidth = 80;
    static constexpr std::size_t kNameColumn = 28;

    HelpFormatter();

    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option*> options) const override;
    std::string make_option_name(const CLI::Option* option, bool positional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_option_desc(const CLI::Option* option) const override;
};

// The words of text in lines of at most width characters (a longer word stands alone), joined
// by "\n".
std::string wrapWords(const std::string& text, std::size_t width);

}  // namespace runner
