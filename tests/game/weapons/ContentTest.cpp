// The shipped firearm templates and assets load without errors.
#include "engine/content/SceneLoader.h"

#include <gtest/gtest.h>

TEST(WeaponsContent, TemplatesAndAssetsValidate) {
    for (const char* f : {"/templates/weapons.json", "/templates/weapons-assets.json", "/templates/enemies-damage.json",
                          "/templates/enemies-damage-assets.json"}) {
        // Each file is checked even after another has failed, and the message carries the file's
        // path and diagnostics so that the culprit is named.
        auto r = rm::validateContentFile(std::string(RM_CONTENT_DIR) + f);
        EXPECT_TRUE(r.ok) << f << "\n" << r.diagnostics.text();
    }
}
