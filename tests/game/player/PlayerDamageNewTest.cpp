/*
 * Checks the player's health from hit to death: shield, healing, overlay, sounds, display, score
 * and the restart of the level. Damage and healing arrive as messages sent by name to the player
 * object, and their results are read from the component's public fields or from the audio,
 * interface and device systems. The fixture sets the hit points before the first frame, because
 * start derives the maximum from them. Effects that last are followed by running the world for a
 * number of seconds.
 */
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/MeshRenderer.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "game/enemies/ScoreManager.h"
#include "game/player/PlayerDamageNew.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// A behaviour of the game that the death must switch off.
class Gait : public Component {
    RM_COMPONENT_CLASS(Gait)
};

class PlayerDamageNewTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = &world.createObject("Player");
        player->setTag("Player");
        health = player->addComponent<PlayerDamageNew>();
        health->hitPoints = 100;
        world.step();  // start: the maximum becomes 100
    }
    // A receiver is required, so a handler that is no longer found does not pass unnoticed as a
    // hit without effect.
    void damage(float amount) { player->sendMessage("PlayerDamage", amount, SendOptions::RequireReceiver); }

    World world;  // 1/60 s frames
    SceneObject* player = nullptr;
    PlayerDamageNew* health = nullptr;
};

}  // namespace

RM_DESCRIBE(Gait, "Gait") {}

// The fraction is dropped, not rounded: 87.9 gives a maximum of 87. Start also clears an overlay
// opacity left at 0.5, and the first player's maximum stays as it was.
TEST_F(PlayerDamageNewTest, StartTakesTheMaximumFromTheStartingHitPoints) {
    auto& o = world.createObject("Other");
    auto* h = o.addComponent<PlayerDamageNew>();
    h->hitPoints = 87.9f;
    h->alpha = 0.5f;
    world.step();
    EXPECT_EQ(h->maxHitPoints, 87);
    EXPECT_EQ(h->alpha, 0.0f);
    EXPECT_EQ(health->maxHitPoints, 100);
}

// The skill is taken off each hit: 5 - 5 leaves nothing and starts no overlay, while 12 - 5 = 7
// brings 100 down to 93 and sets the overlay time to 2.
TEST_F(PlayerDamageNewTest, ShieldSkillSwallowsSmallHitsAndReducesBigOnes) {
    health->shieldSkill = 5;
    damage(5);
    EXPECT_EQ(health->hitPoints, 100);
    EXPECT_EQ(health->time, 0);  // no overlay
    damage(12);
    EXPECT_EQ(health->hitPoints, 93);
    EXPECT_EQ(health->time, 2);
}

TEST_F(PlayerDamageNewTest, AtExactlyZeroThePlayerStillTakesDamageAndTheDeathRunsOnce) {
    auto& body = world.createTemplateObject("Body");
    health->deadReplacement = ObjectRef(body);
    damage(100);
    EXPECT_EQ(health->hitPoints, 0);
    EXPECT_TRUE(health->callFunction);
    // The player carries its own tag and the template is not counted, so the one untagged object
    // is the body just created.
    EXPECT_EQ(world.findAllWithTag("Untagged").size(), 1u);  // one body
    damage(10);  // 0 is not below 0: the hit lands, the routine starts again and ends at once
    EXPECT_EQ(health->hitPoints, -10);
    damage(10);  // below 0: ignored
    EXPECT_EQ(health->hitPoints, -10);
    // Starting the routine directly skips the hit point check, and even so no second body may
    // appear.
    health->startRoutine("Die");
    world.step();
    int bodies = 0;
    for (auto* o : world.allObjects()) bodies += o->name() == "Body" ? 1 : 0;
    EXPECT_EQ(bodies, 1);
}

