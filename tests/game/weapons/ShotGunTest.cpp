// The shotgun: pellets per pull, one shell and one kick a pull, the enemy pause of its pellets, the
// whole-magazine reload (and the reload a draw must not double), the dry click, its glide and HUD.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/render/Renderer.h"
#include "game/weapons/ShotGunScriptNEW.h"

#include <gtest/gtest.h>

#include <set>

using namespace rm;
using weapons_test::DamageRecorder;

namespace {

// A shotgun with every impact template, its sounds and clips, aimed down +z from (0, 1.6, 0).
struct Shotgun : weapons_test::WeaponRigOf<ShotGunScriptNEW> {
    AudioClip fire{"fire", 0.4f}, empty{"empty", 0.1f}, reload{"reload", 1.0f}, drawn{"drawn", 0.5f};
    AnimationClip fireClip{"ShotgunFire", 0.3f}, dryClip{"Fire", 0.3f}, drawClip{"Draw", 1.0f},
        reloadClip{"ShotgunReload", 2.0f};
    Animation* anim = nullptr;
    SceneObject* model = nullptr;
    SceneObject* click = nullptr;

    Shotgun() {
        weapons_test::giveImpactTemplates(world, *gun);
        gun->layerMask = LayerMask::all();
        gun->soundFire = &fire;
        gun->soundEmpty = &empty;
        gun->soundReload = &reload;
        gun->soundDraw = &drawn;
        gunObj->addComponent<AudioSource>()->playOnAwake = false;
        click = &world.createObject("Click", gunObj);
        click->addComponent<AudioSource>()->playOnAwake = false;
        gun->soundGO = ObjectRef(click);
        model = &world.createObject("Model", gunObj);
        anim = model->addComponent<Animation>();
        anim->playAutomatically = false;
        anim->clips = {&fireClip, &dryClip, &drawClip, &reloadClip};
        gun->weaponAnim = ObjectRef(model);
        gun->kickGO = ObjectRef(model);
    }
    void pull() {
        press("CheckFireSemi");
        frames(1);
    }
    std::vector<SceneObject*> named(const std::string& n) const { return weapons_test::objectsNamed(world, n); }
    std::size_t heard(const char* clip) { return world.system<AudioSystem>().startsOf(clip).size(); }
    float pitch() const {
        float x = model->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
};

}  // namespace

TEST(ShotGunScriptNEW, OnePullCastsTenPelletsSpendsOneShellAndKicksOnce) {
    Shotgun s;
    auto& wall = weapons_test::box(s.world, "Wall", "Concrete", {0, 1.6f, 10});
    s.drawAndWait();
    s.pull();
    auto holes = s.named("HoleConcrete");
    ASSERT_EQ(holes.size(), 10u);
    std::set<std::pair<float, float>> spots;
    for (auto* h : holes) {
        EXPECT_EQ(h->parent(), &wall);
        // The fixed spread of 0.2: at most 0.002 per metre on each side axis, the face 9.5 m out.
        EXPECT_LE(std::abs(h->position().x), 9.5f * 0.002f + 1e-3f);
        EXPECT_LE(std::abs(h->position().y - 1.6f), 9.5f * 0.002f + 1e-3f);
        spots.insert({h->position().x, h->position().y});
    }
    EXPECT_EQ(spots.size(), 10u);  // each pellet its own ray
    EXPECT_EQ(s.gun->bulletsLeft, 49);
    EXPECT_NEAR(s.pitch(), -0.5f, 1e-4f);
    EXPECT_TRUE(s.anim->isPlaying("ShotgunFire"));
    // The gun's own source, restarted by every pellet: no "One shot audio" objects.
    EXPECT_EQ(s.heard("fire"), 10u);
    EXPECT_TRUE(s.named("One shot audio").empty());
}

TEST(ShotGunScriptNEW, TenPelletsOnAnEnemyDealTenDamagesAndBleedThreeHundredthsLater) {
    Shotgun s;
    auto& enemy = weapons_test::box(s.world, "Zombie", "Enemy", {0, 1.6f, 10});
    auto* got = enemy.addComponent<DamageRecorder>();
    s.drawAndWait();
    s.pull();
    EXPECT_EQ(got->got, std::vector<float>(10, 50.0f));
    EXPECT_TRUE(s.named("Blood").empty());
    EXPECT_EQ(s.heard("fire"), 0u);  // the pellets' feedback waits for the pause
    EXPECT_EQ(s.gun->bulletsLeft, 49);  // the shell and the kick belong to the pull
    EXPECT_NEAR(s.pitch(), -0.5f, 1e-4f);
    s.frames(1);  // 1/60 s: still waiting
    EXPECT_TRUE(s.named("Blood").empty());
    s.frames(1);  // 2/60 s > 0.03 s
    auto blood = s.named("Blood");
    ASSERT_EQ(blood.size(), 10u);
    for (auto* b : blood) EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(s.heard("fire"), 10u);
}

TEST(ShotGunScriptNEW, HoldingTheButtonPullsOncePerFireRate) {
    Shotgun s;
    s.gun->fireRate = 0.095f;  // just under six frames, away from a tie with the frame clock
    s.drawAndWait();
    s.holdFire(true);
    auto frames = s.shotFrames(60);
    ASSERT_EQ(frames.size(), 10u);  // every sixth frame in one second at 60 frames a second
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 6);
    EXPECT_EQ(s.gun->bulletsLeft, 40);
}

