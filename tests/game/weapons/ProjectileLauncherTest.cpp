// The rocket launcher, the grenade launcher and GrenadeThrow; the rocket in flight; the thrown
// ball of ThrowScript; RotateBullet; and the launchers' request to be dropped.
#include "explosions/BlastYard.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneLoader.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenText.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "game/weapons/DropWeaponRelay.h"
#include "game/weapons/GranadeLauncer.h"
#include "game/weapons/GrenadeThrow.h"
#include "game/weapons/Rocket.h"
#include "game/weapons/RocketLauncher.h"
#include "game/weapons/RotateBullet.h"
#include "game/weapons/ThrowScript.h"
#include "game/weapons/WeaponIndex.h"
#include "game/weapons/WeaponManager.h"

#include <gtest/gtest.h>

using namespace rm;
using blast_test::BlastYard;

namespace {

// A player (a capsule on the root) with a launcher of the given class under its weapon holder,
// looking down +x, a launch point half a metre ahead, a screen text for the count and a
// projectile template of a small ball without gravity.
struct Range : BlastYard {
    // Both launchers share this one set of clips. FireRL and FireGL have separate names so that a
    // test can tell which launcher played.
    AnimationClip drawClip{"Draw", 1}, fireRL{"FireRL", 0.5f}, fireGL{"FireGL", 0.3f};
    AudioClip fireSound{"launch", 0.6f}, drawSound{"launcherDraw", 0.8f};
    SceneObject* player = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* weapon = nullptr;
    ProjectileLauncher* launcher = nullptr;
    ScreenText* counter = nullptr;
    Animation* anim = nullptr;
    Renderer* rocketModel = nullptr;
    SceneObject* shell = nullptr;

    // cls must be the name of a registered class derived from ProjectileLauncher, because the
    // registry entry is dereferenced and the new component is cast down without a check.
    explicit Range(const char* cls) {
        // With no gravity a shell keeps the velocity it was launched with, so a test can compare
        // it directly with initialSpeed.
        physics.setGravity({0, 0, 0});
        world.beginAwakeBatch();  // as a scene loads: references are wired before anything wakes
        player = &world.createObject("Player");
        player->setTag("Player");
        player->addComponent<CapsuleCollider>();
        holder = &world.createObject("WeaponHolder", player);
        holder->setLocalPosition({0, 0.6f, 0});
        weapon = &world.createObject("Launcher", holder);
        // The quarter turn about the vertical axis points the launcher's forward (+z) along world
        // +x. The launch point at local (0, 0, 0.5) therefore lies at world (0.5, 0.6, 0), and a
        // shot shows up in velocity.x.
        weapon->setLocalEulerAngles({0, 90, 0});
        // Nothing may sound by itself, since the tests read this source to see whether a shot
        // played.
        weapon->addComponent<AudioSource>()->playOnAwake = false;
        launcher = static_cast<ProjectileLauncher*>(weapon->addComponent(*ClassRegistry::instance().find(cls)));
        auto& launch = world.createObject("LaunchPoint", weapon);
        launch.setLocalPosition({0, 0, 0.5f});
        auto& model = world.createObject("Model", weapon);
        anim = model.addComponent<Animation>();
        // With automatic play off, a clip that plays was started by the launcher.
        anim->playAutomatically = false;
        anim->clips = {&drawClip, &fireRL, &fireGL};
        auto& tube = world.createObject("RocketModel", weapon);
        rocketModel = tube.addComponent<Renderer>();
        counter = world.createObject("Count").addComponent<ScreenText>();

        // The shell is a template, not an object of the scene, so shells() is empty until
        // something is fired.
        shell = &world.createTemplateObject("Shell");
        auto* body = shell->addComponent<RigidBody>();
        shell->addComponent<SphereCollider>()->setRadius(0.05f);
        launcher->projectile = Ref<RigidBody>(body);
        launcher->launchPosition = ObjectRef(launch);
        // The model, count text and sounds are fields of the concrete classes, so each class is
        // wired by its own cast. A GrenadeThrow gets only its count text, without animation or
        // fire sound.
        if (auto* rl = dynamic_cast<RocketLauncher*>(launcher)) {
            rl->animGL = ObjectRef(model);
            rl->rocketGUI = Ref<ScreenText>(counter);
            rl->rocket = ObjectRef(tube);
            rl->soundFire = &fireSound;
            rl->soundDraw = &drawSound;
        }
        if (auto* gl = dynamic_cast<GranadeLauncer*>(launcher)) {
            gl->animGL = ObjectRef(model);
            gl->grenadeGUI = Ref<ScreenText>(counter);
            gl->soundFire = &fireSound;
        }
        if (auto* gt = dynamic_cast<GrenadeThrow*>(launcher)) gt->grenadeGUI = Ref<ScreenText>(counter);
        world.endAwakeBatch();
    }
    std::vector<SceneObject*> shells() const { return named("Shell"); }
    // Frames (by number from now) in which a shell left, over n frames.
    std::vector<int> shotFrames(int n) {
        // A frame is recorded when the number of shells differs from the frame before, so the
        // shells must outlive the n frames: one that vanished would be recorded like a shot. Two
        // shells in one frame would give one entry.
        std::vector<int> out;
        std::size_t before = shells().size();
        for (int i = 0; i < n; ++i) {
            world.step();
            if (shells().size() != before) out.push_back(i);
            before = shells().size();
        }
        return out;
    }
};

}  // namespace

