// Every field a behaviour's table of fields names can be set in a scene file, even those the
// component works out for itself (a value set there is replaced when the component starts), so
// a level written from the list of fields loads.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>

using namespace rm;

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
        World w;
        std::string scene =
            std::string(R"({"objects": [{"name": "O", "components": [{"type": ")") + k.type + "\", " + k.fields + "}]}]}";
        SceneLoadResult r = loadSceneText(w, scene, "fields.json");
        EXPECT_TRUE(r.ok) << k.type << ": " << r.diagnostics.text();
    }
}
