// The button-driven scoped rifle: the spread per press, its own impact rows, the counts every rifle
// shares, the breath hold, the recoil pivot, the empty click's reload and the drop request.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenText.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"
#include "engine/render/Camera.h"
#include "game/weapons/SniperRifleScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using namespace rm;
using weapons_test::DamageRecorder;

namespace {

// Downs and ups count only in the frame a device delivers them; this delivers them at the start of
// the next frame.
struct NextFrame : InputSource {
    std::vector<std::pair<bool, std::string>> buttons, keys;  // (down, name)
    void feed(Input& input, std::uint64_t, double) override {
        for (auto& [down, name] : buttons) down ? input.buttonDown(name) : input.buttonUp(name);
        for (auto& [down, name] : keys) down ? input.keyDown(name) : input.keyUp(name);
        buttons.clear();
        keys.clear();
    }
};

// A rifle under the holder at (0, 1.6, 0) looking down +z, with its sway models, breath source,
// recoil pivot, counts texts and crosshair, and both cameras.
struct Rifle : weapons_test::WeaponRigOf<SniperRifleScript> {
    AudioClip fire{"fire", 0.3f}, empty{"empty", 0.1f}, reload{"reload", 1.0f}, breath{"breath", 2.0f};
    AnimationClip fireClip{"sniperFire", 0.3f}, dryClip{"Fire", 0.3f}, reloadClip{"Reload", 2.0f};
    AnimationClip aimClip{"aim", 2.0f, WrapMode::Loop}, steadyClip{"IdleBreath", 1.0f};
    Animation* anim = nullptr;
    Animation* sway = nullptr;
    Animation* sway2 = nullptr;
    AudioSource* breathSource = nullptr;
    Camera* mainCam = nullptr;
    Camera* weaponCam = nullptr;
    SceneObject* pivot = nullptr;
    SceneObject* kick1 = nullptr;
    ScreenText* bullets = nullptr;
    ScreenText* clipsText = nullptr;
    ScreenTexture* cross = nullptr;
    std::shared_ptr<NextFrame> next = std::make_shared<NextFrame>();

    Rifle() {
        world.input().setSource(next);
        auto& camObj = world.createObject("Main Camera", playerObj);
        camObj.setTag("MainCamera");
        mainCam = camObj.addComponent<Camera>();
        auto& wcObj = world.createObject("Weapon Camera", playerObj);
        wcObj.setTag("WeaponCamera");
        weaponCam = wcObj.addComponent<Camera>();
        gun->layerMask = LayerMask::all();
        gun->soundFire = &fire;
        gun->soundEmpty = &empty;
        gun->soundReload = &reload;
        gun->aimSound = &breath;
        gun->aimPosition = {0, -0.1f, 0.2f};
        gunObj->addComponent<AudioSource>()->playOnAwake = false;
        auto& model = world.createObject("Model", gunObj);
        anim = model.addComponent<Animation>();
        anim->playAutomatically = false;
        anim->clips = {&fireClip, &dryClip, &reloadClip};
        gun->fireReloadDraw = ObjectRef(model);
        for (auto [target, name] : {std::pair{&sway, "Sway"}, {&sway2, "Sway2"}}) {
            auto& o = world.createObject(name, gunObj);
            *target = o.addComponent<Animation>();
            (*target)->playAutomatically = false;
            (*target)->clips = {&aimClip, &steadyClip};
        }
        gun->aimMove = ObjectRef(sway->object());
        gun->aimMove2 = ObjectRef(sway2->object());
        auto& pwObj = world.createObject("Breath", gunObj);
        breathSource = pwObj.addComponent<AudioSource>();
        breathSource->playOnAwake = false;
        gun->pw = ObjectRef(pwObj);
        pivot = &world.createObject("RecoilPivot", holder);
        gun->recoilMod = ObjectRef(pivot);
        kick1 = &world.createObject("Kick1", holder);
        kick1->setLocalEulerAngles({0, 30, 0});
        gun->Kickback1 = ObjectRef(kick1);
        auto& texts = world.createObject("Counts");
        bullets = texts.addComponent<ScreenText>();
        auto& texts2 = world.createObject("Clips");
        clipsText = texts2.addComponent<ScreenText>();
        gun->bulletGUI = Ref<ScreenText>(bullets);
        gun->clipsGUI = Ref<ScreenText>(clipsText);
        cross = world.createObject("Crosshair").addComponent<ScreenTexture>();
        gun->rifleCrosshair = ObjectRef(cross->object());
    }
    void button(const char* name, bool down) { next->buttons.emplace_back(down, name); }
    void key(const char* name, bool down) { next->keys.emplace_back(down, name); }
    // Down in the next frame, up in the one after.
    void tap(const char* name) {
        button(name, true);
        frames(1);
        button(name, false);
        frames(1);
    }
    void pressFire() { tap("Fire1"); }
    std::size_t heard(const char* clip) { return world.system<AudioSystem>().startsOf(clip).size(); }
};

}  // namespace