TEST(Launchers, HoldingFire1ForTwoSecondsFromRestFiresFourEachPastHalfASecond) {
    for (const char* cls : {"RocketLauncher", "GranadeLauncer"}) {
        SCOPED_TRACE(cls);
        Range r(cls);
        r.world.step();
        r.buttonDown("Fire1");
        // 50 frames a second: the first at once, then the first frame more than 0.5 s later.
        EXPECT_EQ(r.shotFrames(100), (std::vector<int>{0, 26, 52, 78}));
        // Four of the 20 rounds are spent. With 26 frames between shots the fifth would come at
        // frame 104, after the 100 frames stepped here.
        EXPECT_EQ(r.launcher->ammoCount, 16);
    }
}

TEST(Launchers, TheCountTextAndItsSpacingAndNothingOnceEmpty) {
    // The texts are compared exactly, with three spaces after "Rockets:" and two after "Grenade:",
    // both while full and at zero.
    struct Case {
        const char* cls;
        std::string fresh, empty;
        float speed;
    } cases[] = {
        {"RocketLauncher", "Rockets:   20", "Rockets:   0", 30},
        {"GranadeLauncer", "Grenade:  20", "Grenade:  0", 30},
        {"GrenadeThrow", "Grenade:  4", "Grenade:  0", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        Range r(c.cls);
        r.world.step();
        EXPECT_EQ(r.counter->text, c.fresh);
        EXPECT_FLOAT_EQ(r.launcher->initialSpeed, c.speed);
        // Two rounds against four tries, so the later tries meet an empty launcher and must leave
        // the count at 0 instead of going below it.
        r.launcher->ammoCount = 2;
        for (int i = 0; i < 4; ++i) {
            // GrenadeThrow acts on the release of q, while the launchers fire for as long as Fire1
            // is held.
            if (std::string(c.cls) == "GrenadeThrow") r.keyUp("q");
            else r.buttonDown("Fire1");
            // At 0.02 s a frame this is 30 frames. A held launcher fires in frames 0 and 26, so it
            // spends both rounds in the first pass and the remaining passes press on empty.
            r.seconds(0.6);
            if (std::string(c.cls) != "GrenadeThrow") r.buttonUp("Fire1");
            // This frame lets the release of Fire1 be seen before the next pass presses it again.
            r.world.step();
        }
        EXPECT_EQ(r.shells().size(), 2u);
        EXPECT_EQ(r.counter->text, c.empty);
        EXPECT_EQ(r.launcher->ammoCount, 0);
    }
}

TEST(Launchers, TheProjectileLeavesAlongTheLauncherAndOnlyTheLaunchersKeepOffThePlayer) {
    // keepsOff says whether the shell ignores the player's collider, and it also selects the input
    // below, since the same two classes fire on Fire1. A null clip means that neither animation
    // nor sound is expected.
    struct Case {
        const char* cls;
        bool keepsOff;
        const char* clip;
    } cases[] = {{"RocketLauncher", true, "FireRL"}, {"GranadeLauncer", true, "FireGL"}, {"GrenadeThrow", false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        Range r(c.cls);
        r.world.step();
        if (c.keepsOff) r.buttonDown("Fire1");
        else r.keyUp("q");
        r.world.step();
        auto shells = r.shells();
        ASSERT_EQ(shells.size(), 1u);
        // The shell is read in the frame that created it, before it has travelled. One physics
        // step of 0.02 s at 30 m/s would already move it 0.6 m, far beyond this tolerance.
        EXPECT_NEAR(math::distance(shells[0]->position(), r.launcher->launchPosition->position()), 0.0f, 1e-4f);
        const Vec3 v = shells[0]->getComponent<RigidBody>()->velocity();
        EXPECT_NEAR(v.x, r.launcher->initialSpeed, 1e-3f);
        EXPECT_NEAR(v.z, 0.0f, 1e-3f);
        // Ignoring is set for a pair of colliders, so the question is put for this shell's
        // collider and the capsule on the player's root, not for the launcher.
        Collider* own = shells[0]->getComponent<Collider>();
        EXPECT_EQ(r.physics.isCollisionIgnored(*own, *r.player->getComponent<Collider>()), c.keepsOff);
        auto* source = r.weapon->getComponent<AudioSource>();
        if (c.clip) {
            EXPECT_TRUE(r.anim->isPlaying(c.clip));
            // For the rocket launcher this also shows that the shot replaced the draw sound, which
            // the source held after the start.
            EXPECT_EQ(source->clip, &r.fireSound);
        } else {
            EXPECT_FALSE(r.anim->isPlaying());
            EXPECT_FALSE(source->isPlaying());
        }
    }
}

// GrenadeThrow has a fire sound like the launchers, unused: a level may set it, and a throw still
// plays nothing.
TEST(GrenadeThrow, AFireSoundSetInTheSceneIsTakenAndNeverPlayed) {
    BlastYard yard;
    // The clip and the ball template are loaded first because the scene text below refers to them
    // by name.
    auto assets = loadSceneText(yard.world, R"({"assets": {"launch": {"type": "AudioClip", "length": 0.6}},
        "templates": {"Ball": {"components": [{"type": "RigidBody", "useGravity": false},
                                              {"type": "SphereCollider", "radius": 0.05}]}}})", "throw-assets.json");
    ASSERT_TRUE(assets.ok) << assets.diagnostics.text();
    auto scene = loadSceneText(yard.world, R"({"objects": [{"name": "Player", "components": [{"type": "CapsuleCollider"}],
        "children": [{"name": "Hand", "position": [0, 0.6, 0], "components": [
          {"type": "AudioSource", "playOnAwake": false},
          {"type": "GrenadeThrow", "soundFire": "launch", "projectile": {"template": "Ball"},
           "launchPosition": "Player/Hand"}]}]}]})", "throw.json");
    // A clean load is the first half of the test: it shows that GrenadeThrow accepts soundFire as
    // a property.
    ASSERT_TRUE(scene.ok) << scene.diagnostics.text();
    yard.world.step();
    yard.keyUp("q");
    yard.world.step();
    // The ball proves that a throw took place. Without it the silence checked next would say
    // nothing.
    EXPECT_EQ(yard.count("Ball"), 1);
    // The audio system is asked by clip name, so a start on any source would be found, not just
    // one on the hand's own.
    EXPECT_TRUE(yard.world.system<AudioSystem>().startsOf("launch").empty());
}

