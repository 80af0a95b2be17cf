/*
 * Exercises the things a player can work in a level, namely doors, lift switches, lifts, teleports
 * and grabbing, each in a small scene built in an Arena and advanced in frames of 0.02 s. Doors
 * and switches are driven by "Action" and "ApplyDamage" messages, lifts and teleports by bodies
 * entering or leaving a trigger volume, and the grab by scripted input. The scene tests run at
 * least one frame after building, so that scripts have started before they are used. A switch
 * changes its state as soon as the message arrives, while its animation is checked one frame
 * later.
 */
#include "game/player/Arena.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/RigidBody.h"
#include "game/player/FPSwalker2.h"
#include "game/world/Activate.h"
#include "game/world/DoorTrigger.h"
#include "game/world/GrabObjects.h"
#include "game/world/LiftScript.h"
#include "game/world/LiftTriggerScript.h"
#include "game/world/Teleport.h"

#include <gtest/gtest.h>

using namespace rm;
using playtest::Arena;

namespace {

// "Action" is broadcast, as when something is used, and "ApplyDamage" is sent upwards, as from a
// shot. Doors and switches must answer both in the same way.
const MessageName kAction("Action");
const MessageName kApplyDamage("ApplyDamage");

struct WorldObjects : ::testing::Test {
    Arena arena;
    // Animations are given pointers to these clips, so they belong to the fixture and not to
    // door(), whose locals would be gone when the clip plays. The lift clips have no movement of
    // their own until a test gives them keys.
    AnimationClip open{"Open", 0.5f}, close{"Close", 0.5f}, liftUp{"LiftUp", 2}, liftDown{"LiftDown", 2};

    // A door leaf with its two clips, and the switch on it.
    DoorTrigger& door(float waitTime) {
        auto& leaf = arena.box("Door", {0, 1.25f, 5}, {2, 2.5f, 0.3f});
        leaf.setTag("canBeUsed");
        auto* anim = leaf.addComponent<Animation>();
        // Otherwise a clip might already be playing at the start, and plays() would not show that
        // the switch had started it.
        anim->playAutomatically = false;
        anim->addClip(&open);
        anim->addClip(&close);
        auto* d = leaf.addComponent<DoorTrigger>();
        // The leaf is both switch and moving part, so the object that receives the message is also
        // the one that plays the clips.
        d->door = ObjectRef(leaf);
        d->waitTime = waitTime;
        return *d;
    }
    bool plays(SceneObject& o, const char* clip) { return o.getComponent<Animation>()->isPlaying(clip); }
};

}  // namespace

// The first toggle comes after 1 frame and blocks the door for 1 s. The second round comes 21
// frames later, at 0.42 s, and is dropped; after 31 more, 1.04 s have passed and the next toggle
// closes the door.
TEST_F(WorldObjects, AShotOpensTheDoorAndTogglesWithinWaitTimeAreDropped) {
    DoorTrigger& d = door(1.0f);
    SceneObject& leaf = d.object();
    arena.steps(1);
    // What a hit-scan shot sends from the collider it hit.
    leaf.sendMessageUpwards(kApplyDamage, 25, SendOptions::DontRequireReceiver);
    EXPECT_TRUE(d.opened());
    EXPECT_TRUE(d.IRuzspiests);
    arena.steps(1);
    EXPECT_TRUE(plays(leaf, "Open"));
    arena.steps(20);  // 0.4 s: still blocked
    leaf.broadcastMessage(kAction);
    leaf.sendMessageUpwards(kApplyDamage, 25, SendOptions::DontRequireReceiver);
    EXPECT_TRUE(d.opened());
    arena.steps(31);  // past the second
    EXPECT_FALSE(d.IRuzspiests);
    leaf.broadcastMessage(kAction);
    EXPECT_FALSE(d.opened());
    arena.steps(1);
    EXPECT_TRUE(plays(leaf, "Close"));
}

// Even with a wait of zero, the second message of the same frame is dropped. If both counted, the
// door would be shut again at the first check.
TEST_F(WorldObjects, WithNoWaitTimeTheBlockLastsUntilTheNextFrame) {
    DoorTrigger& d = door(0);
    arena.steps(1);
    d.object().broadcastMessage(kAction);
    d.object().broadcastMessage(kAction);
    EXPECT_TRUE(d.opened());
    arena.steps(1);
    d.object().broadcastMessage(kAction);
    EXPECT_FALSE(d.opened());
}

