/*
 * Drives a player's hit points through messages and direct field writes in a simulated world, then
 * reads the outcome from the health bar, the screen overlay, the sounds and the body left behind.
 * The fixture wires one player to a bar and an overlay; tests that need clips or a body add them
 * afterwards. Messages change the hit points at once, while the bar and the overlay are checked
 * after a world step. The camera test at the end builds its own world and has no player.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "game/player/DeadPlayerCamera.h"
#include "game/player/PlayerDamage.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// The world creates these objects and components; the fixture only keeps plain pointers to them
// and deletes none.
class PlayerDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& barObject = world.createObject("HealthBar");
        bar = barObject.addComponent<ScreenTexture>();
        bar->pixelInset = {10, 20, 150, 16};
        auto& overlayObject = world.createObject("Overlay");
        overlay = overlayObject.addComponent<ScreenTexture>();
        world.beginAwakeBatch();  // wire the references before awake, as a scene load does
        player = &world.createObject("Player");
        player->setTag("Player");
        health = player->addComponent<PlayerDamage>();
        health->hitPoints = 200;
        health->healthGUI = Ref<ScreenTexture>(bar);
        health->damage = ObjectRef(overlayObject);
        world.endAwakeBatch();
    }
    // Goes by message name, not by a direct call, so the binding of "PlayerDamage" is tested along
    // with the arithmetic.
    void damage(float amount) { player->sendMessage("PlayerDamage", amount, SendOptions::RequireReceiver); }

    World world;
    SceneObject* player = nullptr;
    PlayerDamage* health = nullptr;
    ScreenTexture* bar = nullptr;
    ScreenTexture* overlay = nullptr;
};

}  // namespace

TEST_F(PlayerDamageTest, TheBarKeepsItsLeftEdgeAndShrinksWithTheHitPoints) {
    // No step has run yet, so the full width must already be known when the awake batch ends.
    EXPECT_EQ(health->healthGUIWidth, 150);
    // Regeneration would add to the 150 left during the step; without it the share is exactly 150
    // / 200 = 0.75, a width of 112.5.
    health->regenerationSpeed = 0;
    damage(50);
    world.step();
    EXPECT_EQ(bar->pixelInset.x, 10);
    EXPECT_FLOAT_EQ(bar->pixelInset.width, 150 * 0.75f);
    player->sendMessage("Medic", 90.0f);  // 240 of 200: the bar is full, not longer
    world.step();
    EXPECT_EQ(bar->pixelInset.width, 150);
}

TEST_F(PlayerDamageTest, TheOverlayShowsAt198HitPointsOrFewer) {
    // Any gain during the step could lift the 198 case over the threshold and turn the overlay
    // off.
    health->regenerationSpeed = 0;
    struct Case {
        float hitPoints;
        bool overlayOn;
    };
    for (Case k : {Case{200, false}, Case{199, false}, Case{198.5f, false}, Case{198, true}, Case{20, true}}) {
        health->hitPoints = k.hitPoints;
        world.step();
        EXPECT_EQ(overlay->enabled(), k.overlayOn) << k.hitPoints;
    }
}

TEST_F(PlayerDamageTest, RegeneratesUpToAFixed200AndNotFromZero) {
    health->maximumHitPoints = 100;
    health->hitPoints = 150;
    world.runSeconds(1.0);
    EXPECT_NEAR(health->hitPoints, 155, 0.1f);  // past its maximum of 100
    // Only 0.01 short, so the next gain may carry it over 200; the range checked below allows for
    // a last gain that is not clipped.
    health->hitPoints = 199.99f;
    world.runSeconds(1.0);
    EXPECT_LT(health->hitPoints, 200.1f);  // one frame past 200 at most, then it stops
    EXPECT_GE(health->hitPoints, 200);
    health->hitPoints = 0;
    world.runSeconds(1.0);
    EXPECT_EQ(health->hitPoints, 0);
}

TEST_F(PlayerDamageTest, MedicIsNotCutButNeedsHitPointsAtMostTheMaximum) {
    health->hitPoints = 190;
    player->sendMessage("Medic", 50.0f);
    EXPECT_EQ(health->hitPoints, 240);
    player->sendMessage("Medic", 50.0f);
    EXPECT_EQ(health->hitPoints, 240);
}

TEST_F(PlayerDamageTest, DeathComesBelowZeroOnlyAndLeavesTheBody) {
    // The template itself does not count as a body in the world: the final count of 1 is the copy
    // made at death.
    auto& body = world.createTemplateObject("Body");
    health->deadReplacement = ObjectRef(body);
    damage(200);
    EXPECT_EQ(health->hitPoints, 0);
    EXPECT_TRUE(health->enabled());
    damage(1);
    EXPECT_FALSE(health->enabled());
    EXPECT_NE(world.find("Body"), nullptr);
    damage(5);  // below 0: ignored, and no second body
    EXPECT_EQ(health->hitPoints, -1);
    std::size_t bodies = 0;
    for (auto* o : world.allObjects()) bodies += o->name() == "Body";
    EXPECT_EQ(bodies, 1u);
}

TEST(DeadPlayerCameraTest, KeepsTheOverlayOn) {
    World world;
    auto& overlayObject = world.createObject("Overlay");
    auto* overlay = overlayObject.addComponent<ScreenTexture>();
    auto* cam = world.createObject("DeadCam").addComponent<DeadPlayerCamera>();
    cam->damage = ObjectRef(overlayObject);
    // Switched off first, so that only the camera's own work in the step can turn it on again.
    overlay->setEnabled(false);
    world.step();
    EXPECT_TRUE(overlay->enabled());
    cam->damage = ObjectRef();  // no overlay: nothing to do, nothing fails
    world.step();
}

TEST_F(PlayerDamageTest, PainSoundBySizeOfTheHitThenQuietForTwoToThreeClipLengths) {
    AudioClip little("Little", 0.5f), big("Big", 0.5f);
    player->addComponent<AudioSource>()->volume = 0.5f;
    health->painLittle = &little;
    health->painBig = &big;
    damage(10);  // 190 left: little
    damage(10);  // within the quiet time: nothing
    auto& audio = world.system<AudioSystem>();
    ASSERT_EQ(audio.startsOf("Little").size(), 1u);
    EXPECT_FLOAT_EQ(audio.startsOf("Little")[0].heardVolume(), 1.0f);
    // Two to three lengths of the 0.5 s clip give 1.0 to 1.5 s.
    EXPECT_GE(health->gotHitTimer, 1.0f);
    EXPECT_LE(health->gotHitTimer, 1.5f);
    // A negative timer ends the quiet time without running the world.
    health->gotHitTimer = -1;
    // Leaves 180 - 101 = 79, well above the low mark of 40, so here the size of the hit alone
    // picks the big clip.
    damage(101);  // a big hit
    health->gotHitTimer = -1;
    health->hitPoints = 45;
    damage(10);  // 35 left, below 0.2 x 200: big
    EXPECT_EQ(audio.startsOf("Big").size(), 2u);
    health->gotHitTimer = -1;
    health->painBig = nullptr;  // one clip missing: no pain sound at all
    damage(1);
    EXPECT_EQ(audio.startsOf("Little").size(), 1u);
}