TEST(RocketLauncher, StartsDrawnAndEachShotHidesTheRocketModelForItsOwnWait) {
    Range r("RocketLauncher");
    r.world.step();
    // No input has been given yet, so the draw clip and draw sound come from the launcher's own
    // start.
    EXPECT_TRUE(r.anim->isPlaying("Draw"));
    EXPECT_EQ(r.weapon->getComponent<AudioSource>()->clip, &r.drawSound);
    r.buttonDown("Fire1");
    r.world.step();
    EXPECT_FALSE(r.rocketModel->enabled());
    // Continuous fire: shows again 3 s after the first shot, hidden again by the next one.
    double shownAt = -1, hiddenAt = -1;
    // The 200 frames are 4 s, enough to pass both the return of the model at about 3.02 s and the
    // next shot at about 3.14 s. The loop ends as soon as the model is hidden again.
    for (int i = 0; i < 200 && hiddenAt < 0; ++i) {
        r.world.step();
        if (r.rocketModel->enabled()) {
            if (shownAt < 0) shownAt = r.world.time().time;
        } else if (shownAt >= 0) {
            hiddenAt = r.world.time().time;
        }
    }
    // The first shot falls at 0.02 s and its wait ends 3 s later. The shots in between must not
    // restart that wait, or the model would stay hidden for as long as the fire went on.
    EXPECT_NEAR(shownAt, 0.02 + 3.0, 0.05);
    // Shots come every 26 frames, or 0.52 s. The sixth is at 0.02 + 5 x 0.52 = 2.62 s, before the
    // model returns, so the first one that can hide it again is at 0.02 + 6 x 0.52 = 3.14 s.
    EXPECT_NEAR(hiddenAt, 0.02 + 6 * 0.52, 0.05) << "the seventh shot";
}

