// The pick-up rays: weapons lying in the level, ammunition and health, the hints in the GUI pass.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/enemies/ScoreManager.h"
#include "game/player/PlayerDamageNew.h"
#include "game/weapons/GrenadeScript.h"
#include "game/weapons/Pickup.h"
#include "game/weapons/RocketLauncher.h"
#include "game/weapons/ShotGunScriptNEW.h"
#include "game/weapons/SniperScript.h"
#include "game/weapons/WeaponScriptNEW.h"
#include "tests/game/manager/ManagerFixture.h"

using namespace rm;
using namespace managertest;

namespace {

// The two layers must differ: each goes into its own mask of the manager, so a weapon and a box at
// the same spot do not hide each other from the rays.
constexpr int kWeaponLayer = 9;
constexpr int kAmmoLayer = 10;
const Vec3 kEye{0, 1.6f, 0};

// The manager's scene with its rays in a physics world: the player's eye at kEye looking along +z.
struct RayScene : ManagerScene {
    SceneObject* drop = nullptr;
    // The manager is given the addresses of this clip and of the skin below, so they are members
    // of the scene and not locals of the constructor.
    AudioClip pickupClip{"pickup", 0.3f};
    GUISkin skin;

    explicit RayScene(int weaponCount) {
        // This has to come first, as it creates the player, holder and manager that the lines
        // below set up.
        build(weaponCount);
        player->setPosition(kEye);
        manager->layerMaskWeapon = LayerMask::of(kWeaponLayer);
        manager->layerMaskAmmo = LayerMask::of(kAmmoLayer);
        drop = &world.createObject("DropPosition", holder);
        drop->setLocalPosition({0, 0, 1});
        // The quarter turn about y points a dropped model's own z along world x, so a push in the
        // model's axes can be told from one in world axes.
        drop->setLocalEulerAngles({0, 90, 0});
        manager->dropPosition = ObjectRef(drop);
        holder->addComponent<AudioSource>()->playOnAwake = false;
        manager->pickupSound = &pickupClip;
        skin.name = "hud";
        skin.customStyles.emplace_back();
        // The name lets a test tell this style from "label", which is what the already-equipped
        // text is drawn with.
        skin.customStyles.back().name = "hint";
        manager->mySkin = &skin;
    }

    // The model dropped for every weapon number: a one-kilogram box without gravity.
    void giveModels() {
        // build() has put one empty entry per weapon in worldModels, so indexing by i stays in
        // range; call this only after the constructor has run.
        for (std::size_t i = 0; i < weapons.size(); ++i) {
            // The models are templates, which World::find does not return. A test that finds
            // "Model1" has therefore found a dropped copy.
            auto& model = world.createTemplateObject("Model" + std::to_string(i));
            auto* body = model.addComponent<RigidBody>();
            // With a mass of 1 a force in newtons times the step length is directly the change in
            // speed, and without gravity the push alone shows in the velocity.
            body->setMass(1);
            body->setUseGravity(false);
            model.addComponent<BoxCollider>();
            manager->worldModels[i] = Ref<RigidBody>(body);
        }
    }

    // A weapon lying in the level `z` metres ahead: the body and its number on the root, the
    // collider on a child.
    SceneObject& lyingWeapon(int number, float z) {
        auto& root = world.createObject("Lying" + std::to_string(number));
        root.setPosition(kEye + Vec3(0, 0, z));
        // Kinematic keeps the weapon hanging at eye height, in the path of the ray, while the
        // scene runs.
        root.addComponent<RigidBody>()->setKinematic(true);
        root.addComponent<WeaponIndex>()->setWeapon = number;
        auto& mesh = world.createObject("Mesh", &root);
        // The layer goes on the child because that is where the collider is. The manager has to
        // get from the hit collider back to the root to read the number.
        mesh.setLayer(kWeaponLayer);
        mesh.addComponent<BoxCollider>()->setSize(Vec3(0.4f));
        return root;
    }

    SceneObject& ammo(PickupType type, int amount, const std::string& info, float z = 1.0f) {
        auto& o = world.createObject("Box");
        o.setTag("Ammo");
        o.setLayer(kAmmoLayer);
        // The box is 0.4 wide, so its near face is 0.2 m closer than z: 0.8 m from the eye by
        // default.
        o.setPosition(kEye + Vec3(0, 0, z));
        o.addComponent<BoxCollider>()->setSize(Vec3(0.4f));
        auto* p = o.addComponent<Pickup>();
        p->pickupType = type;
        p->amount = amount;
        p->AmmoInfo = info;
        return o;
    }