TEST_F(PlayerDamageNewTest, DeathSwitchesOffTheGamesBehavioursOnActiveDescendantsAndHidesTheRadar) {
    auto& holder = world.createObject("WeaponHolder", player);
    auto* gait = player->addComponent<Gait>();
    auto* held = holder.addComponent<Gait>();
    auto& stowed = world.createObject("Stowed", &holder);
    auto* stowedGait = stowed.addComponent<Gait>();
    auto* stowedLook = stowed.addComponent<MeshRenderer>();
    auto* look = holder.addComponent<MeshRenderer>();
    auto* voice = player->addComponent<AudioSource>();
    // Switched off only after its parts were added and before the fatal hit, since the death
    // passes over whatever is inactive at that moment.
    stowed.setActive(false);
    auto& radar = world.createObject("RadarView");
    radar.setTag("Radar");
    health->TimeToRestart = 1;
    damage(150);
    // The health component switches itself off along with the other behaviours of the game.
    EXPECT_FALSE(health->enabled());
    EXPECT_FALSE(gait->enabled());
    EXPECT_FALSE(held->enabled());
    EXPECT_TRUE(stowedGait->enabled());  // inactive when the player died
    EXPECT_FALSE(look->enabled());
    EXPECT_TRUE(stowedLook->enabled());
    EXPECT_TRUE(voice->enabled());  // the engine's parts stay
    EXPECT_FALSE(radar.activeSelf());
    EXPECT_EQ(health->radar.get(), &radar);
    // The routine goes on although its component is off, and ends after TimeToRestart.
    EXPECT_EQ(world.routines().liveCount(), 1u);
    // Slightly longer than the restart time of 1 s, so the routine has finished by then.
    world.runSeconds(1.1);
    EXPECT_EQ(world.routines().liveCount(), 0u);
    EXPECT_TRUE(world.system<Device>().sceneRequests().empty());  // not started from a scene
}

// The two runs enclose the 3 s wait: nothing is requested after 2.9 s, and exactly one load of the
// active scene after 3.1 s.
TEST_F(PlayerDamageNewTest, TimeToRestartAfterDeathTheLevelIsLoadedAgain) {
    auto& device = world.system<Device>();
    device.setActiveScene("zombie-arena");
    health->TimeToRestart = 3;
    damage(100);
    world.runSeconds(2.9);
    EXPECT_TRUE(device.sceneRequests().empty());
    world.runSeconds(0.2);
    ASSERT_EQ(device.sceneRequests().size(), 1u);
    EXPECT_EQ(device.sceneRequests()[0].name, "zombie-arena");
    EXPECT_EQ(device.sceneRequests()[0].kind, Device::SceneRequest::Load);
}

// The sum would be 95 + 50 = 145. No frame runs before the check, so the message itself makes the
// cut and does not leave it to the next frame.
TEST_F(PlayerDamageNewTest, MedicIsCutAtTheMaximum) {
    damage(5);
    player->sendMessage("Medic", 50.0f, SendOptions::DontRequireReceiver);
    EXPECT_EQ(health->hitPoints, 100);
}

// A hit sets the opacity to 2 and it falls by 1 a second, so it passes 1 after a second and 0
// after two. At 1.45 s it is 2 - 1.45 = 0.55. The second hit starts again from 2 instead of adding
// to the rest: 0.9 s later 1.1 is left, and after 2.1 s nothing.
TEST_F(PlayerDamageNewTest, OverlayIsOpaqueForASecondThenFadesAndANewHitRestartsIt) {
    damage(10);
    world.runSeconds(0.5);
    EXPECT_GT(health->alpha, 1.0f);
    world.runSeconds(0.45);
    EXPECT_GE(health->alpha, 1.0f);  // still opaque at 0.95 s
    world.runSeconds(0.5);
    EXPECT_NEAR(health->alpha, 0.55f, 0.02f);  // fading, about half way
    damage(10);
    world.runSeconds(0.9);
    EXPECT_GT(health->alpha, 1.0f);  // opaque again for a whole second
    world.runSeconds(1.2);
    EXPECT_LE(health->alpha, 0.0f);
}

TEST_F(PlayerDamageNewTest, HealthDisplayDrawsCaptionNumberAndOverlayInTheirRectangles) {
    GUISkin skin;
    skin.name = "hud";
    skin.customStyles.emplace_back();
    skin.customStyles[0].name = "value";
    Texture overlay;
    overlay.name = "blood";
    health->mySkin = &skin;
    health->damageTexture = &overlay;
    health->hitPoints = 57.5f;  // shown rounded
    world.system<Gui>().setScreenSize(800, 600);
    world.step();
    const GuiDrawList& list = world.system<Gui>().drawList();
    // The order matters as well as the number: the overlay comes last, so it covers the caption
    // and the number. It is in the list even while fully transparent.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].text, " Health: ");
    // The rows sit 50 above the lower edge, 600 - 50 = 550, and the number starts where the
    // caption's width ends, 40 + 60 = 100.
    EXPECT_EQ(list[0].rect, (Rect{40, 550, 60, 60}));
    EXPECT_EQ(list[0].style, "label");
    EXPECT_EQ(list[0].skin, "hud");
    EXPECT_EQ(list[1].text, "58");
    EXPECT_EQ(list[1].rect, (Rect{100, 550, 60, 60}));
    EXPECT_EQ(list[1].style, "value");
    EXPECT_EQ(list[2].kind, GuiItemKind::Texture);
    EXPECT_EQ(list[2].texture, &overlay);
    EXPECT_EQ(list[2].rect, (Rect{0, 0, 800, 600}));
    EXPECT_EQ(list[2].color.a, 0.0f);  // no hit yet
    damage(10);
    world.step();
    EXPECT_GT(world.system<Gui>().drawList()[2].color.a, 1.9f);  // as it is: opacity above 1 draws opaque
}