// Two toggles one frame apart must both count, so unlike the door this switch has no waiting time.
// canUse() reads true after the first and false after the second, and these go with LiftUp and
// LiftDown.
TEST_F(WorldObjects, TheLiftSwitchMovesTheLiftAndSoundsAtFullVolume) {
    AudioClip hum("Hum", 1.5f);
    auto& platform = arena.world.createObject("Platform");
    auto* anim = platform.addComponent<Animation>();
    anim->playAutomatically = false;
    anim->addClip(&liftUp);
    anim->addClip(&liftDown);
    auto& button = arena.world.createObject("Button");
    // Deliberately quiet, to show that the script does not simply play at the volume it finds:
    // both sounds must be heard at 1.
    button.addComponent<AudioSource>()->volume = 0.25f;
    auto* sw = button.addComponent<LiftTriggerScript>();
    sw->lift = ObjectRef(platform);
    sw->liftSound = &hum;
    // A relay elsewhere works the switch; shooting the relay does the same.
    auto& relay = arena.world.createObject("Relay");
    relay.addComponent<Activate>()->GO = ObjectRef(button);
    arena.steps(1);
    relay.sendMessageUpwards(kApplyDamage, 40, SendOptions::DontRequireReceiver);
    EXPECT_TRUE(sw->canUse());
    arena.steps(1);
    EXPECT_TRUE(anim->isPlaying("LiftUp"));
    relay.broadcastMessage(kAction);
    EXPECT_FALSE(sw->canUse());
    arena.steps(1);
    EXPECT_TRUE(anim->isPlaying("LiftDown"));
    auto sounds = arena.world.system<AudioSystem>().startsOf("Hum");
    ASSERT_EQ(sounds.size(), 2u);
    for (auto& s : sounds) EXPECT_FLOAT_EQ(s.heardVolume(), 1.0f);
}

// The player walks on to the deck, becomes a child of the platform, rides up and walks off again.
// Being a child is what carries them, so the parent is checked before the ride and once more after
// leaving.
TEST_F(WorldObjects, TheLiftCarriesThePlayerAndAnyExitSetsThemFree) {
    arena.ground();
    // A kinematic platform that rises 3 m in 2 s, with the trigger volume over its deck.
    liftUp.positionKeys = {{0, {0, 0.1f, 4}}, {2, {0, 3.1f, 4}}};
    auto& platform = arena.box("Platform", {0, 0.1f, 4}, {3, 0.2f, 3});
    auto* body = platform.addComponent<RigidBody>();
    body->setKinematic(true);
    auto* anim = platform.addComponent<Animation>();
    anim->playAutomatically = false;
    anim->addClip(&liftUp);
    // As a child of the platform the volume rises with it. Left behind, it would lose the player
    // halfway up and set them free.
    auto& volume = arena.world.createObject("Volume", &platform);
    volume.setLocalPosition({0, 1.2f, 0});
    auto* trigger = volume.addComponent<BoxCollider>();
    trigger->setSize({2.6f, 2, 2.6f});
    trigger->setTrigger(true);
    auto* lift = volume.addComponent<LiftScript>();
    lift->platform = ObjectRef(platform);
    SceneObject& player = arena.player({0, 0, 0});
    arena.steps(3);
    arena.world.input().setAxis("Vertical", 1);
    arena.steps(40);
    arena.world.input().setAxis("Vertical", 0);
    arena.steps(10);
    ASSERT_EQ(player.parent(), &platform);
    EXPECT_EQ(lift->player.get(), &player);
    anim->play("LiftUp");
    // 110 frames are 2.2 s, slightly more than the clip's 2 s, so the platform has reached its
    // last key.
    arena.steps(110);
    EXPECT_NEAR(platform.position().y, 3.1f, 1e-4f);
    // Carried once, not twice: the feet stand on the deck.
    EXPECT_NEAR(player.position().y - 1 - 0.2f, 3.1f - 0.1f + 0.1f, 0.1f);
    EXPECT_TRUE(arena.walker->grounded);
    // Stepping off the far side of the deck leaves the volume.
    arena.world.input().setAxis("Vertical", 1);
    arena.steps(40);
    EXPECT_EQ(player.parent(), nullptr);
}

// The crate starts inside the volume and later jumps to a height of 10, clear of its top at 2, so
// both the enter and the leave path run without a player.
TEST_F(WorldObjects, ALiftWithNoPlayerInTheSceneOrNoneRememberedDoesNothing) {
    auto& platform = arena.world.createObject("Platform");
    auto& volume = arena.box("Volume", {0, 1, 0}, {2, 2, 2});
    volume.getComponent<BoxCollider>()->setTrigger(true);
    auto* lift = volume.addComponent<LiftScript>();
    lift->platform = ObjectRef(platform);
    auto& crate = arena.box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    crate.addComponent<RigidBody>();
    arena.steps(2);  // enters: no "Player" to take
    EXPECT_FALSE(lift->player);
    crate.setPosition({0, 10, 0});
    arena.steps(2);  // leaves: nobody to set free
    EXPECT_FALSE(lift->player);
    EXPECT_EQ(platform.childCount(), 0u);
}

