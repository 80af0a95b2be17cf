// Every file shipped in content/ loads cleanly, and the first scene runs the same way twice.
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace rm;

TEST(ShippedContent, EveryFileValidates) {
    int files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(RM_CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        ++files;
        SceneLoadResult r = validateContentFile(e.path().string());
        EXPECT_TRUE(r.ok) << r.diagnostics.text();
    }
    EXPECT_GT(files, 0);
}

TEST(ShippedContent, FirstSceneRunsTheSameTwice) {
    auto run = [] {
        LogCapture quiet;
        World w;
        EXPECT_TRUE(loadScene(w, std::string(RM_CONTENT_DIR) + "/scenes/first.json").ok);
        w.runSeconds(2);
        return stateHash(w);
    };
    EXPECT_EQ(run(), run());
}
