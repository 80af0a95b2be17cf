/*
 * Drives the player's walker frame by frame in a small physics world and checks what each step
 * leaves in its public fields, the capsule, the cameras, the weapon holder's clips and the log.
 * The fixture builds level ground and a player and lets them settle, so a test only sets input or
 * fields, steps the arena and reads the result. Input set directly lasts until it is changed, and
 * cases run in one loop share one arena, so each case starts from the state the previous one left.
 * Tests that need other ground remove the slab or build an arena of their own.
 */
#include "Arena.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "game/player/FPSwalker2.h"
#include "game/player/PlayerDamageNew.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace rm;
using playtest::Arena;

namespace {

// Stands in for a weapon manager that answers the walker's pick-up messages.
class PickupListener : public Component {
    RM_COMPONENT_CLASS(PickupListener)
public:
    // Keeps the messages in order of arrival, so comparing the whole list also catches a message
    // sent twice.
    std::vector<std::string> got;
    void PickupPistol() { got.push_back("PickupPistol"); }
    void PickupRifle() { got.push_back("PickupRifle"); }
};

// Exact name match anywhere in the list, so a clip that has only begun to fade in counts too.
bool plays(const std::vector<std::string>& clips, const std::string& name) {
    return std::find(clips.begin(), clips.end(), name) != clips.end();
}

class WalkerTest : public ::testing::Test {
protected:
    // Five frames are 0.1 s. Afterwards the player stands grounded with no input, and the tests
    // below rely on that.
    void SetUp() override {
        arena.ground();
        arena.player({0, 0, 0});
        arena.steps(5);  // settle on the ground
    }
    Input& in() { return arena.world.input(); }
    FPSwalker2& walker() { return *arena.walker; }
    CharacterCapsule& capsule() { return *arena.playerObject->getComponent<CharacterCapsule>(); }

    Arena arena;
};

}  // namespace

// The strings are the names under which the walker's messages reach these methods.
RM_DESCRIBE(PickupListener, "PickupListener") {
    c.method<&PickupListener::PickupPistol>("PickupPistol");
    c.method<&PickupListener::PickupRifle>("PickupRifle");
}

// The ray distance of 1.5 equals half the capsule's height of 2 plus its radius of 0.5. The slide
// limit lies 0.1 degrees under the capsule's own slope limit.
TEST_F(WalkerTest, StartReadsTheCapsuleAndFindsTheCameras) {
    EXPECT_TRUE(walker().grounded);
    EXPECT_FLOAT_EQ(walker().rayDistance, 1.5f);
    EXPECT_FLOAT_EQ(walker().slideLimit, capsule().slopeLimit() - 0.1f);
    EXPECT_EQ(walker().mainCamera.get(), arena.mainCamera);
    EXPECT_EQ(walker().weaponCamera.get(), arena.weaponCamera);
    // The flag reads opposite to its name: true while standing, false while crouched. The crouch
    // tests below depend on this sense.
    EXPECT_TRUE(walker().crouching);  // standing
    EXPECT_EQ(arena.holder->getComponent<Animation>()->wrapMode(), WrapMode::Loop);
}

// With both axes at 1 each part is 6 x 0.7071 = 4.2426, whose combined length is 6 again. The
// downward part is -4.5 - 0.4 = -4.9 in all four cases, so it follows the speed and not the scaled
// input.
TEST_F(WalkerTest, DiagonalInputIsScaledSoItIsNoFasterThanStraightInput) {
    struct Case {
        float h, v, x, z;
    };
    for (Case k : {Case{1, 1, 4.2426f, 4.2426f}, Case{1, 0, 6, 0}, Case{0, -1, 0, -6}, Case{-1, 1, -4.2426f, 4.2426f}}) {
        in().setAxis("Horizontal", k.h);
        in().setAxis("Vertical", k.v);
        arena.steps(1);
        EXPECT_NEAR(walker().moveDirection.x, k.x, 1e-3f) << k.h << "," << k.v;
        EXPECT_NEAR(walker().moveDirection.z, k.z, 1e-3f) << k.h << "," << k.v;
        // The ground move presses down by antiBumpFactor x speed, less one step of gravity.
        EXPECT_NEAR(walker().moveDirection.y, -4.5f - 20 * 0.02f, 1e-4f);
    }
    // The capsule's measured velocity is checked as well, after ten frames and with a wider
    // tolerance, because the direction asked for above does not prove that the body moved that
    // way.
    in().setAxis("Horizontal", 1);
    in().setAxis("Vertical", 1);
    arena.steps(10);
    Vec3 v = capsule().velocity();
    EXPECT_NEAR(v.x, 4.2426f, 0.05f);
    EXPECT_NEAR(v.z, 4.2426f, 0.05f);
}