TEST(ShotGunScriptNEW, ReloadTakesAWholeMagazineAndNothingWithoutOne) {
    Shotgun s;
    s.drawAndWait();
    s.gun->magazines = 1;
    s.gun->bulletsLeft = 3;
    s.press("Reload");
    s.frames(1);
    EXPECT_TRUE(s.gun->reloading);
    EXPECT_TRUE(s.anim->isPlaying("ShotgunReload"));
    EXPECT_EQ(s.heard("reload"), 1u);
    s.seconds(3.05);
    EXPECT_EQ(s.gun->bulletsLeft, 50);
    EXPECT_EQ(s.gun->magazines, 0);
    EXPECT_FALSE(s.gun->reloading);
    s.gun->bulletsLeft = 3;
    s.press("Reload");
    s.frames(1);
    EXPECT_FALSE(s.gun->reloading);  // set and cleared at once
    EXPECT_EQ(s.gun->bulletsLeft, 3);
    EXPECT_EQ(s.heard("reload"), 1u);
}

// The end of a draw clears `reloading` while a reload started during the draw still waits; a second
// "Reload" then must not start beside it and spend another magazine for the same refill.
TEST(ShotGunScriptNEW, AReloadDuringADrawIsNotDoubledWhenTheDrawEnds) {
    Shotgun s;
    s.frames(1);  // start entries
    s.gun->bulletsLeft = 10;
    s.gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    s.press("Reload");
    s.seconds(1.6);  // the draw is over, the reload (3 s) still waits
    EXPECT_FALSE(s.gun->reloading);  // as the draw leaves it
    EXPECT_TRUE(s.gun->selected);
    s.press("Reload");
    s.frames(1);
    EXPECT_EQ(s.heard("reload"), 1u);
    s.seconds(1.5);  // the first reload ends
    EXPECT_EQ(s.gun->bulletsLeft, 50);
    EXPECT_EQ(s.gun->magazines, 4);
    s.seconds(3.0);
    EXPECT_EQ(s.gun->magazines, 4);
}

// The weapon manager puts the shotgun away by deactivating it, which ends the dry click and the
// reload in their waits; after the next draw neither may be refused.
TEST(ShotGunScriptNEW, AClickAndAReloadCutShortByAPutAwayDoNotBlockLaterOnes) {
    Shotgun s;
    s.drawAndWait();
    s.gun->bulletsLeft = 0;
    s.pull();
    s.press("Reload");
    s.frames(1);
    ASSERT_TRUE(s.gun->playing);
    ASSERT_TRUE(s.gun->reloading);
    s.putAwayAndRedraw();
    s.seconds(1.55);
    EXPECT_FALSE(s.gun->reloading);
    EXPECT_EQ(s.gun->magazines, 5);
    s.pull();
    EXPECT_EQ(s.heard("empty"), 2u);
    s.press("Reload");
    s.frames(1);
    EXPECT_TRUE(s.gun->reloading);
    s.seconds(3.05);
    EXPECT_EQ(s.gun->bulletsLeft, 50);
    EXPECT_EQ(s.gun->magazines, 4);
}

