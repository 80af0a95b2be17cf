// The launcher mode: projectiles from the launch point in the firearm's axes, kept off the player,
// and the launcher reload with its visible rocket model.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::WeaponRig;
using Mode = WeaponScriptNEW::fireMode;

namespace {

// A firearm in launcher mode with the objects the script refers to. The firearm is turned away
// from the world's forward axis, and the projectile has no gravity, so its velocity stays as it
// was launched.
struct Launcher : WeaponRig {
    AudioClip reloadSound{"launcherReload", 1.0f}, empty{"empty", 0.1f};
    AnimationClip fireGL{"FireGL", 0.3f}, reloadClip{"reloadlauncher", 2.0f}, drawClip{"Draw", 1.0f}, fireClip{"Fire", 0.2f};
    Renderer* rocketModel = nullptr;
    Animation* gl = nullptr;
    Animation* model = nullptr;
    Collider* playerCollider = nullptr;

    explicit Launcher(bool withRocket = true) {
        playerCollider = playerObj->addComponent<BoxCollider>();
        // Makes the player an obstacle in the projectile's way, so that a launch without the
        // ignored collision would be stopped or deflected.
        static_cast<BoxCollider*>(playerCollider)->setSize({1, 4, 1});
        gunObj->setLocalEulerAngles({0, 90, 0});  // the firearm looks down +x
        gunObj->addComponent<AudioSource>();
        gun->firstMode = Mode::launcher;
        gun->secondMode = Mode::semi;
        gun->fireRateFirstMode = 0.5f;
        gun->soundReloadLauncher = &reloadSound;
        gun->soundEmpty = &empty;
        // Shares its name with the launched copies; grenades() counts only those, because the
        // template does not turn up among the world's objects.
        auto& proj = world.createTemplateObject("Grenade");
        proj.addComponent<RigidBody>()->setUseGravity(false);
        proj.addComponent<SphereCollider>()->setRadius(0.05f);
        gun->projectilePrefab = ObjectRef(proj);
        auto& launch = world.createObject("LaunchPoint", gunObj);
        launch.setLocalPosition({0, -0.1f, 0.5f});
        gun->launchPosition = ObjectRef(launch);
        auto& glObj = world.createObject("GL", gunObj);
        gl = glObj.addComponent<Animation>();
        gl->playAutomatically = false;
        gl->clips = {&fireGL};
        gun->fireLauncherAnimGO = ObjectRef(glObj);
        auto& m = world.createObject("Model", gunObj);
        model = m.addComponent<Animation>();
        model->playAutomatically = false;
        model->clips = {&reloadClip, &drawClip, &fireClip};
        gun->weaponAnim = ObjectRef(m);
        // Nothing here hands the model to the script, which has to find it by this name below the
        // firearm. Without it rocketModel stays null, so tests built that way must not use it.
        if (withRocket) rocketModel = world.createObject("RPGrocket", gunObj).addComponent<Renderer>();
    }
    std::vector<SceneObject*> grenades() const {
        std::vector<SceneObject*> out;
        for (auto* o : world.allObjects())
            if (o->name() == "Grenade") out.push_back(o);
        return out;
    }
};

}  // namespace

TEST(WeaponScriptNEWLauncher, ProjectileLeavesInTheFirearmsAxesAndIgnoresThePlayer) {
    Launcher l;
    l.drawAndWait();
    ASSERT_EQ(l.gun->rocket.get(), l.world.find("Player/WeaponHolder/Rifle/RPGrocket"));
    l.press("CheckFireSemi");
    l.frames(1);
    auto g = l.grenades();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_NEAR(math::distance(g[0]->position(), l.gun->launchPosition->position()), 0.0f, 1e-4f);
    auto* body = g[0]->getComponent<RigidBody>();
    // With the firearm yawed by 90 degrees its forward is +x; a launch along the world's axes
    // would give a velocity in z instead.
    EXPECT_NEAR(math::distance(body->velocity(), Vec3(30, 0, 0)), 0.0f, 1e-3f);
    EXPECT_TRUE(PhysicsWorld::of(l.world).isCollisionIgnored(*g[0]->getComponent<Collider>(), *l.playerCollider));
    EXPECT_TRUE(l.gl->isPlaying("FireGL"));
    EXPECT_EQ(l.gun->projectiles, 19);
    EXPECT_EQ(l.gun->bulletsLeft, 50);  // bullets are another mode's
    // Half a second at 60 frames a second, in which 30 units a second carry the projectile about
    // 15 units.
    l.frames(30);
    EXPECT_GT(g[0]->position().x, 10.0f);  // it flew off through the player's box
}