// Put away (deactivated) while its rocket model is hidden, the launcher comes back with it shown.
TEST(RocketLauncher, APutAwayBeforeTheRocketIsBackShowsItForTheNextDraw) {
    Range r("RocketLauncher");
    r.world.step();
    r.buttonDown("Fire1");
    r.world.step();
    r.buttonUp("Fire1");
    // One second is well inside the 3 s wait, so the model is still hidden when the launcher is
    // put away.
    r.seconds(1.0);
    ASSERT_FALSE(r.rocketModel->enabled());
    r.weapon->setActive(false);
    r.world.step();
    r.weapon->setActive(true);
    r.world.step();
    // Only about a second has passed since the shot, so the model is back because of the put-away
    // and redraw, not because the wait ran out.
    EXPECT_TRUE(r.rocketModel->enabled());
    // Removed with its rocket model while the model is hidden, it has nothing left to show.
    r.buttonDown("Fire1");
    r.world.step();
    ASSERT_FALSE(r.rocketModel->enabled());
    // The model is a child of the launcher, so both are destroyed together while the shot's wait
    // is still open.
    r.world.destroy(*r.weapon);
    r.world.step();
    EXPECT_TRUE(r.named("Launcher").empty());
}

TEST(Launchers, WithoutAProjectileOrLaunchPointNothingIsFiredOrSpent) {
    // Pass 0 takes away the projectile and pass 1 the launch point, each with the other left in
    // place.
    for (int missing = 0; missing < 2; ++missing) {
        Range r("RocketLauncher");
        // The capture starts before the first frame, so a message given at the start is counted as
        // well.
        LogCapture log;
        if (missing) r.launcher->launchPosition = ObjectRef();
        else r.launcher->projectile = Ref<RigidBody>();
        r.world.step();
        r.buttonDown("Fire1");
        // Two seconds of held fire would give four shots from a complete launcher, and as many
        // chances to repeat the message.
        r.seconds(2);
        EXPECT_TRUE(r.shells().empty());
        EXPECT_EQ(r.launcher->ammoCount, 20);
        EXPECT_EQ(log.count("nothing is fired"), 1u) << "told once, not every frame";
    }
}

TEST(Launchers, DropAsksTheWeaponManagerAboveToDropTheLaunchersOwnModel) {
    Range r("RocketLauncher");
    // The launcher has index 1 and stands second in both weaponsInGame and worldModels, yet it is
    // first in weaponsInUse. A drop that went by the carried slot would spawn PistolModel, which
    // the test rules out.
    r.weapon->addComponent<WeaponIndex>()->setWeapon = 1;
    auto& other = r.world.createObject("Pistol", r.holder);
    other.addComponent<WeaponIndex>()->setWeapon = 0;
    auto* manager = r.holder->addComponent<WeaponManager>();
    manager->weaponsInUse = {ObjectRef(*r.weapon)};
    manager->weaponsInGame = {ObjectRef(other), ObjectRef(*r.weapon)};
    for (const char* name : {"PistolModel", "LauncherModel"}) {
        // As templates the models do not count as scene objects, so any LauncherModel counted
        // later was spawned by a drop.
        auto& model = r.world.createTemplateObject(name);
        model.addComponent<BoxCollider>();
        manager->worldModels.emplace_back(model.addComponent<RigidBody>());
    }
    auto& dropAt = r.world.createObject("DropPoint", r.holder);
    dropAt.setLocalPosition({0, 0, 1.5f});
    manager->dropPosition = ObjectRef(dropAt);

    {
        LogCapture log;  // no relay yet: the broadcast finds no receiver, and the engine says so
        r.seconds(1.1);
        r.buttonDown("Drop");
        r.world.step();
        EXPECT_EQ(log.count("DropWeapon"), 1u);
        EXPECT_EQ(r.count("LauncherModel"), 0);
    }
    // The manager sits on the holder, above the launcher, and the launcher's own message does not
    // reach it. The relay on the launcher provides the receiver that passes the request up.
    r.weapon->addComponent<DropWeaponRelay>();
    // The button is released for a frame so that the next buttonDown is a new press.
    r.buttonUp("Drop");
    r.world.step();
    r.buttonDown("Drop");
    r.world.step();
    EXPECT_EQ(r.count("LauncherModel"), 1);
    EXPECT_EQ(r.count("PistolModel"), 0);
    for (auto* o : r.named("LauncherModel")) EXPECT_NEAR(math::distance(o->position(), dropAt.position()), 0.0f, 0.05f);
    EXPECT_EQ(manager->weaponsInUse.size(), 1u) << "a drop removes nothing from the carried list";
}

