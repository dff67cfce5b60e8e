// Zellivan: the binary-running helpers.
#include "support/Zellivan.h"

#include <cstdint>

namespace apptest {

namespace {

// Runs two built programs without a display or sound device and reads back what they produce:
// trees of JSON nodes and PNG headers. The public runners differ only in the executable and share
// one helper, which puts its path in front of the arguments. The driver defaults go in with
// emplace, which leaves an existing key alone, so a caller's own SDL_VIDEODRIVER or
// SDL_AUDIODRIVER wins.
ProcessResult runHeadlessProgram(const char* exe, const std::vector<std::string>& args,
                                 EnvChanges env) {
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    env.emplace("SDL_VIDEODRIVER", "offscreen");
    env.emplace("SDL_AUDIODRIVER", "dummy");
    return runProcess(argv, env);
}

}  // namespace

ProcessResult runZellivan(const std::vector<std::string>& args, EnvChanges env) {
    return runHeadlessProgram(ZELLIVAN_EXE, args, std::move(env));
}

ProcessResult runDemo(const std::vector<std::string>& args, EnvChanges env) {
    return runHeadlessProgram(ZELLIVAN_DEMO_EXE, args, std::move(env));
}

const nlohmann::json* findNode(const nlohmann::json& node, const std::string& field,
                               const std::string& value) {
    if (!node.is_object())
        return nullptr;
    auto it = node.find(field);
    if (it != node.end() && it->is_string() && *it == value)
        return &node;
    auto children = node.find("children");
    if (children == node.end() || !children->is_array())
        return nullptr;
    for (const nlohmann::json& child : *children) {
        // The result points into the caller's tree, so it is valid only as long as that tree is.
        if (const nlohmann::json* found = findNode(child, field, value))
            return found;
    }
    return nullptr;
}

std::pair<int, int> pngSize(const std::string& path) {
    std::string bytes = readFile(path);
    // 24 bytes reach to the end of the height at offset 20, so be32 stays inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        return static_cast<int>((std::uint32_t(std::uint8_t(bytes[at])) << 24) |
                                (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) |
                                std::uint32_t(std::uint8_t(bytes[at + 3])));
    };
    return {be32(16), be32(20)};
}

}  // namespace apptest