// The pad's volume reaches up to 2 m and the crate's underside starts at 3.75, so it needs about
// 0.6 s of the 0.8 s run to fall in. Height is not checked, since the crate goes on falling after
// the jump. The destination is not turned, so a yaw of 30 can only be the crate's own.
TEST_F(WorldObjects, ATeleportMovesWhateverEntersKeepingItsRotation) {
    arena.ground();
    auto& destination = arena.world.createObject("Destination");
    destination.setPosition({10, 1, -10});
    auto& pad = arena.box("Pad", {0, 1, 0}, {2, 2, 2});
    pad.getComponent<BoxCollider>()->setTrigger(true);
    pad.addComponent<Teleport>()->destination = ObjectRef(destination);
    auto& crate = arena.box("Crate", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
    crate.setEulerAngles({0, 30, 0});
    crate.addComponent<RigidBody>();
    arena.steps(40);
    EXPECT_NEAR(crate.position().x, 10, 1e-3f);
    EXPECT_NEAR(crate.position().z, -10, 1e-3f);
    EXPECT_NEAR(crate.eulerAngles().y, 30, 0.01f);
}

// The pull is a velocity towards the holder of 10 times the distance, set anew while the button is
// held. The release replaces it with 25 along the holder's view, whatever the distance.
TEST_F(WorldObjects, AGrabPullsInProportionToDistanceAndTheReleaseThrows) {
    // The holder looks along +z; the crate's centre lies 2 m ahead of it, nothing under it.
    auto& holder = arena.world.createObject("Holder");
    holder.setPosition({0, 1.5f, 0});
    auto* grab = holder.addComponent<GrabObjects>();
    grab->layerMask = LayerMask::of(0);
    auto& crate = arena.box("Crate", {0, 1.5f, 2}, {0.5f, 0.5f, 0.5f});
    auto* body = crate.addComponent<RigidBody>();
    // Without gravity, the vertical speed stays zero and the whole velocity is the script's own.
    body->setUseGravity(false);
    arena.steps(1);
    // The key by its code's name is the secondary mouse button, code 324.
    arena.script->next([](Input& in) { in.keyDown("Mouse1"); });
    arena.steps(1);
    ASSERT_TRUE(grab->Grab);
    EXPECT_NEAR(body->velocity().z, -20, 1e-4f);  // 10 x 2 m, in the frame of the press
    EXPECT_NEAR(body->velocity().y, 0, 1e-4f);
    // A pull of 20 m/s covers 0.4 m in one frame, which brings the crate from 2 m to 1.6 m, where
    // the pull is only 16 m/s.
    arena.steps(1);  // held: the pull shrinks as the crate comes closer
    EXPECT_LT(crate.position().z, 2.0f);
    EXPECT_NEAR(body->velocity().z, -10 * crate.position().z, 1e-3f);
    arena.script->next([](Input& in) { in.mouseButtonUp(1); });
    arena.steps(1);
    EXPECT_FALSE(grab->Grab);
    EXPECT_FALSE(grab->Throw);
    EXPECT_NEAR(body->velocity().z, 25, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 0, 1e-4f);
}

// In both halves the button is released with nothing in hand, and no throw may be left pending.
// The first target has no body at all; the second loses its body during the grab.
TEST_F(WorldObjects, NothingToGrabOrABodyDestroyedWhileHeldEndsTheGrab) {
    auto& holder = arena.world.createObject("Holder");
    holder.setPosition({0, 1.5f, 0});
    auto* grab = holder.addComponent<GrabObjects>();
    grab->layerMask = LayerMask::of(0);
    arena.box("Static", {0, 1.5f, 2}, {0.5f, 0.5f, 0.5f});  // no rigid body
    arena.steps(1);
    arena.script->next([](Input& in) { in.mouseButtonDown(1); });
    arena.steps(1);
    EXPECT_FALSE(grab->Grab);
    arena.script->next([](Input& in) { in.mouseButtonUp(1); });
    arena.steps(1);
    EXPECT_FALSE(grab->Throw);

    // Nearer than the static box, which is still there at 2 m, so the holder's line of sight meets
    // the crate first.
    auto& crate = arena.box("Crate", {0, 1.5f, 1}, {0.5f, 0.5f, 0.5f});
    crate.addComponent<RigidBody>()->setUseGravity(false);
    arena.steps(1);
    arena.script->next([](Input& in) { in.mouseButtonDown(1); });
    arena.steps(1);
    ASSERT_TRUE(grab->Grab);
    arena.world.destroy(crate);
    // The button is still down here, so it is the loss of the body, not a release, that ends the
    // grab.
    arena.steps(2);
    EXPECT_FALSE(grab->Grab);
    arena.script->next([](Input& in) { in.mouseButtonUp(1); });
    arena.steps(1);
    EXPECT_FALSE(grab->Throw);
}

// Validation works on a bare object with no world or scene. Key codes 324 and 101 are accepted,
// while 0 and 999 must each give exactly one problem that names the field.
TEST(GrabObjectsCheck, AKeyThatIsNoKeyCodeIsRefusedAtLoad) {
    for (int key : {324, 101, 0, 999}) {
        GrabObjects g;
        g.key = key;
        std::vector<FieldProblem> problems;
        GrabObjects::staticClass().validate(g, problems);
        bool known = key == 324 || key == 101;
        // A wrong count ends the test here, before problems[0] is read from a list that might be
        // empty.
        ASSERT_EQ(problems.size(), known ? 0u : 1u) << key;
        if (!known) EXPECT_EQ(problems[0].field, "key");
    }
}
