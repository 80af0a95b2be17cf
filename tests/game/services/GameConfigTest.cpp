// GameConfig's ad record is set in a scene as one object, is dumped field by field and loads back,
// and a misspelt record field is named with its position.
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/services/AdWrapper.h"
#include "game/services/GameConfig.h"

#include <gtest/gtest.h>

using namespace rm;

// Follows one record through the whole round: nested JSON to fields, fields to a dump, and the
// dump into a second, fresh world.
TEST(GameConfigTest, TheAdRecordIsReadDumpedAndReadBackAndStartsTheWrapper) {
    World w;
    const char* scene = R"({"objects": [{"name": "GameConfig", "components": [{"type": "GameConfig", "adPeriod": 30,
        "admob": {"androidBanner": " ca-banner ", "androidRewarded": "ca-video", "testMode": true}}]}]})";
    ASSERT_TRUE(loadSceneText(w, scene, "config.json").ok);
    GameConfig* config = GameConfig::instance(w);
    ASSERT_NE(config, nullptr);
    // The record keeps the spaces as written; they are trimmed only in the wrapper's copy, checked
    // below.
    EXPECT_EQ(config->admob.androidBanner, " ca-banner ");
    EXPECT_TRUE(config->admob.testMode);
    // The scene does not set this field, so a partly filled record must leave the defaults of the
    // others alone.
    EXPECT_EQ(config->admob.interstitialTestID, "ca-app-pub-3940256099942544/1033173712");
    // The scene lists no wrapper, so its presence here comes from loading the config.
    ASSERT_NE(AdWrapper::instance(w), nullptr);
    EXPECT_EQ(AdWrapper::instance(w)->units().banner, "ca-banner");

    std::string dump = dumpWorld(w);
    // The dump writes a flat dotted key where the scene had a nested object, so the loader has to
    // accept both forms.
    EXPECT_NE(dump.find("\"admob.androidRewarded\": \"ca-video\""), std::string::npos) << dump;
    World again;
    SceneLoadResult r = loadSceneText(again, dump, "dump.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    EXPECT_EQ(GameConfig::instance(again)->admob.androidRewarded, "ca-video");
    EXPECT_EQ(GameConfig::instance(again)->adPeriod, 30);

    // No step follows: the lookup must stop finding the config as soon as it is destroyed.
    w.destroyNow(config->object());
    EXPECT_EQ(GameConfig::instance(w), nullptr);
}

TEST(GameConfigTest, AMisspeltRecordFieldIsNamed) {
    World w;
    const char* scene = R"({"objects": [{"name": "GameConfig", "components": [{"type": "GameConfig",
        "admob": {"androidBaner": "x"}}]}]})";
    SceneLoadResult r = loadSceneText(w, scene, "config.json");
    EXPECT_FALSE(r.ok);
    // The position depends on the layout of the raw string above: on its second line, 8 spaces and
    // the 10 characters up to the brace put the misspelt key at column 19. Indenting that line
    // differently changes the expected text.
    EXPECT_NE(r.diagnostics.text().find("config.json:2:19: error: object \"GameConfig\", component \"GameConfig\", field \"admob\": "
                                        "unknown record field \"androidBaner\" (did you mean \"androidBanner\"?)"),
              std::string::npos)
        << r.diagnostics.text();
}
