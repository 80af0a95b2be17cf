// A dead body's material fades to transparent and then stays so.
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/enemies/FadeOutDeadBody.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// The renderer sits on a child and the fade component on the root, so the fade reaches the
// material only through target.
struct Body {
    World world;
    Renderer* renderer = nullptr;
    FadeOutDeadBody* fade = nullptr;
    explicit Body(float alpha) {
        auto& root = world.createObject("ZombieDead");
        auto& mesh = world.createObject("Body", &root);
        renderer = mesh.addComponent<Renderer>();
        renderer->material.color = {0.4f, 0.3f, 0.2f, alpha};
        fade = root.addComponent<FadeOutDeadBody>();
        fade->target = ObjectRef(mesh);
    }
};

}  // namespace

TEST(FadeOutDeadBody, FadesLinearlyOverItsDurationKeepingTheColour) {
    Body b(1.0f);
    b.world.runSeconds(1.5);
    // Alpha falls by 1/180 a frame, 1/60 s out of a 3 s fade. After 90 frames it is near 0.5, and
    // the tolerance of one such step forgives a frame more or less.
    EXPECT_NEAR(b.renderer->material.color.a, 0.5f, 1.0f / 180 + 1e-4f);
    // The extra frame lets the fade end even if rounding leaves alpha just above zero after 180
    // steps.
    b.world.runSeconds(1.5 + 1.0 / 60);
    EXPECT_LE(b.renderer->material.color.a, 0.0f);
    EXPECT_GT(b.renderer->material.color.a, -1.0f / 180 - 1e-4f);  // stops at the first alpha <= 0
    float stopped = b.renderer->material.color.a;
    b.world.runSeconds(1.0);
    EXPECT_FLOAT_EQ(b.renderer->material.color.a, stopped);
    EXPECT_FLOAT_EQ(b.renderer->material.color.r, 0.4f);
    EXPECT_FLOAT_EQ(b.renderer->material.color.b, 0.2f);
}

TEST(FadeOutDeadBody, TransparentTargetStaysUnchanged) {
    Body b(0.0f);
    b.world.runSeconds(1.0);
    // The comparison is exact because, with alpha already at zero, not even one step may be taken.
    EXPECT_EQ(b.renderer->material.color, (Color{0.4f, 0.3f, 0.2f, 0.0f}));
}

TEST(FadeOutDeadBody, MissingTargetOrRendererDoesNothing) {
    Body b(1.0f);
    b.fade->target = ObjectRef(b.fade->object());  // an object without a renderer
    b.world.runSeconds(0.5);
    b.fade->target = ObjectRef();
    b.world.runSeconds(0.5);
    EXPECT_FLOAT_EQ(b.renderer->material.color.a, 1.0f);
}