namespace {

// A yard for rockets in free flight: without gravity they fly straight, so distances follow from
// speed and time alone.
struct RocketFlight : BlastYard {
    SceneObject* flash = nullptr;
    RocketFlight() {
        physics.setGravity({0, 0, 0});
        flash = &explosionTemplate("explosion-advanced", "RocketBlast");
    }
    Rocket& rocket(Vec3 at, Vec3 velocity) {
        auto& o = world.createObject("Rocket");
        o.setPosition(at);
        o.addComponent<RigidBody>()->setVelocity(velocity);
        o.addComponent<CapsuleCollider>();
        // The trail must stay the rocket's first child, because a test fetches it with child(0).
        // Its emitter is what makes the rocket leave it behind.
        auto& trail = world.createObject("Trail", &o);
        trail.setLocalPosition({0, 0, -0.5f});
        trail.addComponent<ParticleEmitter>();
        auto* r = o.addComponent<Rocket>();
        r->explosion = ObjectRef(*flash);
        return *r;
    }
};

}  // namespace

TEST(Rocket, ExplodesOnTheSurfaceItHitsAndLeavesItsTrailBehind) {
    RocketFlight f;
    // The wall is 1 m thick around z = 10.5, which puts its near face at z = 10. At 20 m/s the
    // rocket arrives after about half a second.
    f.box("Wall", {0, 0, 10.5f}, {10, 10, 1});
    auto& r = f.rocket({0, 0, 0}, {0, 0, 20});
    // The rocket destroys itself, after which r must not be used. An ObjectRef can still be asked,
    // and turns false once its object is gone.
    ObjectRef self(&r.object());
    f.seconds(1);
    ASSERT_FALSE(self);
    ASSERT_EQ(f.count("RocketBlast"), 1);
    for (auto* o : f.named("RocketBlast")) {
        // The tolerance leaves room for one physics step, in which the rocket moves 20 x 0.02 =
        // 0.4 m.
        EXPECT_NEAR(o->position().z, 10.0f, 0.5f);
        // The blast's up axis follows the normal of the face that was hit, which points back at
        // the rocket along -z.
        EXPECT_NEAR(o->up().z, -1.0f, 1e-3f);
    }
    EXPECT_EQ(f.count("Trail"), 1);
}

TEST(Rocket, AfterItsTimeOutItVanishesWithoutABlastAndTheTrailStaysWhereItWas) {
    RocketFlight f;
    auto& r = f.rocket({0, 0, 0}, {0, 0, 5});
    ObjectRef self(&r.object());
    ObjectRef trail(r.object().child(0));
    // The two checks enclose the time-out: the rocket is alive after 2.98 s and gone by 3.04 s.
    f.seconds(2.98);
    ASSERT_TRUE(self);
    f.seconds(0.06);
    EXPECT_FALSE(self);
    EXPECT_EQ(f.count("RocketBlast"), 0);
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->parent(), nullptr);
    // Three seconds at 5 m/s give 15 m, less the 0.5 m by which the trail sits behind the rocket.
    // The tolerance covers two steps of 0.1 m.
    EXPECT_NEAR(trail->position().z, 15.0f - 0.5f, 0.25f);
    const Vec3 left = trail->position();
    f.seconds(1);
    EXPECT_EQ(trail->position(), left) << "it stays put to fade";

    // Without an emitter anywhere under it, the rocket's children go with it.
    RocketFlight g;
    auto& plain = g.rocket({0, 0, 0}, {0, 0, 5});
    // Only the emitter components are removed. The Trail object remains a child, and the frame
    // that follows lets the removal take effect long before the time-out.
    for (auto* e : plain.object().getComponentsInChildren<ParticleEmitter>()) g.world.destroy(*e);
    g.frames(1);
    g.seconds(3.1);
    EXPECT_EQ(g.count("Trail"), 0);
}