TEST(SniperRifleScript, EachPressWidensTheSpreadWhichFallsBackInTwentyFiveFrames) {
    Rifle r;
    r.drawAndWait();
    EXPECT_FLOAT_EQ(r.gun->triggerTime, 0.01f);  // the first shot after a rest
    r.button("Fire1", true);
    r.frames(1);
    EXPECT_NEAR(r.gun->triggerTime, 2.51f, 1e-5f);
    EXPECT_EQ(r.gun->GetBulletsLeft(), 49);
    r.button("Fire1", false);
    r.frames(24);
    EXPECT_NEAR(r.gun->triggerTime, 0.11f, 1e-4f);
    r.frames(1);
    EXPECT_NEAR(r.gun->triggerTime, 0.01f, 1e-4f);
    // Presses while the next shot is not due yet fire nothing but still widen it.
    r.gun->fireRate = 10;
    r.pressFire();
    r.pressFire();
    EXPECT_EQ(r.gun->GetBulletsLeft(), 48);
    EXPECT_GT(r.gun->triggerTime, 2.0f);
    EXPECT_EQ(r.bullets->text, "Bullets: 48");
    EXPECT_EQ(r.clipsText->text, "Clips: 5");
}

// Its own rows: a random member of the list of the tag, 0.05 m off the surface and fixed to it;
// damage whatever the tag; nothing from an empty list.
TEST(SniperRifleScript, ImpactsComeFromTheTagsListOffTheSurfaceAndEveryHitDamages) {
    struct Case {
        const char* tag;
        bool listsFilled;
        int effects;
    } cases[] = {
        {"Metal", true, 1}, {"Enemy", true, 1}, {"Dirt", true, 1}, {"Untagged", true, 1},
        {"Radar", true, 0}, {"canBeUsed", true, 0}, {"Metal", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.listsFilled ? "" : ", empty lists"));
        Rifle r;
        std::vector<SceneObject*> made;
        if (c.listsFilled)
            for (auto* list : {&r.gun->Concrete, &r.gun->Wood, &r.gun->Metal, &r.gun->Dirt, &r.gun->Blood})
                for (int i = 0; i < 2; ++i) list->push_back(ObjectRef(r.world.createTemplateObject("Mark")));
        r.gun->untagged = ObjectRef(r.world.createTemplateObject("Mark"));
        auto& wall = weapons_test::box(r.world, "Wall", c.tag, {0, 1.6f, 10});
        auto* got = wall.addComponent<DamageRecorder>();
        r.drawAndWait();
        r.pressFire();
        EXPECT_EQ(got->got, std::vector<float>{50});
        auto marks = weapons_test::objectsNamed(r.world, "Mark");
        ASSERT_EQ(marks.size(), static_cast<std::size_t>(c.effects));
        if (c.effects) {
            EXPECT_EQ(marks[0]->parent(), &wall);
            EXPECT_NEAR(marks[0]->position().z, 9.5f - 0.05f, 0.01f);
        }
    }
}

TEST(SniperRifleScript, EveryRifleSharesOnePairOfCountsResetByTheLastToStart) {
    Rifle r;
    r.gun->bulletsPerClip = 10;
    r.gun->clips = 2;
    auto& otherObj = r.world.createObject("Second", r.holder);
    auto* other = otherObj.addComponent<SniperRifleScript>();
    other->bulletsPerClip = 7;
    other->clips = 4;
    r.drawAndWait();
    EXPECT_EQ(r.gun->GetBulletsLeft(), 7);  // the second started last
    EXPECT_EQ(r.gun->GetClipsLeft(), 4);
    otherObj.setActive(false);  // put away: only the first one fires
    r.pressFire();
    EXPECT_EQ(other->GetBulletsLeft(), 6);
}

