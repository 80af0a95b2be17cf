// Every field a behaviour's table of fields names can be set in a scene file, even those the
// component works out for itself (a value set there is replaced when the component starts), so
// a level written from the list of fields loads.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>

using namespace rm;

namespace {

struct Case {
    const char* type;
    const char* fields;  // JSON members
};

void expectLoads(const Case& k) {
    World w;
    std::string scene =
        std::string(R"({"objects": [{"name": "O", "components": [{"type": ")") + k.type + "\", " + k.fields + "}]}]}";
    SceneLoadResult r = loadSceneText(w, scene, "fields.json");
    EXPECT_TRUE(r.ok) << k.type << ": " << r.diagnostics.text();
}

}  // namespace

TEST(SceneFields, EveryListedFieldOfThePlayerEnemiesAndVehicles) {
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
         })
        expectLoads(k);
}

TEST(SceneFields, EveryListedFieldOfTheWorldObjectsMobileShellAndServices) {
    for (Case k : {
             Case{"DoorTrigger", R"("opened": false, "IRuzspiests": false, "waitTime": 1)"},
             Case{"LiftTriggerScript", R"("canUse": false, "IRuzspiests": false)"},
             Case{"LiftScript", R"("platform": null, "player": null)"},
             Case{"GrabObjects", R"("Grab": false, "Throw": false)"},
             Case{"Distance", R"("myTransform": null, "currentDistance": "")"},
             Case{"ScaleToScreenSize", R"("myGUITexture": null, "textureHeight": 0, "textureWidth": 0, "screenHeight": 0,
                                          "screenWidth": 0, "orientationChanged": false)"},
             Case{"MinimapAdjustSize", R"("adjustSize": 0)"},
             Case{"LockCursor", R"("wasLocked": false)"},
             Case{"DefaultCamera", R"("camAvailable": false, "defaultBackground": null)"},
             Case{"GyroCamera", R"("gyroSupported": false, "rotfix": [0, 0, 0])"},
             Case{"GyroRadarCamera", R"("gyroSupported": false)"},
             Case{"UnlockManager", R"("dialogManager": null)"},
         })
        expectLoads(k);
}

// The scoped rifles' run-time fields and the thrown grenade's cached pose are listed with their
// classes' other fields; those the tables call private (the shotgun's magazine count among them)
// stay out of a scene.
TEST(SceneFields, EveryListedRunTimeFieldOfTheScopedRiflesAndTheGrenade) {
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
         })
        expectLoads(k);
    World w;
    EXPECT_FALSE(loadSceneText(w, R"({"objects": [{"name": "O", "components": [{"type": "ShotGunScriptNEW", "bulletsLeft": 3}]}]})",
                               "fields.json")
                     .ok);
}