// A fall of exactly 10 is free, while one of 12 costs 12 x 5 = 60 points and leaves 40.
TEST_F(WalkerTest, AFallMustEndDeeperThanTheThresholdToHurt) {
    AudioClip fall("Fall", 0.8f);
    walker().fallDamage = &fall;
    arena.playerObject->getComponent<AudioSource>()->volume = 0.5f;
    LogCapture log;
    struct Case {
        float startAbove;
        int hitPointsAfter;
        const char* line;
    };
    // The harmless case must come first: the log is never cleared, so the line of the 12 unit fall
    // would break the check for an empty log.
    for (Case k : {Case{10, 100, nullptr}, Case{12, 40, "Ouch! Fell 12 units!"}}) {
        arena.health->hitPoints = 100;
        // The landing step judges the fall from where the capsule stands now.
        arena.playerObject->setPosition({0, 1, 0});
        // With the capsule already on the ground, setting the flag by hand makes the next step a
        // landing. The start level is counted from the capsule's centre at y = 1, so 1 + 12 gives
        // a fall of 12.
        walker().falling = true;
        walker().fallStartLevel = 1 + k.startAbove;
        arena.steps(1);
        EXPECT_FALSE(walker().falling);
        EXPECT_EQ(arena.health->hitPoints, k.hitPointsAfter) << k.startAbove;
        if (k.line) EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{k.line});
        else EXPECT_TRUE(log.texts().empty());
    }
    // Only the second case may sound, and it is heard at full volume although the source is set to
    // 0.5.
    auto sounds = arena.world.system<AudioSystem>().startsOf("Fall");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_FLOAT_EQ(sounds[0].heardVolume(), 1.0f);
}

// The centre drops from 16 to 1, its height when standing, so about 15 units are logged and about
// 75 points are lost. At a gravity of 20 the drop takes about 1.2 s, well within the 150 frames.
TEST_F(WalkerTest, ARealFallFromHighUpIsMeasuredFromWhereTheGroundWasLeft) {
    LogCapture log;
    arena.playerObject->setPosition({0, 16, 0});
    walker().grounded = false;  // dropped, as a spawn in mid-air would be
    arena.steps(1);
    EXPECT_FLOAT_EQ(walker().fallStartLevel, 16.0f);
    arena.steps(150);
    ASSERT_TRUE(walker().grounded);
    auto lines = log.texts(LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].rfind("Ouch! Fell ", 0), 0u);
    // The prefix checked above is 11 characters long, and strtof stops at the text after the
    // number. The damage is then compared with the logged depth rather than with an ideal 15.
    float fell = std::strtof(lines[0].c_str() + 11, nullptr);
    EXPECT_NEAR(fell, 15.0f, 0.05f);
    EXPECT_EQ(arena.health->hitPoints, 100 - std::lround(5 * fell));
}

// The height is 30 x 30 / (2 x 20) = 22.5, more than twice the harmless depth of 10, so measuring
// from the top would hurt. The flight lasts about 3 s or 150 frames, and 200 frames cover the
// landing.
TEST_F(WalkerTest, AJumpBackToTheSameLevelNeverHurts) {
    walker().jumpSpeed = 30;  // 22.5 m high
    LogCapture log;
    in().buttonDown("Jump");
    arena.steps(2);
    in().buttonUp("Jump");
    EXPECT_FALSE(walker().grounded);
    arena.steps(200);
    EXPECT_TRUE(walker().grounded);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(arena.health->hitPoints, 100);
    EXPECT_LT(walker().fallStartLevel, 2.5f);  // where the ground was left, not the top of the jump
}