TEST(SniperRifleScript, AimingZoomsToTenDegreesAndTheBreathHoldSteadiesTheSwayOncePerAim) {
    Rifle r;
    r.drawAndWait();
    r.button("Fire2", true);
    r.frames(1);
    EXPECT_TRUE(r.gun->aiming);
    EXPECT_FALSE(r.cross->enabled());
    r.seconds(0.3);
    EXPECT_EQ(r.gunObj->localPosition(), r.gun->aimPosition);
    EXPECT_FLOAT_EQ(r.mainCam->fieldOfView, 10.0f);
    EXPECT_FLOAT_EQ(r.weaponCam->fieldOfView, 60.0f);
    EXPECT_TRUE(r.sway->isPlaying("aim"));
    EXPECT_FALSE(r.gun->inScope);  // without useScopeTexture the model stays

    r.key("e", true);
    r.frames(1);
    r.key("e", false);
    EXPECT_TRUE(r.gun->holding);
    EXPECT_TRUE(r.breathSource->isPlaying());
    EXPECT_EQ(r.breathSource->clip, &r.breath);
    r.seconds(0.45);
    EXPECT_FALSE(r.sway->isPlaying("IdleBreath"));
    r.seconds(0.1);
    EXPECT_TRUE(r.sway->isPlaying("IdleBreath"));
    EXPECT_TRUE(r.sway2->isPlaying("IdleBreath"));
    r.seconds(1.5);  // the steady clip has played out: the sway again
    EXPECT_TRUE(r.sway->isPlaying("aim"));
    EXPECT_FALSE(r.sway->isPlaying("IdleBreath"));
    r.key("e", true);  // once per aim
    r.frames(1);
    r.key("e", false);
    r.frames(40);
    EXPECT_FALSE(r.sway->isPlaying("IdleBreath"));

    r.button("Fire2", false);
    r.frames(1);
    EXPECT_FALSE(r.gun->aiming);
    EXPECT_FALSE(r.gun->holding);
    EXPECT_FALSE(r.breathSource->isPlaying());
    EXPECT_FLOAT_EQ(r.mainCam->fieldOfView, 70.0f);
    EXPECT_FALSE(r.sway->isPlaying("aim"));
    EXPECT_TRUE(r.cross->enabled());
}

TEST(SniperRifleScript, ScopeTextureHidesTheModelAfterTheGlideTime) {
    Rifle r;
    Texture scope;
    r.gun->scopeTexture = &scope;
    r.gun->useScopeTexture = true;
    r.drawAndWait();
    r.button("Fire2", true);
    r.seconds(0.2);
    EXPECT_FALSE(r.gun->inScope);
    r.seconds(0.1);
    EXPECT_TRUE(r.gun->inScope);
    std::size_t drawn = 0;
    for (auto& i : r.world.system<Gui>().drawList())
        if (i.texture == &scope && i.rect == Rect{0, 0, 1280, 720}) ++drawn;
    EXPECT_EQ(drawn, 1u);
}

TEST(SniperRifleScript, AShotTurnsThePivotTowardTheRecoilPitchForAMomentThenBackToRest) {
    Rifle r;
    r.drawAndWait();
    r.button("Fire1", true);
    r.frames(1);
    r.button("Fire1", false);
    EXPECT_NEAR(r.gun->kickback, 0.01f - 1.0f / 300, 1e-5f);  // kicked, and one frame's budget used
    float x = r.pivot->localEulerAngles().x - 360;
    EXPECT_LT(x, -1.0f);
    EXPECT_NEAR(r.kick1->localEulerAngles().x - 360, x, 1e-3f);  // copies the pitch
    EXPECT_NEAR(r.kick1->localEulerAngles().y, 30.0f, 1e-3f);    // and keeps its own yaw
    r.frames(3);  // three frames use the budget up; the next sets it to rest
    EXPECT_FLOAT_EQ(r.gun->kickback, 0.0f);
    r.seconds(1.0);
    EXPECT_NEAR(math::angle(r.pivot->rotation(), math::identity()), 0.0f, 0.01f);
}