TEST(ThrowScript, PowerGrowsWhileFireIsHeldAndAPressAndReleaseInOneFrameThrowsWithNone) {
    struct Case {
        // Holding for 100 frames, or 2 s, charges about 50, which is half a unit a frame. With 0
        // frames the press and the release arrive together and nothing is charged.
        int heldFrames;
        float power;
    } cases[] = {{100, 50.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        BlastYard y;
        y.physics.setGravity({0, 0, 0});
        auto& hand = y.world.createObject("Hand");
        hand.addComponent<AudioSource>()->playOnAwake = false;
        auto* t = hand.addComponent<ThrowScript>();
        auto& spawn = y.world.createObject("Spawn", &hand);
        spawn.setLocalEulerAngles({0, 90, 0});
        auto& ball = y.world.createTemplateObject("Ball");
        t->ball = Ref<RigidBody>(ball.addComponent<RigidBody>());
        ball.addComponent<SphereCollider>()->setRadius(0.1f);
        t->spawnPos = ObjectRef(spawn);
        y.frames(1);
        // The events are queued for the next frame's input, so in the zero case the press and the
        // release are seen in the same frame.
        y.keys->next.push_back([&](Input& in) {
            in.buttonDown("Fire");
            if (c.heldFrames == 0) in.buttonUp("Fire");
        });
        y.frames(1 + c.heldFrames);
        if (c.heldFrames) {
            // The pitch is compared before the release, because the throw sets thePower back to 0.
            EXPECT_NEAR(hand.getComponent<AudioSource>()->pitch, t->thePower / 30.0f, 1e-5f);
            y.buttonUp("Fire");
            y.frames(1);
        }
        ASSERT_EQ(y.count("Ball"), 1);
        EXPECT_EQ(t->thePower, 0.0f);
        // The throw applies a force, which turns into velocity only when physics steps, so one
        // more frame is needed.
        y.frames(1);
        for (auto* o : y.named("Ball")) {
            // Force = power x 5 along spawnPos forward (+x), for one step of a 1 kg ball.
            const Vec3 v = o->getComponent<RigidBody>()->velocity();
            // 50 x 5 x 0.02 = 5 m/s. One extra frame of charge adds 0.5 x 5 x 0.02 = 0.05 m/s,
            // just inside the tolerance.
            EXPECT_NEAR(v.x, c.power * 5.0f * 0.02f, 0.06f);  // "about": the press frame charges too
            EXPECT_NEAR(v.z, 0.0f, 1e-4f);
        }
    }
}

TEST(ThrowScript, TheHudShowsThePowerAndADrawOnlyWritesToTheLog) {
    BlastYard y;
    auto* t = y.world.createObject("Hand").addComponent<ThrowScript>();
    // The power is set by hand and no button is pressed, so it is still there when the HUD draws.
    t->thePower = 12.345678f;
    y.frames(1);
    const auto& list = y.world.system<Gui>().drawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].text, " Power: ");
    EXPECT_EQ(list[0].rect, (Rect{40, 620, 60, 60}));
    // The number is shown with seven significant digits, so 12.345678 is rounded to 12.34568.
    EXPECT_EQ(list[1].text, "12.34568");
    EXPECT_EQ(list[1].rect, (Rect{100, 620, 60, 60}));
    LogCapture log;
    t->object().sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"drawing"}));
}

TEST(RotateBullet, TurnsItsObjectAboutItsOwnVerticalAxisByARandomAngle) {
    BlastYard y;
    std::vector<float> turns;
    for (int i = 0; i < 5; ++i) {
        auto& o = y.world.createObject("Bullet");
        // The tilt of 10 degrees separates the bullet's own up axis from the world's. A turn about
        // the world's axis would swing the tilted one round and fail the check below.
        o.setLocalEulerAngles({10, 0, 0});
        o.addComponent<RotateBullet>();
        y.frames(1);
        const Vec3 up = o.up();
        const Vec3 tipped = math::euler(10, 0, 0) * math::up();
        EXPECT_NEAR(math::dot(up, tipped), 1.0f, 1e-4f) << "the turn is about its own up axis";
        turns.push_back(o.localEulerAngles().y);
    }
    std::sort(turns.begin(), turns.end());
    // After sorting, a first and last value that differ mean that the five angles are not all
    // equal. Single repeats are allowed.
    EXPECT_NE(turns.front(), turns.back());
}
