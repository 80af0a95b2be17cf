// Every file shipped in content/ loads cleanly, every scene's dump loads back, and the first scene
// runs the same way twice.
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/SceneTable.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace rm;

TEST(ShippedContent, EveryFileValidates) {
    int files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(RM_CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        ++files;
        SceneLoadResult r = validateContentFile(e.path().string());
        // A sound or picture that a manifest names but nobody made yet: scripts/make-assets.sh makes it.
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

// Read-outs of the last physics step (a capsule's grounded flag) come back only with the next step,
// so the reloaded world is compared by its objects and where they are.
TEST(ShippedContent, EverySceneDumpedMidGameLoadsBack) {
    const std::string dir = std::string(RM_CONTENT_DIR) + "/scenes/";
    int scenes = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        ++scenes;
        SCOPED_TRACE(e.path().filename().string());
        LogCapture quiet;
        World w;
        ASSERT_TRUE(loadScene(w, e.path().string()).ok);
        w.runSeconds(3);
        DumpOptions o;
        o.relativeTo = dir;
        std::string first = dumpWorld(w, o);
        World again;
        SceneLoadResult r = loadSceneText(again, first, dir + "dump.json");
        ASSERT_TRUE(r.ok) << r.diagnostics.text();
        // Rotations are dumped to a thousandth of a degree: far children may move by a hair.
        auto before = w.allObjects(), after = again.allObjects();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i]->path(), before[i]->path());
            EXPECT_LT(glm::length(after[i]->position() - before[i]->position()), 1e-3f) << before[i]->path();
        }
    }
    EXPECT_GT(scenes, 0);
}

// The game starts on the main menu, and every shipped scene can be loaded by name.
TEST(ShippedContent, TheSceneTableStartsOnTheMenuAndListsEveryScene) {
    const std::string dir = std::string(RM_CONTENT_DIR) + "/scenes";
    std::vector<std::string> names;
    Diagnostics d;
    bool unreadable = false;
    ASSERT_TRUE(readSceneTable(dir, names, d, unreadable)) << d.text();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "mainmenu");
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".json")
            EXPECT_NE(std::find(names.begin(), names.end(), e.path().stem().string()), names.end())
                << e.path() << ": list the scene in content/scenes/scene-table.txt";
}