// At a jump speed of 4 the flight takes 0.4 s or about 20 frames, so the 60 held frames include a
// long stay on the ground where a second jump could go wrong.
TEST_F(WalkerTest, HoldingJumpJumpsOnceAndTheNextJumpWaitsForReleasedGroundedSteps) {
    walker().antiBunnyHopFactor = 3;
    walker().jumpSpeed = 4;
    int takeOffs = 0;
    // Counts a take-off as a step that begins grounded and ends in the air, so several jumps in
    // one run would each be counted.
    auto run = [&](bool held, int n) {
        if (held) in().buttonDown("Jump");
        else in().buttonUp("Jump");
        for (int i = 0; i < n; ++i) {
            bool before = walker().grounded;
            arena.steps(1);
            takeOffs += before && !walker().grounded;
        }
    };
    run(true, 60);  // up, down, and held on the ground
    EXPECT_EQ(takeOffs, 1);
    run(false, 2);
    run(true, 10);  // only two released steps: no jump, and the timer stands while held
    EXPECT_EQ(takeOffs, 1);
    EXPECT_EQ(walker().jumpTimer, 2);
    // The third released step brings the timer from 2 to the factor of 3, and the next held step
    // may jump.
    run(false, 1);
    run(true, 5);
    EXPECT_EQ(takeOffs, 2);
    EXPECT_EQ(arena.jump.name, "Jump");
    EXPECT_TRUE(arena.playerObject->getComponent<Animation>()->isPlaying("Jump"));
}

// The player is put into the air before the axis is pressed, so without air control the sideways
// part keeps the 0 it had on the ground.
TEST_F(WalkerTest, AirControlSteersOnlyWhenAsked) {
    for (bool control : {false, true}) {
        walker().airControl = control;
        arena.playerObject->setPosition({0, 20, 0});
        walker().grounded = false;
        in().setAxis("Horizontal", 1);
        arena.steps(3);
        EXPECT_NEAR(walker().moveDirection.x, control ? 6 : 0, 1e-4f) << control;
        EXPECT_LT(walker().moveDirection.y, 0);  // falling on, either way
        in().setAxis("Horizontal", 0);
        // Three seconds are enough to land from 20 m, so the next round starts from a grounded
        // player with no sideways motion.
        arena.steps(150);
    }
}

// The axis points backwards throughout, which shows that the key itself is asked for and not
// forward movement.
TEST_F(WalkerTest, RunningNeedsTheKeyWAsWellAsRun) {
    in().setAxis("Vertical", -1);  // backwards
    struct Case {
        bool run, w, sprintAllowed;
        float speed;
    };
    for (Case k : {Case{true, false, true, 6}, Case{false, true, true, 6}, Case{true, true, true, 10},
                   Case{true, true, false, 6}}) {
        if (k.run) in().buttonDown("Run");
        else in().buttonUp("Run");
        if (k.w) in().keyDown("w");
        else in().keyUp("w");
        if (k.sprintAllowed) walker().Sprinting();
        else walker().normalSpeed();
        arena.steps(1);
        EXPECT_EQ(walker().speed, k.speed) << k.run << k.w << k.sprintAllowed;
    }
    // Run and w are still down from the last case, so with sprinting allowed again only the crouch
    // can hold the speed at 3. The second frame is needed because the step of the crouch frame
    // still uses the old speed.
    walker().Sprinting();
    arena.press("Crouch");
    arena.steps(2);
    EXPECT_EQ(walker().speed, 3);  // crouched, whatever is held
}

