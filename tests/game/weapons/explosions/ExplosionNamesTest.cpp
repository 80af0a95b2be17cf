// Two explosion classes differ only in the case of their names; neither may be taken for the other.
#include "engine/core/ClassInfo.h"
#include "game/weapons/explosions/ExplosionAdvanced.h"
#include "game/weapons/explosions/ExplosionDirect.h"
#include "game/weapons/explosions/ExplosionScript.h"

#include <gtest/gtest.h>

using namespace rm;

// Lookup has to respect case, since "Explosion-Advanced" and "explosion-advanced" name two
// separate classes.
TEST(ExplosionNames, EachNameIsItsOwnClassAndSlipsAreHintedByCase) {
    const auto& reg = ClassRegistry::instance();
    EXPECT_EQ(reg.find("Explosion-Advanced"), &ExplosionAdvanced::staticClass());
    EXPECT_EQ(reg.find("explosion-advanced"), &ExplosionDirect::staticClass());
    EXPECT_EQ(reg.find("ExplosionScript"), &ExplosionScript::staticClass());
    EXPECT_NE(ExplosionAdvanced::staticClass().cppName, ExplosionDirect::staticClass().cppName);

    // Each typed name is one letter away from its hint and three away from the other spelling:
    // "explosion-advanceD" differs from "Explosion-Advanced" in E, A and the last d. A comparison
    // that ignored case could not tell the two apart.
    struct Case {
        const char* typed;
        const char* hint;
    } cases[] = {
        {"explosion-advanceD", "explosion-advanced"},
        {"Explosion-AdvanceD", "Explosion-Advanced"},
        {"explosion-advansed", "explosion-advanced"},
        {"Explosion-Advansed", "Explosion-Advanced"},
    };
    for (const auto& c : cases) EXPECT_EQ(reg.nearest(c.typed), c.hint) << c.typed;
}