// An empty clip clicks and reloads 0.3 s later; a reload pressed during that wait is the one that
// runs, and the click's own start must not spend a second clip beside it.
TEST(SniperRifleScript, TheEmptyClicksReloadIsNotDoubledByAReloadPressedMeanwhile) {
    for (bool pressReload : {false, true}) {
        SCOPED_TRACE(pressReload);
        Rifle r;
        r.drawAndWait();
        SniperRifleScript::bulletsLeft = 0;
        r.pressFire();
        EXPECT_EQ(r.heard("empty"), 1u);
        EXPECT_FLOAT_EQ(r.anim->state("Fire")->speed, 3.0f);
        EXPECT_FALSE(r.gun->reload);
        if (pressReload) r.tap("Reload");
        r.seconds(0.35);
        EXPECT_TRUE(r.gun->reloading);
        r.seconds(2.5);
        EXPECT_EQ(r.gun->GetBulletsLeft(), 50);
        EXPECT_EQ(r.gun->GetClipsLeft(), 4);
        EXPECT_FALSE(r.gun->reloading);
        EXPECT_TRUE(r.gun->reload);
        EXPECT_EQ(r.heard("reload"), 1u);
        EXPECT_EQ(r.clipsText->text, "Clips: 4");
    }
}

TEST(SniperRifleScript, ARateOfZeroOrANegativeCountFiresAtMostOneShotAPress) {
    for (float rate : {0.0f, -0.5f}) {
        SCOPED_TRACE(rate);
        Rifle r;
        r.gun->fireRate = rate;
        r.drawAndWait();
        r.pressFire();
        EXPECT_EQ(r.gun->GetBulletsLeft(), 49);
    }
    Rifle r;
    r.drawAndWait();
    SniperRifleScript::bulletsLeft = -2;
    r.pressFire();
    EXPECT_EQ(r.gun->GetBulletsLeft(), -2);
    EXPECT_EQ(r.heard("fire"), 0u);
}

TEST(SniperRifleScript, DrawingWithAnEmptyClipReloads) {
    Rifle r;
    r.frames(1);
    SniperRifleScript::bulletsLeft = 0;
    r.gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    r.seconds(1.05);
    EXPECT_TRUE(r.gun->reloading);
    r.seconds(2.2);
    EXPECT_EQ(r.gun->GetBulletsLeft(), 50);
}

// Put away (deactivated) in the middle of a reload, the rifle is drawn again with an empty clip: the
// draw's own reload must run, and the rifle fire again afterwards.
TEST(SniperRifleScript, AReloadCutShortByAPutAwayDoesNotJamTheRifle) {
    Rifle r;
    r.drawAndWait();
    SniperRifleScript::bulletsLeft = 0;
    r.tap("Reload");
    r.seconds(1.0);
    ASSERT_TRUE(r.gun->reloading);
    r.putAwayAndRedraw();
    r.seconds(1.05 + 2.2);
    EXPECT_EQ(r.gun->GetBulletsLeft(), 50);
    EXPECT_EQ(r.gun->GetClipsLeft(), 4);
    EXPECT_FALSE(r.gun->reloading);
    r.seconds(0.2);
    r.pressFire();
    EXPECT_EQ(r.gun->GetBulletsLeft(), 49);
}

// Releasing "Drop" asks the rifle's own object for a receiver, which it does not have: the platform
// says so. Aimed or reloading, the release does nothing.
TEST(SniperRifleScript, ReleasingDropBroadcastsTheRequestOnlyAtTheHip) {
    Rifle r;
    r.drawAndWait();
    LogCapture logs;
    r.button("Fire2", true);
    r.frames(1);
    r.tap("Drop");
    EXPECT_EQ(logs.count("DropWeapon"), 0u);
    r.button("Fire2", false);
    r.frames(1);
    r.tap("Drop");
    EXPECT_EQ(logs.count("DropWeapon"), 1u);
    EXPECT_EQ(logs.texts(LogLevel::Error).size(), 1u);
}