    // The held weapon's firearm (added beside the stand-in on the first weapon object).
    WeaponScriptNEW& firearm(int weapon, WeaponScriptNEW::fireMode first, WeaponScriptNEW::Ammo ammoMode) {
        auto* f = weapons[static_cast<std::size_t>(weapon)]->addComponent<WeaponScriptNEW>();
        f->firstMode = first;
        f->ammoMode = ammoMode;
        return *f;
    }

    GuiDrawList labels() { return world.system<Gui>().drawList(); }
    int pickupSounds() { return static_cast<int>(world.system<AudioSystem>().startsOf("pickup").size()); }
};

// The top left corner follows from a screen of 1280 by 720: x = 1280 - 752.9 = 527.1 and y = 720 -
// 514.3 = 205.7.
const Rect kHintWeapon{static_cast<float>(1280 - 1280 / 1.7), static_cast<float>(720 - 720 / 1.4), 800, 100};
// Same corner as the weapon hint but twice as high, as this text can have a second line with the
// pickup's own info.
const Rect kHintAmmo{kHintWeapon.x, kHintWeapon.y, 800, 200};

// All three weapons are carried, yet only slots 0 and 1 count as equipped. The weapon of slot 2
// can still be picked up, which removes it from the level and starts a switch.
TEST(PickupRay, AWeaponInTheFirstTwoSlotsIsAlreadyEquippedButNotOneInTheThird) {
    for (int slot : {0, 1, 2}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        RayScene s(3);
        s.lyingWeapon(slot, 1.5f);
        // The first switch has to be over before the tap: canSwitch is false until then, and the
        // checks below read it to see whether the tap started a new one.
        s.settle();
        ASSERT_TRUE(s.manager->showWepGui);
        EXPECT_EQ(s.manager->setElement, slot);
        const bool equipped = slot < 2;
        EXPECT_EQ(fieldOf<bool>(*s.manager, "equipped"), equipped);
        const GuiDrawList drawn = s.labels();
        ASSERT_EQ(drawn.size(), 1u);
        const GuiDrawItem& hint = drawn[0];
        EXPECT_EQ(hint.rect, kHintWeapon);
        EXPECT_EQ(hint.text, equipped ? "Weapon is already equipped" : "Tap To PickUp");
        EXPECT_EQ(hint.style, equipped ? "label" : "hint");

        s.post("Pickupz");
        s.world.step();
        // Both sides are booleans: the lying weapon is gone exactly when it was not equipped.
        EXPECT_EQ(s.world.find("Lying" + std::to_string(slot)) == nullptr, !equipped);
        EXPECT_EQ(s.manager->canSwitch, equipped);
    }
}

TEST(PickupRay, TappingOnALyingWeaponDropsTheHeldModelAndPutsTheNewOneInItsSlot) {
    RayScene s(4);
    s.giveModels();
    // Only the carried list shrinks. weaponsInGame keeps all four, and that is where number 3 is
    // looked up when the weapon is taken.
    s.manager->weaponsInUse.resize(2);  // carrying weapons 0 and 1; 2 and 3 lie about
    s.lyingWeapon(3, 1.5f);
    s.settle();
    s.post("SwapNext");  // hold weapon 1
    s.runSeconds(1.0);
    ASSERT_EQ(s.manager->weaponToDrop, 1);

    s.post("Pickupz");
    s.world.step();
    // The held weapon's model falls out at the drop position with a push along its own z.
    SceneObject* dropped = s.world.find("Model1");
    ASSERT_NE(dropped, nullptr);
    // The distance is still zero here because the push has not moved the model yet; checking after
    // the next step would measure its flight as well.
    EXPECT_NEAR(glm::distance(dropped->position(), s.drop->position()), 0.0f, 1e-4f);
    EXPECT_EQ(s.manager->weaponsInUse[1].get(), s.weapons[3]);
    EXPECT_EQ(s.world.find("Lying3"), nullptr);
    // The old weapon is put away at once and the new one comes half a second later, so no weapon
    // is active in between.
    EXPECT_EQ(s.activeWeapon(), -1);
    EXPECT_FALSE(s.manager->canSwitch);

    s.world.step();  // one more physics step integrates the push
    const Vec3 v = dropped->getComponent<RigidBody>()->velocity();
    // (0, 50, n) newtons in the model's axes, yawed 90 degrees: n becomes world x.
    EXPECT_GT(v.x, 100 * s.world.time().fixedDeltaTime - 1e-3f);
    EXPECT_LT(v.x, 199 * s.world.time().fixedDeltaTime + 1e-3f);
    EXPECT_NEAR(v.y, 50 * s.world.time().fixedDeltaTime, 1e-3f);
    EXPECT_NEAR(v.z, 0, 1e-3f);

    s.runSeconds(0.5);
    EXPECT_EQ(s.activeWeapon(), 3);
    EXPECT_EQ(s.weapon(3).draws, 1);
    // weaponToDrop holds the weapon's number and not its slot: weapon 3 now sits in slot 1, and
    // its model is the one to fall next time.
    EXPECT_EQ(s.manager->weaponToDrop, 3);
}

TEST(PickupRay, DropWeaponByMessageSpawnsOnlyForAKnownWeaponNumber) {
    RayScene s(2);
    s.giveModels();
    s.settle();
    s.holder->sendMessage("DropWeapon", 1);
    // With two models, 2 is the first number past the end and -1 lies before the start; neither
    // may spawn anything.
    s.holder->sendMessage("DropWeapon", 2);
    s.holder->sendMessage("DropWeapon", -1);
    EXPECT_NE(s.world.find("Model1"), nullptr);
    // The template of this name does exist, so a null result means that no copy of it was spawned.
    EXPECT_EQ(s.world.find("Model0"), nullptr);
    EXPECT_EQ(s.manager->weaponsInUse.size(), 2u);  // dropping takes nothing from the carried list
}

TEST(PickupRay, RifleMagazinesOnAPistolOnlyHint) {
    RayScene s(1);
    auto& pistol = s.firearm(0, WeaponScriptNEW::fireMode::semi, WeaponScriptNEW::Ammo::Magazines);
    // An ObjectRef turns false once its object is destroyed, so it can be asked after the tap
    // whether the box was taken; a plain reference could not.
    ObjectRef box(s.ammo(PickupType::RifleMagazines, 3, "Rifle magazines"));
    s.settle();
    // Read after settle(), so that whatever start-up does to the count is not mistaken for a gain.
    const int before = pistol.magazines;
    s.post("Pickupz");
    s.world.step();
    EXPECT_EQ(pistol.magazines, before);
    EXPECT_TRUE(box);  // still lying there
    EXPECT_EQ(s.pickupSounds(), 0);
    ASSERT_EQ(s.labels().size(), 1u);
    EXPECT_EQ(s.labels()[0].rect, kHintAmmo);
    EXPECT_EQ(s.labels()[0].text, "Select appropriate weapon to pick up ammo\nRifle magazines");
    EXPECT_EQ(s.labels()[0].style, "hint");
}

// Each row of the table on the firearm it fits: texts before the tap, the count after it.
TEST(PickupRay, AmmunitionThatFitsTheFirearmIsTakenOnATap) {
    using Mode = WeaponScriptNEW::fireMode;
    using Ammo = WeaponScriptNEW::Ammo;
    // Amount is 3 in each case. A firearm that counts in bullets gains 3 * 30 = 90, one that
    // counts in magazines gains 3. Grenades need the launcher as second mode and rockets need it
    // as first mode, and both go to projectiles and leave magazines alone.
    struct Case {
        const char* name;
        PickupType type;
        Mode first, second;
        Ammo ammo;
        int magazinesGained, projectilesGained;
    } cases[] = {
        {"rifle magazines, bullets", PickupType::RifleMagazines, Mode::auto_, Mode::none, Ammo::Bullets, 90, 0},
        {"rifle magazines, magazines", PickupType::RifleMagazines, Mode::auto_, Mode::none, Ammo::Magazines, 3, 0},
        {"pistol magazines", PickupType::PistolMagazines, Mode::semi, Mode::none, Ammo::Magazines, 3, 0},
        {"grenades for the launcher", PickupType::Projectiles, Mode::auto_, Mode::launcher, Ammo::Magazines, 0, 3},
        {"rockets", PickupType::Rockets, Mode::launcher, Mode::none, Ammo::Magazines, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RayScene s(1);
        auto& gun = s.firearm(0, c.first, c.ammo);
        gun.secondMode = c.second;
        // Set here because the 90 expected in the bullets case depends on it.
        gun.bulletsPerMag = 30;
        ObjectRef box(s.ammo(c.type, 3, "info"));
        s.settle();
        // Empty notes together with the tap text mean that the weapon in hand fits; a misfit puts
        // its refusal in notes.
        EXPECT_EQ(fieldOf<std::string>(*s.manager, "notes"), "");
        EXPECT_EQ(fieldOf<std::string>(*s.manager, "textFromPickupScript"), "Tap To PickUp");
        const int magazines = gun.magazines, projectiles = gun.projectiles;
        s.post("Pickupz");
        s.world.step();
        EXPECT_EQ(gun.magazines - magazines, c.magazinesGained);
        EXPECT_EQ(gun.projectiles - projectiles, c.projectilesGained);
        EXPECT_FALSE(box);  // taken
        EXPECT_EQ(s.pickupSounds(), 1);
    }
}

// The shells row finds the shotgun in hand and the sniper magazines row the scoped rifle; each adds
// whole magazines.
TEST(PickupRay, ShellsAndSniperMagazinesGoToTheirWeaponInHand) {
    for (PickupType t : {PickupType::Shells, PickupType::SniperMagazines}) {
        SCOPED_TRACE(rmEnumName(t));
        RayScene s(1);
        // Both scripts have a magazines count of their own, so a pointer to the right one lets the
        // same checks serve both types.
        int* magazines = t == PickupType::Shells ? &s.weapons[0]->addComponent<ShotGunScriptNEW>()->magazines
                                                 : &s.weapons[0]->addComponent<SniperScript>()->magazines;
        ObjectRef box(s.ammo(t, 2, "spare"));
        s.settle();
        EXPECT_EQ(fieldOf<std::string>(*s.manager, "notes"), "");
        EXPECT_EQ(fieldOf<std::string>(*s.manager, "textFromPickupScript"), "Tap To PickUp");
        s.post("Pickupz");
        s.world.step();
        // Both scripts start with 5 magazines, and the box adds its amount of 2 without any
        // conversion to rounds.
        EXPECT_EQ(*magazines, 5 + 2);
        EXPECT_FALSE(box);
        EXPECT_EQ(s.pickupSounds(), 1);
    }
}

TEST(PickupRay, RowsWhoseWeaponIsNotInHandTakeNothing) {
    // Shells and sniper magazines want the shotgun and the sniper script; stick grenades nothing.
    for (PickupType t : {PickupType::Shells, PickupType::SniperMagazines, PickupType::StickGrenades}) {
        SCOPED_TRACE(rmEnumName(t));
        RayScene s(1);
        auto& gun = s.firearm(0, WeaponScriptNEW::fireMode::auto_, WeaponScriptNEW::Ammo::Magazines);
        ObjectRef box(s.ammo(t, 3, "spare"));
        s.settle();
        const int magazines = gun.magazines;
        s.post("Pickupz");
        s.world.step();
        EXPECT_EQ(gun.magazines, magazines);
        EXPECT_TRUE(box);  // still lying there
        const std::string notes = fieldOf<std::string>(*s.manager, "notes");
        // Empty notes alone do not prove that a pickup fits: stick grenades show no refusal and
        // yet stay where they are.
        EXPECT_EQ(notes, t == PickupType::StickGrenades ? "" : "Select appropriate weapon to pick up ammo");
    }
}

TEST(PickupRay, GrenadesAndRocketsLyingAboutFeedNeitherTheHandGrenadeNorTheRocketLauncher) {
    // Stick grenades have no row to act on; rockets want a firearm whose first mode is the
    // launcher, which the rocket launcher is not.
    struct Case {
        PickupType type;
        const char* notes;
    } cases[] = {{PickupType::StickGrenades, ""}, {PickupType::Rockets, "Select appropriate weapon to pick up ammo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rmEnumName(c.type));
        RayScene s(1);
        // Both scripts sit on the same held weapon, so each pickup type has the chance to feed
        // either of them by mistake.
        auto* grenades = s.weapons[0]->addComponent<GrenadeScript>();
        auto* rockets = s.weapons[0]->addComponent<RocketLauncher>();
        ObjectRef box(s.ammo(c.type, 3, "spare"));
        s.settle();
        s.post("Pickupz");
        s.world.step();
        // These are the starting counts. A box of 3 would have made them 6 and 23.
        EXPECT_EQ(grenades->grenadeCount, 3);
        EXPECT_EQ(rockets->ammoCount, 20);
        EXPECT_TRUE(box);
        EXPECT_EQ(fieldOf<std::string>(*s.manager, "notes"), c.notes);
    }
}

TEST(PickupRay, HealthGoesAboveTheMaximumAndTheExcessBecomesScore) {
    RayScene s(1);
    auto* health = s.player->addComponent<PlayerDamageNew>();
    // Set before the first step, because the component takes its maximum from hitPoints when it
    // starts.
    health->hitPoints = 100;  // the maximum, once it starts
    auto* score = s.world.createObject("ScoreManager").addComponent<ScoreManager>();
    ObjectRef box(s.ammo(PickupType::Health, 30, "Medkit +30"));
    s.settle();
    // Looking at it shows its text whatever the weapon in hand.
    EXPECT_EQ(fieldOf<std::string>(*s.manager, "notes"), "");
    EXPECT_EQ(fieldOf<std::string>(*s.manager, "textFromPickupScript"), "Medkit +30");
    s.post("Pickupz");
    // Two steps leave room for both halves of the exchange: the manager raises hitPoints from 100
    // to 130, then the health component cuts them back to 100 and turns the other 30 into score.
    s.world.run(2);
    EXPECT_FALSE(box);
    EXPECT_EQ(s.pickupSounds(), 1);
    // The manager adds with no bound; the health component then pays everything above 100 out.
    EXPECT_EQ(health->maxHitPoints, 100);
    EXPECT_EQ(health->hitPoints, 100);
    EXPECT_EQ(score->currentScore, 30);
}

// The player has no PlayerDamageNew here. The box must survive the tap, since taking it would
// waste it, and no sound may suggest that it was taken.
TEST(PickupRay, HealthWithoutAPlayerHealthComponentTakesNothing) {
    RayScene s(1);
    ObjectRef box(s.ammo(PickupType::Health, 30, "Medkit +30"));
    s.settle();
    s.post("Pickupz");
    s.world.step();
    EXPECT_TRUE(box);
    EXPECT_EQ(s.pickupSounds(), 0);
}

TEST(PickupRay, APickupWithoutTheAmmoTagIsShownButNotRead) {
    RayScene s(1);
    auto& box = s.ammo(PickupType::Health, 10, "Medkit");
    // The layer stays as it was, so the ray still hits the box and the hint is switched on, but
    // without the tag the Pickup's text is not copied.
    box.setTag("Untagged");
    s.settle();
    EXPECT_TRUE(s.manager->showAmmoGui);
    EXPECT_EQ(fieldOf<std::string>(*s.manager, "textFromPickupScript"), "");
}

TEST(PickupRay, AWeaponNumberBeyondWeaponsInGameIsSkippedWithOneLogLine) {
    RayScene s(3);
    s.lyingWeapon(7, 1.5f);
    // Capturing starts before settle(), because the ray meets the weapon while the scene settles
    // and the line is written only the first time.
    LogCapture logs;
    s.settle();
    s.post("Pickupz");
    s.world.run(3);
    // A count of exactly one matters: the ray rests on the same weapon for more than a second of
    // frames, and a line for each would flood the log.
    EXPECT_EQ(logs.count("weapon number 7 is beyond weaponsInGame (3 weapons); skipped"), 1u);
    EXPECT_FALSE(s.manager->showWepGui);
    EXPECT_NE(s.world.find("Lying7"), nullptr);
    // The tap on the unknown number has not started a switch, so the player can still change
    // weapons.
    EXPECT_TRUE(s.manager->canSwitch);
}

TEST(PickupRay, RaysMissBeyondTheirDistanceAndTheHintsGo) {
    RayScene s(3);
    s.lyingWeapon(2, 2.5f);
    // Both objects have their near face 2.3 m away, out of reach at the default distance but
    // within the 3 m set below.
    s.ammo(PickupType::Health, 10, "Medkit", 2.5f);
    s.settle();
    EXPECT_FALSE(s.manager->showWepGui);
    EXPECT_FALSE(s.manager->showAmmoGui);
    EXPECT_TRUE(s.labels().empty());
    s.manager->distance = 3;
    // The distance is read anew as the scene runs, so one step is enough to bring both hints up.
    s.world.step();
    EXPECT_TRUE(s.manager->showWepGui);
    EXPECT_TRUE(s.manager->showAmmoGui);
    EXPECT_EQ(s.labels().size(), 2u);
}

}  // namespace
