// Every field a behaviour's table of fields names can be set in a scene file, even those the
// component works out for itself (a value set there is replaced when the component starts), so
// a level written from the list of fields loads.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>

using namespace rm;

namespace {

// The errors of a scene of one object with one component of `type` and those JSON members; empty
// when it loads.
std::string loadProblems(const char* type, const char* fields) {
    World w;
    std::string scene =
        std::string(R"({"objects": [{"name": "O", "components": [{"type": ")") + type + "\", " + fields + "}]}]}";
    SceneLoadResult r = loadSceneText(w, scene, "fields.json");
    return r.ok ? std::string() : r.diagnostics.text();
}

}  // namespace

TEST(SceneFields, EveryListedFieldOfThePlayerEnemiesAndVehicles) {
    struct Case {
        const char* type;
        const char* fields;  // JSON members
    };
    for (Case k : {
             Case{"FPSCcameraScript", R"("showGui": false)"},
             Case{"BeastAI", R"("scoreManager": null)"},
             Case{"CarController", R"("drivetrain": null)"},
             Case{"SoundController", R"("emit": false, "engineSource": null, "skidSource": null, "car": null, "drivetrain": null)"},
             Case{"TractionHelper", R"("oldGrip": 1, "angle": 0, "angularVelo": 0)"},
             Case{"CarCamera", R"("myTransform": null, "x": 0, "y": 0, "distmod": 0)"},
             Case{"VehicleCamera", R"("myTransform": null, "x": 0, "y": 0, "distmod": 0)"},
             Case{"HelicopterController", R"("alpha": 0, "grounded": false)"},
             Case{"HelicopterHealth", R"("callFunction": false)"},
         }) {
        EXPECT_EQ(loadProblems(k.type, k.fields), "") << k.type;
    }
}

// The scoped rifles' run-time fields and the thrown grenade's cached pose are listed with their
// classes' other fields; only those the tables call private (the shotgun's, the knife's swing flag,
// the sway's rest position) stay out of a scene.
TEST(SceneFields, EveryListedRunTimeFieldOfTheScopedRiflesAndTheGrenade) {
    struct Case {
        const char* type;
        const char* fields;  // JSON members
    };
    for (Case k : {
             Case{"SniperScript",
                  R"("bulletsLeft": 5, "baseInaccuracy": 0, "maximumInaccuracy": 0, "triggerTime": 0.05, "aiming": false,
                     "curVect": [0, 0, 0], "scopeTime": 0, "inScope": false, "m_LastFrameShot": -1, "nextFireTime": 0,
                     "reloading": false, "draw": false, "weaponCamera": null, "mainCamera": null, "player": null,
                     "selected": false, "isFiring": false, "playing": false, "aimingc": false)"},
             Case{"SniperRifleScript",
                  R"("triggerTime": 0.02, "kickback": 0, "nextFireTime": 0, "aiming": false, "inScope": false,
                     "scopeTime": 0, "curVect": [0, 0, 0], "reload": true, "reloading": false, "draw": false,
                     "holding": false, "weaponCamera": null, "mainCamera": null)"},
             Case{"Grenade", R"("thisTransform": null)"},
         }) {
        EXPECT_EQ(loadProblems(k.type, k.fields), "") << k.type;
    }
    EXPECT_NE(loadProblems("ShotGunScriptNEW", R"("bulletsLeft": 3)"), "") << "the shotgun's magazine count is private";
}