// The excess over 100 becomes score in whole points: 145 gives 45, while 100.05 gives 0 because
// the fraction is dropped. The hit points end at exactly 100 in each case.
TEST_F(PlayerDamageNewTest, HealthAboveTheMaximumIsCutAndItsWholePointsScore) {
    auto& smObject = world.createObject("ScoreManager");
    auto* score = smObject.addComponent<ScoreManager>();
    struct Case {
        float before;       // hit points when the frame begins
        int regeneration;   // points a second
        int points;         // added to the score by the frame
    };
    // A pick-up of 50 added straight to 95; regeneration carrying 99.9 to 100.05 (one 1/60 s frame
    // at 9 points a second adds 0.15).
    for (Case k : {Case{145, 0, 45}, Case{99.9f, 9, 0}, Case{100, 0, 0}}) {
        // Score and hit points are set anew for each case, so the points read afterwards come from
        // one frame only.
        score->currentScore = 0;
        health->hitPoints = k.before;
        health->regenerationSkill = k.regeneration;
        world.step();
        EXPECT_EQ(health->hitPoints, 100) << k.before;
        EXPECT_EQ(score->currentScore, k.points) << k.before;
    }
}

// The cut must not depend on finding someone to give the points to.
TEST_F(PlayerDamageNewTest, WithoutAScoreManagerTheExcessIsStillCut) {
    health->hitPoints = 180;
    world.step();
    EXPECT_EQ(health->hitPoints, 100);
}

// The hit of 4 is swallowed by the skill of 5 and stays silent. The hit of 20 plays at scale 4,
// which makes up for the source's volume: 0.25 x 4 = 1.
TEST_F(PlayerDamageNewTest, PainSoundsAtFullVolumeOnHitsThatHurtOnly) {
    AudioClip pain("Pain", 0.5f);
    auto* source = player->addComponent<AudioSource>();
    source->volume = 0.25f;
    health->painSound = &pain;
    health->shieldSkill = 5;
    damage(4);
    damage(20);
    auto starts = world.system<AudioSystem>().startsOf("Pain");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].oneShot);
    EXPECT_FLOAT_EQ(starts[0].scale, 4.0f);
    EXPECT_FLOAT_EQ(starts[0].heardVolume(), 1.0f);
}

TEST_F(PlayerDamageNewTest, DeathSoundNeedsBothTheClipAndTheDeadReplacement) {
    AudioClip dieClip("Die", 1.0f);
    auto& body = world.createTemplateObject("Body");
    // The two players stand in different places, so the position of the sound shows whose death
    // made it.
    player->setPosition({3, 0, 4});
    health->die = &dieClip;
    damage(200);  // no dead replacement: silence
    EXPECT_TRUE(world.system<AudioSystem>().startsOf("Die").empty());

    auto& other = world.createObject("Second");
    auto* second = other.addComponent<PlayerDamageNew>();
    second->hitPoints = 10;
    second->die = &dieClip;
    second->deadReplacement = ObjectRef(body);
    other.setPosition({1, 2, 3});
    // Lets the second component start before it is hit, as the fixture does for the first.
    world.step();
    other.sendMessage("PlayerDamage", 50.0f);
    auto starts = world.system<AudioSystem>().startsOf("Die");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].position, Vec3(1, 2, 3));
    // The sound plays on an object of its own and not on the player who died.
    EXPECT_EQ(starts[0].object, "One shot audio");
}

TEST_F(PlayerDamageNewTest, ExploasionShakesTheViewAndNeedsNoShakeObject) {
    player->sendMessage("Exploasion", 1.0f);  // no shake object: nothing happens
    // The clip's name is in lower case while the message begins with a capital, and each must be
    // spelled exactly so to be found.
    AnimationClip shakeClip("exploasion", 0.4f);
    auto& cam = world.createObject("Shake");
    auto* anim = cam.addComponent<Animation>();
    anim->addClip(&shakeClip);
    health->explShake = ObjectRef(cam);
    player->sendMessage("Exploasion", 1.0f);
    EXPECT_TRUE(anim->isPlaying("exploasion"));
}
