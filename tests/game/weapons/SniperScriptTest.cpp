// The touch-driven scoped rifle: one shot per request, the shot in the view's axes, the enemy pause,
// the scope after the glide time with its overlay and zoom, the put-away, and the values a scene may
// get wrong.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/weapons/SniperScript.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::DamageRecorder;

namespace {

// A scoped rifle under the holder at (0, 1.6, 0), with both cameras, looking down +z.
struct Sniper : weapons_test::WeaponRigOf<SniperScript> {
    AudioClip fire{"fire", 0.3f}, empty{"empty", 0.1f}, reload{"reload", 1.0f};
    AnimationClip fireClip{"sniperFire", 0.3f}, drawClip{"Draw", 1.0f}, reloadClip{"Reload", 2.0f};
    Texture scope;
    Animation* anim = nullptr;
    SceneObject* model = nullptr;
    Camera* mainCam = nullptr;
    Camera* weaponCam = nullptr;
    Renderer* body = nullptr;
    Renderer* flash = nullptr;

    Sniper() {
        auto& camObj = world.createObject("Main Camera", playerObj);
        camObj.setTag("MainCamera");
        camObj.setLocalPosition({0, 1.6f, 0});
        mainCam = camObj.addComponent<Camera>();
        mainCam->fieldOfView = 60;
        auto& wcObj = world.createObject("Weapon Camera", playerObj);
        wcObj.setTag("WeaponCamera");
        weaponCam = wcObj.addComponent<Camera>();
        weaponCam->fieldOfView = 50;
        weapons_test::giveImpactTemplates(world, *gun);
        gun->layerMask = LayerMask::all();
        gun->soundFire = &fire;
        gun->soundEmpty = &empty;
        gun->soundReload = &reload;
        scope.width = 1280;
        scope.height = 720;
        gun->scopeTexture = &scope;
        gun->aimPosition = {0, -0.1f, 0.2f};
        gunObj->addComponent<AudioSource>()->playOnAwake = false;
        model = &world.createObject("Model", gunObj);
        anim = model->addComponent<Animation>();
        anim->playAutomatically = false;
        anim->clips = {&fireClip, &drawClip, &reloadClip};
        body = model->addComponent<Renderer>();
        gun->weaponAnim = ObjectRef(model);
        gun->kickGO = ObjectRef(model);
        auto& flashObj = world.createObject("muzzle_flash", model);
        flash = flashObj.addComponent<Renderer>();
        gun->muzzleFlash = Ref<Renderer>(flash);
    }
    void fireOnce() {
        press("CheckFireSemi");
        frames(1);
    }
    std::size_t heard(const char* clip) { return world.system<AudioSystem>().startsOf(clip).size(); }
    float pitch() const {
        float x = model->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    std::vector<GuiDrawItem> scopeDrawn() {
        std::vector<GuiDrawItem> out;
        for (auto& i : world.system<Gui>().drawList())
            if (i.texture == &scope) out.push_back(i);
        return out;
    }
};

}  // namespace

TEST(SniperScript, TwoRequestsInOneFrameFireOneShot) {
    Sniper s;
    s.drawAndWait();
    s.holdFire(true);
    s.press("CheckFireSemi");  // a second post in the same frame
    s.frames(1);
    s.holdFire(false);
    EXPECT_EQ(s.gun->bulletsLeft, 49);
    EXPECT_EQ(s.heard("fire"), 1u);
    // After a pause longer than the fire rate the next request fires at once.
    s.seconds(0.5);
    s.fireOnce();
    EXPECT_EQ(s.gun->bulletsLeft, 48);
}

TEST(SniperScript, AnEnemyHitWaitsTwoHundredthsForItsFeedbackAndOtherHitsDoNot) {
    struct Case {
        const char* tag;
        bool damaged;
        bool paused;
        const char* effect;
    } cases[] = {
        {"Enemy", true, true, "Blood"},
        {"Concrete", true, false, "HoleConcrete"},
        {"canBeUsed", true, false, nullptr},
        {"Radar", false, false, nullptr},  // pushed, nothing else
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Sniper s;
        auto& target = weapons_test::box(s.world, "Target", c.tag, {0, 1.6f, 20}, nullptr, 1.0f);
        auto* got = target.addComponent<DamageRecorder>();
        s.drawAndWait();
        s.fireOnce();
        EXPECT_EQ(got->got, c.damaged ? std::vector<float>{50} : std::vector<float>{});
        EXPECT_EQ(s.gun->bulletsLeft, c.paused ? 50 : 49);
        EXPECT_EQ(s.heard("fire"), c.paused ? 0u : 1u);
        EXPECT_NEAR(s.pitch(), c.paused ? 0.0f : -0.5f, 1e-4f);
        s.frames(2);  // 0.033 s
        EXPECT_EQ(s.gun->bulletsLeft, 49);
        EXPECT_EQ(s.heard("fire"), 1u);
        EXPECT_NEAR(s.pitch(), -0.5f, 1e-4f);
        std::size_t effects = 0;
        for (const char* n : {"Blood", "HoleConcrete", "HoleUntagged"}) effects += weapons_test::objectsNamed(s.world, n).size();
        EXPECT_EQ(effects, c.effect ? 1u : 0u);
        if (c.effect) {
            EXPECT_EQ(weapons_test::objectsNamed(s.world, c.effect).size(), 1u);
        }
        EXPECT_GT(target.getComponent<RigidBody>()->velocity().z, 0.1f);
    }
}

TEST(SniperScript, ShotsAreTurnedInTheMainCamerasAxes) {
    Sniper s;
    auto& side = weapons_test::box(s.world, "Side", "Concrete", {20, 1.6f, 0});
    auto* got = side.addComponent<DamageRecorder>();
    s.drawAndWait();
    s.world.findWithTag("MainCamera")->setLocalEulerAngles({0, 90, 0});  // the view looks along +x
    s.fireOnce();
    EXPECT_EQ(got->got, std::vector<float>{50});
}

TEST(SniperScript, TheScopeComesAfterTheGlideTimeAndRunLeavesItAtOnce) {
    Sniper s;
    s.gun->aimPosition = {0, -0.1f, 5.0f};  // far: the glide is slower than the scope
    s.gun->aimSpeed = 0.25f;
    s.drawAndWait();
    s.press("Aiming");
    s.frames(2);
    EXPECT_TRUE(s.gun->aiming);
    EXPECT_FALSE(s.gun->inScope);
    EXPECT_TRUE(s.scopeDrawn().empty());
    s.seconds(0.25);
    EXPECT_TRUE(s.gun->inScope);
    EXPECT_FALSE(s.body->enabled());
    EXPECT_FALSE(s.flash->enabled());
    auto overlay = s.scopeDrawn();
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0].rect, (Rect{0, 0, 1280, 720}));
    // In the scope the main camera narrows at 40 / 0.5 degrees a second, the weapon camera to 40.
    float before = s.mainCam->fieldOfView;
    s.frames(6);
    EXPECT_NEAR(before - s.mainCam->fieldOfView, 80.0f * 6 / 60, 0.01f);
    s.seconds(0.5);
    EXPECT_FLOAT_EQ(s.mainCam->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(s.weaponCam->fieldOfView, 40.0f);
    // A shot in the scope shows no muzzle flash.
    s.fireOnce();
    EXPECT_EQ(s.gun->m_LastFrameShot, static_cast<int>(s.world.time().frameCount) - 1);
    EXPECT_FALSE(s.flash->enabled());

    s.world.input().buttonDown("Run");
    s.frames(1);
    EXPECT_FALSE(s.gun->inScope);
    EXPECT_TRUE(s.body->enabled());
    EXPECT_TRUE(s.scopeDrawn().empty());
    s.seconds(0.3);  // back out at 300 degrees a second
    EXPECT_FLOAT_EQ(s.mainCam->fieldOfView, 60.0f);
}

