// Every shipped scene, template file and manifest passes `ravenmoor validate`.
#include "scenarios/Ravenmoor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Gathers the regular .json files under the content folder, sorts their paths and passes them to a
// single validate command, which must exit with 0. A second run on one broken fixture must exit
// with 65 and name the file and DemoPilot, so a validator that accepts anything would fail here.
std::vector<std::string> shippedFiles() {
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(RM_CONTENT_DIR))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedContent, Validates) {
    std::vector<std::string> files = shippedFiles();
    // With an empty list the command below would have no file to judge, so the test stops here.
    ASSERT_FALSE(files.empty());
    auto has = [&](const std::string& tail) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.ends_with(tail); });
    };
    EXPECT_TRUE(has("scenes/arena.json"));
    EXPECT_TRUE(has("scenes/arena-demo.json"));
    std::vector<std::string> args{"validate"};
    args.insert(args.end(), files.begin(), files.end());
    scenario::Run run = scenario::ravenmoor(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// The check above means something only if the validator refuses a broken level.
TEST(ShippedContent, ValidatorRefusesABrokenArena) {
    std::string bad = std::string(RM_FIXTURE_DIR) + "/scenarios/broken-arena.json";
    scenario::Run run = scenario::ravenmoor({"validate", bad});
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_NE(run.err.find("broken-arena.json:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("DemoPilot"), std::string::npos) << run.err;
}

}  // namespace