TEST(WeaponScriptNEWLauncher, AutomaticReloadHidesTheRocketForPartOfIt) {
    Launcher l;
    // Set before the draw and the shot, as the shot itself starts the reload when this is on and
    // projectiles remain.
    l.gun->canReloadLauncher = true;
    l.drawAndWait();
    l.press("CheckFireSemi");
    // The zero point for the times measured below.
    double shot = l.world.time().time;
    l.frames(1);
    EXPECT_TRUE(l.gun->launcjerReload);
    EXPECT_FALSE(l.gun->canSwicthMode);
    EXPECT_FALSE(l.rocketModel->enabled());
    // The reload waits 0.5 s before its sound and animation start, so this looks just after that
    // moment. The rocket has been hidden since the shot.
    l.seconds(0.55);
    ASSERT_EQ(l.world.system<AudioSystem>().startsOf("launcherReload").size(), 1u);
    EXPECT_TRUE(l.model->isPlaying("reloadlauncher"));
    EXPECT_FLOAT_EQ(l.model->state("reloadlauncher")->speed, 1.2f);
    l.holdFire(true);  // no projectile while the reload runs
    // A value of -1 means not seen yet; the loop stores just the first frame in which each change
    // shows.
    double shown = -1, over = -1;
    // The reload ends at 2.5 s and the fire rate adds at most 0.5 s, so the held button's second
    // shot comes by 3.0 s. Ending at 3.2 s leaves room for it, but not for a third, which would
    // need another full reload.
    while (l.world.time().time - shot < 3.2) {
        l.frames(1);
        double t = l.world.time().time - shot;
        if (shown < 0 && l.rocketModel->enabled()) shown = t;
        if (over < 0 && !l.gun->launcjerReload) {
            over = t;
            EXPECT_TRUE(l.gun->canSwicthMode);
            EXPECT_EQ(l.grenades().size(), 1u);
        }
    }
    // With a reload time of 2 s the rocket returns at about 1.33 s, well before the reload is
    // over. The tolerance is one and a half frames.
    EXPECT_NEAR(shown, 2.0 / 1.5, 1.5 / 60);  // hidden for launcherReloadTime / 1.5
    EXPECT_NEAR(over, 2.5, 1.5 / 60);         // 0.5 + launcherReloadTime
    // The refused requests kept the fire rate ticking; the held button fires within one more.
    EXPECT_EQ(l.grenades().size(), 2u);
}

TEST(WeaponScriptNEWLauncher, LastProjectileHidesTheRocketAndThenDryFires) {
    Launcher l;
    l.gun->canReloadLauncher = true;
    l.gun->projectiles = 1;
    l.drawAndWait();
    l.press("CheckFireSemi");
    l.frames(1);
    EXPECT_EQ(l.gun->projectiles, 0);
    // With nothing left to load the shot starts no reload, even though automatic reloading is on.
    EXPECT_FALSE(l.gun->launcjerReload);
    EXPECT_FALSE(l.rocketModel->enabled());
    // Longer than the 1.33 s after which a reload would show the rocket again.
    l.seconds(2.0);
    EXPECT_FALSE(l.rocketModel->enabled());  // stays hidden: nothing to show
    l.press("CheckFireSemi");
    l.frames(1);
    EXPECT_TRUE(l.gun->playing);
    EXPECT_EQ(l.world.system<AudioSystem>().startsOf("empty").size(), 1u);
    l.gun->projectiles = 3;  // a rocket pick-up
    // Whoever adds projectiles from outside calls this afterwards to bring back the model that the
    // last shot hid.
    l.gun->EnableProjectileRenderer();
    EXPECT_TRUE(l.rocketModel->enabled());
}

TEST(WeaponScriptNEWLauncher, WorksWithoutARocketModel) {
    Launcher l(false);
    l.gun->canReloadLauncher = true;
    l.drawAndWait();
    EXPECT_FALSE(l.gun->rocket);
    l.press("CheckFireSemi");
    // Outlasts the 2.5 s reload, which must run to its end and clear its flags with no model to
    // hide or show.
    l.seconds(3.0);
    EXPECT_EQ(l.grenades().size(), 1u);
    EXPECT_FALSE(l.gun->launcjerReload);
    EXPECT_TRUE(l.gun->canSwicthMode);
}

// Put away mid-reload (deactivating ends the reload in its wait), the launcher comes back from its
// next draw with the rocket in the tube and fires again.
TEST(WeaponScriptNEWLauncher, AReloadCutShortByAPutAwayDoesNotBlockTheNextShot) {
    Launcher l;
    l.gun->canReloadLauncher = true;
    l.drawAndWait();
    l.press("CheckFireSemi");
    // Falls into the reload's first 0.5 s wait, with the rocket hidden and the flag set. Ending
    // the routine here means that neither is undone by the reload itself, so the next draw has to
    // restore both.
    l.seconds(0.3);
    ASSERT_TRUE(l.gun->launcjerReload);
    ASSERT_FALSE(l.rocketModel->enabled());
    l.putAwayAndRedraw();
    l.seconds(l.gun->drawTime + 0.05);
    EXPECT_FALSE(l.gun->launcjerReload);
    EXPECT_TRUE(l.rocketModel->enabled());
    l.press("CheckFireSemi");
    l.frames(1);
    // The first shot's projectile is still in the world, so the second shot makes two.
    EXPECT_EQ(l.grenades().size(), 2u);
}
