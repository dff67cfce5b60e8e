// The suite itself: every test CTest knows is given the environment of the build's test preset,
// so that plain `ctest` in a build folder runs the tests as `ctest --preset` does.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>

#include "support/Process.h"

namespace apptest {
namespace {

using nlohmann::json;

// The list under `key` of an object, or an empty one.
const json& listIn(const json& object, const char* key) {
    static const json none = json::array();
    const auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_array() ? *it : none;
}

// The test preset named after the build folder (build/default, build/asan), else "default".
std::map<std::string, std::string> presetEnvironment() {
    const json presets =
        json::parse(readFile(ZELLIVAN_SOURCE_DIR "/CMakePresets.json"), nullptr, false);
    const std::string folder = std::filesystem::path(ZELLIVAN_BINARY_DIR).filename().string();
    std::map<std::string, std::string> environment;
    for (const std::string& name : {folder, std::string("default")}) {
        for (const json& preset : listIn(presets, "testPresets")) {
            if (preset.value("name", "") != name || !environment.empty() ||
                !preset.contains("environment"))
                continue;
            for (const auto& [variable, value] : preset["environment"].items())
                environment[variable] = value.get<std::string>();
        }
    }
    return environment;
}

TEST(TestSuite, EveryTestIsGivenTheWholeEnvironmentOfItsPreset) {
    const std::map<std::string, std::string> wanted = presetEnvironment();
    ASSERT_FALSE(wanted.empty()) << "no test preset in CMakePresets.json";
    ProcessResult listed =
        runProcess({ZELLIVAN_CTEST, "--show-only=json-v1", "--test-dir", ZELLIVAN_BINARY_DIR});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const json shown = json::parse(listed.out, nullptr, false);
    const json& tests = listIn(shown, "tests");
    ASSERT_GT(tests.size(), 100u);
    int checked = 0;
    for (const json& test : tests) {
        std::set<std::string> given;
        for (const json& property : listIn(test, "properties")) {
            if (property.value("name", "") == "ENVIRONMENT") {
                for (const json& entry : property["value"])
                    given.insert(entry.get<std::string>());
            }
        }
        for (const auto& [variable, value] : wanted) {
            EXPECT_TRUE(given.count(variable + "=" + value))
                << test.value("name", "?") << " is not given " << variable << "=" << value;
        }
        if (::testing::Test::HasFailure())
            return;  // one test's report says it all
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(tests.size()));
}

}  // namespace
}  // namespace apptest