// The empty click at most once per 0.2 s; without a click object or a clip it is skipped and the
// timing kept.
TEST(ShotGunScriptNEW, DryPullsClickOncePerFifthOfASecondEvenWithoutAClickSound) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        Shotgun s;
        if (variant == 1) s.gun->soundGO = nullptr;
        if (variant == 2) s.gun->soundEmpty = nullptr;
        s.drawAndWait();
        s.gun->bulletsLeft = 0;
        s.holdFire(true);
        s.frames(1);
        EXPECT_TRUE(s.gun->playing);
        s.seconds(0.1);
        EXPECT_TRUE(s.gun->playing);
        s.seconds(0.35);
        s.holdFire(false);
        s.frames(1);
        EXPECT_EQ(s.heard("empty"), variant == 0 ? 3u : 0u);  // at 0, 0.2 and 0.4 s
        EXPECT_EQ(s.gun->bulletsLeft, 0);
        EXPECT_NEAR(s.pitch(), 0.0f, 1e-4f);
        s.seconds(0.25);
        EXPECT_FALSE(s.gun->playing);
    }
}

TEST(ShotGunScriptNEW, AimIgnoresRunAndTheRenderersComeBackWhenItLeavesTheSights) {
    Shotgun s;
    s.gun->aimPosition = {0, -0.1f, 0.2f};
    auto& flash = s.world.createObject("muzzle_flash", s.gunObj);
    auto* flashRenderer = flash.addComponent<Renderer>();
    auto* body = s.model->addComponent<Renderer>();
    s.drawAndWait();
    s.world.input().buttonDown("Run");
    s.press("Aiming");
    s.seconds(0.3);
    EXPECT_TRUE(s.gun->aiming);
    EXPECT_EQ(s.gunObj->localPosition(), s.gun->aimPosition);  // running does not lower it
    s.world.input().buttonUp("Run");
    body->setEnabled(false);
    flashRenderer->setEnabled(false);
    s.press("Aiming");
    s.frames(2);
    EXPECT_FALSE(s.gun->aiming);
    EXPECT_TRUE(body->enabled());
    EXPECT_FALSE(flashRenderer->enabled());  // the muzzle flash keeps its own state
}

TEST(ShotGunScriptNEW, HudShowsAmmoAndTheCrosshairOnlyAtTheHip) {
    Shotgun s;
    Texture cross;
    cross.width = 65;
    cross.height = 33;
    s.gun->crosshair = &cross;
    s.gun->aimPosition = {0, -0.1f, 0.2f};
    auto items = [&] {
        std::vector<GuiDrawItem> out;
        for (auto& i : s.world.system<Gui>().drawList())
            if (i.owner.find(":ShotGunScriptNEW") != std::string::npos) out.push_back(i);
        return out;
    };
    s.frames(1);
    EXPECT_TRUE(items().empty());  // not drawn yet
    s.drawAndWait();
    auto hip = items();
    ASSERT_EQ(hip.size(), 4u);
    EXPECT_EQ(hip[0].text, "Ammo : ");
    EXPECT_EQ(hip[1].text, "50");
    EXPECT_EQ(hip[2].text, " / 5");
    EXPECT_EQ(hip[0].rect, (Rect{1280 - 200, 720 - 35, 200, 80}));
    EXPECT_EQ(hip[3].texture, &cross);
    EXPECT_EQ(hip[3].rect, (Rect{(1280 - 32) / 2, (720 - 16) / 2, 32, 16}));
    s.press("Aiming");
    s.frames(2);
    EXPECT_EQ(items().size(), 3u);  // no crosshair while aiming
}
