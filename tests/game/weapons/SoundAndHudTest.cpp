// What the firearm plays and what it draws in the GUI pass.
#include "WeaponRig.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::WeaponRig;
using Mode = WeaponScriptNEW::fireMode;

namespace {

// The weapon's fields receive the addresses of these members, so a Clips has to stay alive and in
// place for as long as the weapon may play them. The tests look sounds up by clip name, which for
// switching is "switch", a word C++ does not allow as a member name.
struct Clips {
    AudioClip draw{"draw", 1.0f}, fire{"fire", 0.25f}, reload{"reload", 2.0f}, empty{"empty", 0.1f},
        switching{"switch", 0.5f};
    void assign(WeaponScriptNEW& w) {
        w.soundDraw = &draw;
        w.soundFire = &fire;
        w.soundReload = &reload;
        w.soundEmpty = &empty;
        w.switchModeSound = &switching;
    }
};

// Only the size is filled in, because the rectangles expected below are worked out from it.
Texture texture(int w, int h) {
    Texture t;
    t.width = w;
    t.height = h;
    return t;
}

// The owner is matched by a substring, so whatever comes before the colon does not matter. Draw
// order is kept, and the tests index into it. Items are copied, which leaves the result
// independent of later frames.
std::vector<GuiDrawItem> weaponItems(World& world) {
    std::vector<GuiDrawItem> out;
    for (auto& item : world.system<Gui>().drawList())
        if (item.owner.find(":WeaponScriptNEW") != std::string::npos) out.push_back(item);
    return out;
}

// Textures are passed over, so the count of texts can be lower than the count of items: the
// launcher test gets four texts out of five items.
std::vector<std::string> texts(const std::vector<GuiDrawItem>& items) {
    std::vector<std::string> out;
    for (auto& i : items)
        if (i.kind == GuiItemKind::Label) out.push_back(i.text);
    return out;
}

}  // namespace

// Follows one weapon through draw, shot, reload and mode switch, counting the starts of each clip.
// The draw clip plays as the source's own clip, the reload as a one-shot, and the shot through a
// temporary object placed at the gun.
TEST(WeaponScriptNEWSound, DrawSwitchReloadAndShotsPlayTheirClips) {
    WeaponRig rig;
    Clips clips;
    clips.assign(*rig.gun);
    rig.gunObj->addComponent<AudioSource>();
    auto& audio = rig.world.system<AudioSystem>();
    rig.drawAndWait();
    ASSERT_EQ(audio.startsOf("draw").size(), 1u);
    EXPECT_FALSE(audio.startsOf("draw")[0].oneShot);  // as the source's own clip

    rig.press("CheckFireSemi");
    // press only arms the button; the notification goes out when the button updates, so a frame
    // must run before anything can be checked.
    rig.frames(1);
    auto shots = audio.startsOf("fire");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].object, "One shot audio");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.7f);
    // Pitch is checked as a range, not a value: 5 per cent either side of normal speed.
    EXPECT_GE(shots[0].pitch, 0.95f);
    EXPECT_LE(shots[0].pitch, 1.05f);
    EXPECT_NEAR(math::distance(shots[0].position, rig.gunObj->position()), 0.0f, 1e-5f);
    ASSERT_NE(rig.world.find("One shot audio"), nullptr);
    // The fire clip lasts 0.25 s, so 0.3 s is enough for the temporary object to have removed
    // itself.
    rig.seconds(0.3);  // the clip's length
    EXPECT_EQ(rig.world.find("One shot audio"), nullptr);

    rig.press("Reload");
    rig.frames(1);
    ASSERT_EQ(audio.startsOf("reload").size(), 1u);
    EXPECT_TRUE(audio.startsOf("reload")[0].oneShot);
    rig.seconds(3.1);
    rig.press("SwitchMode");
    rig.frames(1);
    EXPECT_EQ(audio.startsOf("switch").size(), 1u);
}

// The held button posts every frame, yet half a second gives three clicks, since the weapon spaces
// them 0.2 s apart and the fourth would fall at 0.6 s. The gun has no AudioSource here, so the
// clicks cannot depend on one.
TEST(WeaponScriptNEWSound, DryFireClicksQuieterThroughAOneShotObject) {
    WeaponRig rig;
    Clips clips;
    clips.assign(*rig.gun);
    rig.drawAndWait();
    // Emptied after the draw, so that the first post from the held button already finds no rounds.
    rig.gun->bulletsLeft = 0;
    rig.holdFire(true);
    rig.seconds(0.5);
    auto clicks = rig.world.system<AudioSystem>().startsOf("empty");
    ASSERT_EQ(clicks.size(), 3u);  // at 0, 0.2 and 0.4 s
    EXPECT_FLOAT_EQ(clicks[0].volume, 0.7f);
    EXPECT_TRUE(rig.world.system<AudioSystem>().startsOf("fire").empty());
}

