// HelpFormatter: names, values and wrapped descriptions of --help.
#include "HelpFormatter.h"

#include "TextLines.h"

namespace runner {

HelpFormatter::HelpFormatter() {
    column_width(kNameColumn);
}

// A blank line between the usage and the first group; CLI11 puts one between groups.
std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    return CLI::Formatter::make_usage(app, std::move(name)) + "\n";
}

std::string HelpFormatter::make_group(std::string group, bool positional,
                                      std::vector<const CLI::Option*> options) const {
    std::string text = group + ":\n";
    for (const CLI::Option* option : options)
        text += make_option(option, positional);
    return text;
}

std::string HelpFormatter::make_option_name(const CLI::Option* option, bool positional) const {
    // Positional arguments are typed without dashes, so they keep the library's own form.
    if (positional)
        return CLI::Formatter::make_option_name(option, positional);
    // Short names come first, then long ones, with a comma before each name but the first: "h" and
    // "help" become "-h, --help", and a lone "help" becomes "--help".
    std::string names;
    for (const std::string& name : option->get_snames())
        names += (names.empty() ? "-" : ", -") + name;
    for (const std::string& name : option->get_lnames())
        names += (names.empty() ? "--" : ", --") + name;
    return names;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    // Only the text set on the option itself is shown after its names; without one nothing is
    // added, not even the space.
    const std::string& value = option->get_option_text();
    return value.empty() ? std::string() : " " + value;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
    // Descriptions get the width left beside the name column, the same kNameColumn the constructor
    // sets, so the two must change together.
    return wrapWords(option->get_description(), kWidth - kNameColumn);
}

std::string wrapWords(const std::string& text, std::size_t width) {
    std::string wrapped;
    std::size_t lineLength = 0;
    for (std::string_view word : splitWords(text)) {
        // The 1 is the space that would join the word to the line. At width 10, "one two three"
        // fills 7 with "one two"; "three" would make 13, so it starts a new line. A word longer
        // than the width is not split: it stands whole on its own line and overruns it.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            wrapped += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    return wrapped;
}

}  // namespace runner
