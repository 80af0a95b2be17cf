#include "engine/core/World.h"
#include "engine/gui/ScreenText.h"
#include "engine/gui/ScreenTexture.h"

#include <gtest/gtest.h>

using namespace rm;

TEST(ScreenTextureTest, HitTestIsInclusiveAtAllFourEdges) {
    World world;
    auto* t = world.createObject("Fire").addComponent<ScreenTexture>();
    t->pixelInset = {1100, 40, 120, 80};  // x 1100..1220, y 40..120, origin bottom left
    struct Case {
        Vec2 p;
        bool hit;
    };
    const Case cases[] = {
        {{1160, 80}, true},      // centre
        {{1100, 40}, true},      // lower-left corner
        {{1220, 120}, true},     // upper-right corner
        {{1100, 120}, true},     // upper-left corner
        {{1220, 80}, true},      // right edge
        {{1099.9f, 80}, false},  // just left of it
        {{1220.1f, 80}, false},  // just right
        {{1160, 39.9f}, false},  // just below
        {{1160, 120.1f}, false}, // just above
    };
    for (const auto& c : cases) EXPECT_EQ(t->hitTest(c.p), c.hit) << c.p.x << ", " << c.p.y;

    // The answer is geometry only: switched off or without a picture, the rectangle still answers;
    // a rectangle without area answers nothing, not even its own corner.
    t->setEnabled(false);
    EXPECT_TRUE(t->hitTest({1160, 80}));
    t->pixelInset = {10, 10, 0, 50};
    EXPECT_FALSE(t->hitTest({10, 10}));
    t->pixelInset = {10, 10, -20, 50};
    EXPECT_FALSE(t->hitTest({0, 20}));
}

TEST(ScreenTextureTest, ScreenTextPlacesItsAnchorByViewportPosition) {
    World world;
    auto* text = world.createObject("Pause").addComponent<ScreenText>();
    text->viewportPosition = {0.5f, 0.5f};
    EXPECT_EQ(text->screenPosition(1280, 720), Vec2(640, 360));
    text->viewportPosition = {0, 1};
    text->pixelOffset = {4, -4};
    EXPECT_EQ(text->screenPosition(1280, 720), Vec2(4, 716));
}