TEST(WeaponScriptNEWSound, UnsetClipsPlayNothingAndMakeNoObject) {
    WeaponRig rig;
    rig.drawAndWait();
    rig.gun->bulletsLeft = 0;
    rig.press("CheckFireSemi");
    rig.frames(1);
    // The dry click still runs its course without a clip: playing is set although no sound object
    // appears.
    EXPECT_TRUE(rig.gun->playing);
    EXPECT_EQ(rig.world.find("One shot audio"), nullptr);
}

// Checks the clip and speed the weapon chooses for each action. Waits between the steps let one
// clip end before the next is asked for, because playingNames is compared as a complete list.
TEST(WeaponScriptNEWClips, DrawReloadFireAndSwitchPlayOnTheModel) {
    AnimationClip drawClip{"Draw", 1.0f}, reloadClip{"Reload", 2.0f}, fireClip{"Fire", 0.5f}, switchClip{"SwitchAnim", 0.5f};
    WeaponRig rig;
    auto& model = rig.world.createObject("Model", rig.gunObj);
    auto* anim = model.addComponent<Animation>();
    // With automatic play left on, a clip the weapon never asked for could show up in the list of
    // playing names.
    anim->playAutomatically = false;
    anim->clips = {&drawClip, &reloadClip, &fireClip, &switchClip};
    rig.gun->weaponAnim = ObjectRef(model);
    // The draw is done by hand instead of through drawAndWait, which would return only after it
    // was over; here the Draw clip must be seen while it runs.
    rig.world.step();
    rig.gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    rig.frames(1);
    EXPECT_EQ(anim->playingNames(), (std::vector<std::string>{"Draw"}));
    rig.seconds(1.6);

    rig.gun->bulletsLeft = 10;
    rig.press("Reload");
    rig.frames(1);
    EXPECT_EQ(anim->playingNames(), (std::vector<std::string>{"Reload"}));
    EXPECT_FLOAT_EQ(anim->state("Reload")->speed, 1.2f);
    rig.seconds(3.1);

    rig.press("CheckFireSemi");
    rig.frames(1);
    EXPECT_TRUE(anim->isPlaying("Fire"));
    EXPECT_FLOAT_EQ(anim->state("Fire")->speed, 1.0f);
    rig.seconds(1.0);
    rig.gun->bulletsLeft = 0;
    rig.press("CheckFireSemi");  // the dry click plays "Fire" at double speed, and it stays so
    rig.frames(1);
    EXPECT_TRUE(anim->isPlaying("Fire"));
    EXPECT_FLOAT_EQ(anim->state("Fire")->speed, 2.0f);
    // With rounds back in the gun the next press is a real shot, which shows that the speed of 2
    // set by the dry click carries over to it.
    rig.gun->bulletsLeft = 5;
    rig.seconds(1.0);
    rig.press("CheckFireSemi");
    rig.frames(1);
    EXPECT_FLOAT_EQ(anim->state("Fire")->speed, 2.0f);
    // One frame of 1/60 s at speed 2 puts the clip at 2/60, about 0.033 s; at speed 1 it would be
    // at 0.017 s.
    EXPECT_NEAR(anim->state("Fire")->time, 2.0f / 60, 1e-4f);  // rewound by the shot

    rig.press("SwitchMode");
    rig.frames(1);
    EXPECT_TRUE(anim->isPlaying("SwitchAnim"));
}