TEST(SniperScript, APutAwayInTheScopeResetsTheViewAndTheNextDrawReturnsToIt) {
    Sniper s;
    s.drawAndWait();
    s.press("Aiming");
    s.seconds(1.0);
    ASSERT_TRUE(s.gun->inScope);
    s.gunObj->sendMessage("Deselect", {}, SendOptions::DontRequireReceiver);
    EXPECT_FALSE(s.gun->inScope);
    EXPECT_FLOAT_EQ(s.mainCam->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(s.weaponCam->fieldOfView, 50.0f);
    EXPECT_EQ(s.gunObj->localPosition(), s.gun->hipPosition);
    EXPECT_TRUE(s.body->enabled());
    EXPECT_TRUE(s.gun->aimingc);  // kept
    s.gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    s.seconds(s.gun->drawTime + 0.02);
    EXPECT_TRUE(s.gun->inScope);  // its first selected frame: the scope time has long passed
}

TEST(SniperScript, NothingButReloadWorksBeforeTheDraw) {
    Sniper s;
    s.frames(1);
    s.gun->bulletsLeft = 12;
    s.gun->magazines = 3;
    s.fireOnce();
    s.press("Aiming");
    s.frames(1);
    EXPECT_EQ(s.gun->bulletsLeft, 12);
    EXPECT_FALSE(s.gun->aimingc);
    EXPECT_TRUE(s.world.system<Gui>().drawList().empty());
    s.press("Reload");
    s.seconds(2.05);
    EXPECT_EQ(s.gun->bulletsLeft, 50);
    EXPECT_EQ(s.gun->magazines, 2);
}

TEST(SniperScript, AnEmptyMagazineClicksAFifthOfASecondLaterWithoutARoundOrAKick) {
    Sniper s;
    s.drawAndWait();
    s.gun->bulletsLeft = 0;
    s.fireOnce();
    EXPECT_TRUE(s.gun->playing);
    EXPECT_EQ(s.heard("empty"), 0u);
    s.seconds(0.2);
    EXPECT_EQ(s.heard("empty"), 1u);
    s.fireOnce();  // still within the 0.4 s
    s.seconds(0.25);
    EXPECT_FALSE(s.gun->playing);
    EXPECT_EQ(s.heard("empty"), 1u);
    EXPECT_EQ(s.gun->bulletsLeft, 0);
    EXPECT_NEAR(s.pitch(), 0.0f, 1e-4f);
}

// Put away (deactivated) during the empty click's 0.4 s, the rifle clicks again after its next draw.
TEST(SniperScript, AClickCutShortByAPutAwayDoesNotSilenceLaterOnes) {
    Sniper s;
    s.drawAndWait();
    s.gun->bulletsLeft = 0;
    s.fireOnce();
    ASSERT_TRUE(s.gun->playing);
    s.putAwayAndRedraw();
    s.seconds(1.05);
    s.fireOnce();
    s.seconds(0.25);
    EXPECT_EQ(s.heard("empty"), 1u);
}

// A scene may set what the class would never choose: no glide or zoom time, a fire rate of zero or
// less, a negative round count, a player walking by the capsule or no player at all.
TEST(SniperScript, SceneValuesThatWouldDivideByZeroOrLoopForEverAreSafe) {
    {
        Sniper s;
        s.gun->aimSpeed = 0;
        s.gun->zoomSpeed = 0;
        s.drawAndWait();
        s.press("Aiming");
        s.frames(2);
        EXPECT_EQ(s.gunObj->localPosition(), s.gun->aimPosition);
        EXPECT_TRUE(s.gun->inScope);
        EXPECT_FLOAT_EQ(s.mainCam->fieldOfView, 40.0f);
    }
    for (float rate : {0.0f, -1.0f}) {
        SCOPED_TRACE(rate);
        Sniper s;
        s.gun->fireRate = rate;
        s.drawAndWait();
        s.fireOnce();
        s.frames(1);
        EXPECT_EQ(s.gun->bulletsLeft, 49);  // one shot for one request
    }
    {
        Sniper s;
        s.drawAndWait();
        s.gun->bulletsLeft = -3;
        s.fireOnce();
        s.frames(1);
        EXPECT_EQ(s.gun->bulletsLeft, -3);
    }
    {
        Sniper s;
        auto* capsule = s.playerObj->addComponent<CharacterCapsule>();
        s.drawAndWait();
        const float rest = s.gun->triggerTime;
        EXPECT_FLOAT_EQ(rest, 1.5f);
        capsule->move(Vec3(0, 0, 0.1f));  // 6 metres a second at 60 frames a second
        s.frames(1);
        EXPECT_GT(s.gun->triggerTime, rest);
    }
    {
        Sniper s;
        s.world.destroy(*s.playerObj);  // with the weapon under it gone too, nothing to ask
        s.frames(2);
    }
}

// The end of a draw clears `reloading` while a reload started during it still waits.
TEST(SniperScript, AReloadDuringADrawIsNotDoubledWhenTheDrawEnds) {
    Sniper s;
    s.frames(1);
    s.gun->bulletsLeft = 10;
    s.gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    s.press("Reload");
    s.seconds(1.1);
    EXPECT_FALSE(s.gun->reloading);
    s.press("Reload");
    s.seconds(1.0);
    EXPECT_EQ(s.gun->bulletsLeft, 50);
    EXPECT_EQ(s.gun->magazines, 4);
    s.seconds(2.5);
    EXPECT_EQ(s.gun->magazines, 4);
    EXPECT_EQ(s.heard("reload"), 1u);
}

TEST(SniperScript, HudCountsRoundsAndOpensTheCrosshairWithTheSpread) {
    Sniper s;
    Texture h, v;
    h.width = 15;
    h.height = 5;
    v.width = 5;
    v.height = 15;
    s.gun->crosshairFirstModeHorizontal = &h;
    s.gun->crosshairFirstModeVertical = &v;
    s.drawAndWait();
    std::vector<GuiDrawItem> items;
    for (auto& i : s.world.system<Gui>().drawList())
        if (i.owner.find(":SniperScript") != std::string::npos) items.push_back(i);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].text, "Bullets : ");
    EXPECT_EQ(items[1].text, "50");
    EXPECT_EQ(items[2].text, " / 5");
    // At rest at the hip the spread is 1.5: 9 pixels out.
    EXPECT_EQ(items[3].rect, (Rect{(15 + 1280) / 2 + 9.0f, (720 - 5) / 2, 15, 5}));
    EXPECT_EQ(items[3].texture, &h);
    EXPECT_EQ(items[4].texture, &v);
}