TEST_F(WalkerTest, CrouchingResizesTheCapsuleAndMovesBothCameras) {
    arena.press("Crouch");
    arena.steps(1);
    EXPECT_FALSE(walker().crouching);
    EXPECT_FLOAT_EQ(capsule().height(), 1);
    // Height 1 around a centre at -0.5 puts the lower end at -1, the same as height 2 around 0, so
    // the feet stay where they were. Both cameras drop by 0.5, from 0.7 to 0.2.
    EXPECT_EQ(capsule().centre(), Vec3(0, -0.5f, 0));
    EXPECT_FLOAT_EQ(arena.mainCamera->localPosition().y, 0.2f);
    EXPECT_EQ(arena.weaponCamera->localPosition(), Vec3(0.1f, 0.2f, 0));  // x and z kept
    arena.press("Crouch");
    arena.steps(1);
    EXPECT_TRUE(walker().crouching);
    EXPECT_FLOAT_EQ(capsule().height(), 2);
    EXPECT_EQ(capsule().centre(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(arena.mainCamera->localPosition().y, 0.7f);
}

TEST_F(WalkerTest, UnderALowCeilingThePlayerStaysCrouched) {
    arena.press("Crouch");
    arena.steps(2);
    arena.box("Ceiling", {0, 1.6f, 0}, {6, 0.2f, 6});  // 1.5 m of room: enough crouched, not standing
    arena.press("Crouch");
    arena.steps(1);
    EXPECT_FALSE(walker().crouching);
    EXPECT_FLOAT_EQ(capsule().height(), 1);
    EXPECT_FLOAT_EQ(arena.mainCamera->localPosition().y, 0.2f);
}

TEST_F(WalkerTest, TheCrouchFrameKeepsTheHoldersClipAndTheStandUpFrameUpdatesIt) {
    // Twenty frames let any fade end, so the list holds a single clip and a later addition is easy
    // to see.
    arena.steps(20);
    ASSERT_EQ(arena.holderClips(), std::vector<std::string>{"Idle"});
    in().setAxis("Vertical", 1);
    arena.press("Crouch");  // the step of this frame walks at 6: "Walk", were the clip picked
    arena.steps(1);
    // Searches all playing clips instead of the main one, because a wrongly started clip would
    // carry little weight after one frame.
    EXPECT_FALSE(plays(arena.holderClips(), "Walk"));
    arena.steps(20);  // crouched at 3 without aiming: "Idle"
    EXPECT_EQ(arena.holderMainClip(), "Idle");
    in().buttonDown("Fire2");
    arena.press("Crouch");  // standing up; the step of this frame still moved at 3, aiming
    arena.steps(1);
    EXPECT_TRUE(plays(arena.holderClips(), "CrouchAim"));
}

TEST_F(WalkerTest, HolderClipBandsWhileAiming) {
    struct Case {
        bool crouched, run, aim;
        const char* clip;
    };
    in().setAxis("Vertical", 1);
    in().keyDown("w");
    // At walking speed the aim decides between Idle and Walk, crouched aiming shows CrouchAim, and
    // running shows Run with or without aiming. The key w stays down for all cases, so the Run
    // button alone turns running on.
    for (Case k : {Case{false, false, true, "Idle"}, Case{false, false, false, "Walk"}, Case{true, false, true, "CrouchAim"},
                   Case{false, true, true, "Run"}, Case{false, true, false, "Run"}}) {
        // Crouch toggles, so it is pressed only when the posture has to change. The negated flag
        // means crouched: for the third case true differs from false and the player goes down, for
        // the fourth he gets up again.
        if (k.crouched != !walker().crouching) arena.press("Crouch");
        if (k.run) in().buttonDown("Run");
        else in().buttonUp("Run");
        if (k.aim) in().buttonDown("Fire2");
        else in().buttonUp("Fire2");
        // Half a second lets the new clip outweigh the one fading out before the main clip is
        // read.
        arena.steps(25);
        EXPECT_EQ(arena.holderMainClip(), k.clip);
    }
}

TEST_F(WalkerTest, TouchingAPistolRemovesItAndTellsTheWeaponHolder) {
    auto* listener = arena.holder->addComponent<PickupListener>();
    // The reference turns false once the collider is gone, so it can be tested after the pick-up.
    // The near face is at z = 1.5 and the capsule's radius is 0.5, so contact comes after 1 m,
    // about 9 frames at speed 6.
    Ref<BoxCollider> pistol(arena.box("Pistol", {0, 0.5f, 2}, {1, 1, 1}, "Pistol").getComponent<BoxCollider>());
    in().setAxis("Vertical", 1);
    arena.steps(20);
    EXPECT_FALSE(pistol);
    EXPECT_EQ(listener->got, std::vector<std::string>{"PickupPistol"});
}

// The rifle goes even though nobody answers, and the single error names the message that found no
// receiver.
TEST_F(WalkerTest, APickupMessageWithoutAReceiverOnlyLogsTheError) {
    LogCapture log;
    Ref<BoxCollider> rifle(arena.box("Rifle", {0, 0.5f, 2}, {1, 1, 1}, "Rifle").getComponent<BoxCollider>());
    in().setAxis("Vertical", 1);
    arena.steps(20);
    EXPECT_FALSE(rifle);
    auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("PickupRifle"), std::string::npos);
}

TEST_F(WalkerTest, TaggedSlideGroundSendsThePlayerDownhill) {
    // The level slab must go first, or it would hold the player up where the ramp dips below it.
    arena.world.destroyNow(*arena.world.find("Ground"));
    auto& ramp = arena.box("Ramp", {0, 0, 0}, {20, 1, 40}, "Slide");
    ramp.setRotation(math::euler(-30, 0, 0));  // rising towards +z
    // The box is 1 thick, so moving its centre half a unit along its own downward axis puts the
    // top surface through the origin. A slope of 30 degrees is under the slide limit, which leaves
    // the tag as the only reason to slide.
    ramp.setPosition(ramp.rotation() * Vec3(0, -0.5f, 0));
    walker().slideOnTaggedObjects = true;
    arena.playerObject->setPosition({0, 1.2f, 0});
    arena.steps(30);
    Vec3 d = walker().moveDirection;
    EXPECT_LT(arena.playerObject->position().z, -2.0f);  // down the slope, with no input
    EXPECT_NEAR(std::abs(d.x), 0, 1e-3f);
}

// A level surface has no downhill direction, so the tag must leave the full walking speed of 6
// untouched.
TEST_F(WalkerTest, LevelGroundTaggedSlideIsWalkedOnAsUsual) {
    arena.world.find("Ground")->setTag("Slide");
    walker().slideOnTaggedObjects = true;
    in().setAxis("Vertical", 1);
    arena.steps(10);
    EXPECT_NEAR(walker().moveDirection.z, 6, 1e-4f);
}

TEST_F(WalkerTest, GroundSteeperThanTheSlideLimitSlidesWhenAsked) {
    arena.world.destroyNow(*arena.world.find("Ground"));
    auto& ramp = arena.box("Ramp", {0, 0, 0}, {20, 1, 40});
    ramp.setRotation(math::euler(-30, 0, 0));
    ramp.setPosition(ramp.rotation() * Vec3(0, -0.5f, 0));
    capsule().setSlopeLimit(30.05f);  // the capsule stands on 30 degrees; the walker's limit is 29.95
    // The walker took its limit from the capsule at start, so changing the capsule's limit is not
    // enough and both are set here.
    walker().slideLimit = 29.95f;
    arena.playerObject->setPosition({0, 1.2f, 0});
    arena.steps(10);
    // Read after the landing, so the slide below is measured from where the player came to rest.
    float z = arena.playerObject->position().z;
    EXPECT_NEAR(z, 0, 0.3f);  // without the flag it stands
    walker().slideWhenOverSlopeLimit = true;
    arena.steps(20);
    EXPECT_LT(arena.playerObject->position().z, z - 2.0f);
}

TEST_F(WalkerTest, OnGroundTooSteepForTheCapsuleThePlayerSlidesAtSlideSpeedInsteadOfFalling) {
    // The capsule's slope limit is 45, the walker's 44.9: below both it stands, between them the
    // capsule could stand but the walker slides, above both the capsule rests on the slope with its
    // round bottom, grounded, and the walker slides there too rather than falling down the ramp.
    struct Row {
        float degrees;
        bool slides;
    };
    for (Row row : {Row{30, false}, Row{44.95f, true}, Row{55, true}}) {
        SCOPED_TRACE(row.degrees);
        // Each row gets an arena without level ground, so nothing but the ramp can carry the
        // player and no speed or log line passes to the next row.
        Arena a;
        a.player({0, 0, 0});
        auto& ramp = a.box("Ramp", {0, 0, 0}, {20, 1, 80});
        ramp.setRotation(math::euler(-row.degrees, 0, 0));  // rising towards +z
        ramp.setPosition(ramp.rotation() * Vec3(0, -0.5f, 0));
        a.walker->slideWhenOverSlopeLimit = true;
        a.playerObject->setPosition({0, 2.0f, 0});
        LogCapture logs;
        a.steps(15);  // onto the slope
        auto* cap = a.playerObject->getComponent<CharacterCapsule>();
        int airborne = 0;
        float slowest = 1e9f, fastest = 0;
        Vec3 from = a.playerObject->position();
        for (int i = 0; i < 60; ++i) {
            a.steps(1);
            // Losing the ground in either the walker or the capsule counts, since a slide made of
            // small hops would otherwise pass as a steady one.
            if (!a.walker->grounded || !cap->isGrounded()) ++airborne;
            float s = math::length(cap->velocity());
            slowest = std::min(slowest, s);
            fastest = std::max(fastest, s);
        }
        EXPECT_EQ(airborne, 0);
        if (row.slides) {
            // slideSpeed along the slope, plus what a step's gravity adds along it.
            EXPECT_GT(slowest, a.walker->slideSpeed - 0.5f);
            EXPECT_LT(fastest, a.walker->slideSpeed + 1.0f);
            Vec3 moved = a.playerObject->position() - from;
            EXPECT_LT(moved.y, 0.0f);  // downhill
            // The 60 frames last 1.2 s, so the distance covered must match the slide speed over
            // that time. This rules out a body that is fast but only jitters in place.
            EXPECT_GT(math::length(moved), 60 * 0.02f * (a.walker->slideSpeed - 0.5f));
        } else {
            EXPECT_LT(fastest, 0.1f);
            EXPECT_LT(math::length(a.playerObject->position() - from), 0.01f);
        }
        EXPECT_EQ(a.health->hitPoints, 100);
        // A long way down the ramp in contact with it must not be judged as a fall.
        for (auto& line : logs.texts()) EXPECT_EQ(line.find("Ouch!"), std::string::npos) << line;
    }
}

// The climb step is not scaled by the frame time: at 0.02 per frame ten frames would lift the
// player by only 0.2, far below the 0.9 asked for.
TEST_F(WalkerTest, ALadderLiftsThePlayerByTheWholeClimbStepPerTouchWhileVerticalIsHeld) {
    walker().climbSpeed = 1;
    arena.box("Ladder", {0.8f, 2, 0}, {0.2f, 4, 1}, "ladder");
    in().setAxis("Horizontal", 1);  // pressing sideways against it: no climb
    float y0 = arena.playerObject->position().y;
    float highest = y0;
    // The peak is tracked every frame because the player may drop again between two touches.
    for (int i = 0; i < 10; ++i) {
        arena.steps(1);
        highest = std::max(highest, arena.playerObject->position().y);
    }
    EXPECT_NEAR(highest, y0, 0.05f);
    in().setAxis("Vertical", 1);
    for (int i = 0; i < 10; ++i) {
        arena.steps(1);
        highest = std::max(highest, arena.playerObject->position().y);
    }
    EXPECT_GT(highest, y0 + 0.9f);  // a whole metre in one touch
}

// Runs without the arena because its player always has a capsule. One error after five frames
// means the complaint is not repeated each frame.
TEST(WalkerWithoutCapsule, SaysSoAndStandsStill) {
    World world;
    LogCapture log;
    auto& p = world.createObject("Player");
    p.addComponent<FPSwalker2>();
    world.input().setAxis("Vertical", 1);
    world.run(5);
    EXPECT_EQ(p.position(), Vec3(0.0f));
    ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::Error)[0].find("CharacterCapsule"), std::string::npos);
}