// Both ammo modes share one layout and differ in two texts: the caption and the reserve, " / 2"
// for magazines or " |  100" for loose bullets. No second mode is set, so no projectile line is
// expected.
TEST(WeaponScriptNEWHud, AmmunitionAndModeLinesForBothAmmoModes) {
    for (auto mode : {WeaponScriptNEW::Ammo::Magazines, WeaponScriptNEW::Ammo::Bullets}) {
        WeaponRig rig;
        rig.gun->ammoMode = mode;
        rig.gun->firstMode = Mode::auto_;
        rig.gun->secondMode = Mode::none;
        rig.gun->magazines = 2;
        rig.drawAndWait();
        auto items = weaponItems(rig.world);
        bool loose = mode == WeaponScriptNEW::Ammo::Bullets;
        EXPECT_EQ(texts(items), (std::vector<std::string>{loose ? "Bullets : " : "Ammo : ", "50",
                                                          loose ? " |  100" : " / 2", "Firing Mode :", "auto"}));
        // All five items are labels, as no crosshair texture is set.
        ASSERT_EQ(items.size(), 5u);
        // Positions count from the lower right corner of a 1280 by 720 screen: 1080 is 1280 - 200
        // and 685 is 720 - 35. The firing mode row lies 30 pixels higher, at 655.
        EXPECT_EQ(items[0].rect, (Rect{1080, 685, 200, 80}));
        EXPECT_EQ(items[1].rect, (Rect{1170, 685, 200, 80}));
        EXPECT_EQ(items[2].rect, (Rect{1200, 685, 200, 80}));
        EXPECT_EQ(items[3].rect, (Rect{1080, 655, 200, 80}));
        EXPECT_EQ(items[4].rect, (Rect{1170, 655, 200, 80}));
    }
}

// With the launcher in both modes the ammunition line is gone, and the projectile count takes a
// third row at 625, another 30 pixels up.
TEST(WeaponScriptNEWHud, TwoLauncherModesShowProjectilesAndTheLauncherCrosshair) {
    WeaponRig rig;
    Texture cross = texture(65, 33);
    rig.gun->firstMode = rig.gun->secondMode = Mode::launcher;
    rig.gun->crosshairSecondMode = &cross;
    rig.drawAndWait();
    auto items = weaponItems(rig.world);
    EXPECT_EQ(texts(items), (std::vector<std::string>{"Firing Mode :", "launcher", "Projectiles : ", "20"}));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[2].rect, (Rect{1080, 625, 200, 80}));
    EXPECT_EQ(items[4].kind, GuiItemKind::Texture);
    // The texture is drawn at half size in whole pixels: 65 by 33 becomes 32 by 16, centred at
    // (1280 - 32) / 2 = 624 and (720 - 16) / 2 = 352.
    EXPECT_EQ(items[4].rect, (Rect{624, 352, 32, 16}));
}

TEST(WeaponScriptNEWHud, CrosshairArmsStandOutWithTheSpreadAndHideAtTheSights) {
    WeaponRig rig;
    Texture horizontal = texture(15, 5), vertical = texture(5, 15);
    rig.gun->crosshairFirstModeHorizontal = &horizontal;
    rig.gun->crosshairFirstModeVertical = &vertical;
    rig.gun->secondMode = Mode::none;
    rig.drawAndWait();  // at rest at the hip: spread 1.5, arms 9 pixels out
    std::vector<GuiDrawItem> arms;
    for (auto& i : weaponItems(rig.world))
        if (i.kind == GuiItemKind::Texture) arms.push_back(i);
    ASSERT_EQ(arms.size(), 4u);
    // A centred 15 by 5 arm would start at (632, 357) after rounding down. Each arm is moved from
    // there by its own size plus the 9 pixel gap: 15 + 9 = 24 sideways gives 656 and 608, and 5 +
    // 9 = 14 up or down gives 343 and 371.
    EXPECT_EQ(arms[0].rect, (Rect{656, 357, 15, 5}));  // right
    EXPECT_EQ(arms[1].rect, (Rect{632, 371, 15, 5}));  // lower
    EXPECT_EQ(arms[2].rect, (Rect{608, 357, 15, 5}));  // left
    EXPECT_EQ(arms[3].rect, (Rect{632, 343, 15, 5}));  // upper
    EXPECT_EQ(arms[0].texture, &horizontal);
    EXPECT_EQ(arms[1].texture, &vertical);
    rig.press("Aiming");
    rig.frames(2);
    // Labels may stay on screen while aiming; only textures are ruled out.
    for (auto& i : weaponItems(rig.world)) EXPECT_NE(i.kind, GuiItemKind::Texture);
}

// DrawWeapon is never sent, so the weapon has started but is not ready. The other HUD tests call
// drawAndWait first for this reason.
TEST(WeaponScriptNEWHud, NothingWhileNotReady) {
    WeaponRig rig;
    rig.world.step();
    rig.world.step();
    EXPECT_TRUE(weaponItems(rig.world).empty());
}
