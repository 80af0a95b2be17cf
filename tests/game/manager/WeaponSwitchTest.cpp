// Start-up, switching and the carried list: the manager's logic against the core alone.
#include "tests/game/manager/ManagerFixture.h"

using namespace rm;
using namespace managertest;

namespace {

TEST(WeaponSwitch, StartHidesEveryWeaponAndDrawsTheFirstHalfASecondLater) {
    ManagerScene s;
    s.build(3);
    s.world.step();  // start: everything put away, the switch routine runs
    EXPECT_EQ(s.activeWeapon(), -1);
    EXPECT_FALSE(s.manager->canSwitch);
    for (const char* n : {"SwapPrevious", "SwapNext", "Pickupz", "Pickupzn"})
        EXPECT_EQ(NotificationHub::DefaultCenter(s.world).observerCount(n), 1u) << n;

    s.world.run(28);  // 0.483 s
    EXPECT_EQ(s.activeWeapon(), -1);
    s.world.run(2);  // 0.5 s
    EXPECT_EQ(s.activeWeapon(), 0);
    EXPECT_EQ(s.weapon(0).draws, 1);
    EXPECT_FALSE(s.manager->canSwitch);
    s.runSeconds(0.5);
    EXPECT_TRUE(s.manager->canSwitch);

    // Only the weapon in hand hears the fire button.
    s.post("CheckFireSemi");
    EXPECT_EQ(s.weapon(0).fires, 1);
    EXPECT_EQ(s.weapon(1).fires + s.weapon(2).fires, 0);
}

TEST(WeaponSwitch, SwapsWrapAroundBothWays) {
    struct Case {
        const char* notification;
        int from, expected;
    } cases[] = {{"SwapNext", 0, 1}, {"SwapNext", 3, 0}, {"SwapPrevious", 0, 3}, {"SwapPrevious", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.notification) + " from " + std::to_string(c.from));
        ManagerScene s;
        s.build(4);
        s.settle();
        s.manager->weaponToSelect = c.from;
        s.post(c.notification);
        EXPECT_EQ(s.manager->weaponToSelect, c.expected);
        EXPECT_EQ(s.activeWeapon(), -1);  // the old weapon is put away at once
        s.runSeconds(0.5);
        EXPECT_EQ(s.activeWeapon(), c.expected);
        EXPECT_EQ(s.manager->weaponToDrop, c.expected);
    }
}

TEST(WeaponSwitch, ASecondSwapWithinOneSecondIsIgnored) {
    ManagerScene s;
    s.build(3);
    s.settle();
    s.post("SwapNext");
    s.runSeconds(0.9);
    s.post("SwapNext");
    EXPECT_EQ(s.manager->weaponToSelect, 1);
    s.runSeconds(0.2);
    EXPECT_EQ(s.activeWeapon(), 1);
    EXPECT_TRUE(s.manager->canSwitch);
    s.post("SwapNext");
    EXPECT_EQ(s.manager->weaponToSelect, 2);
}

TEST(WeaponSwitch, ASwitchCutShortByHidingThePlayerIsFinishedWhenThePlayerIsBack) {
    // Hidden in the first half (nothing drawn yet) and in the second (drawn, not yet free).
    for (double cutAt : {0.2, 0.7}) {
        SCOPED_TRACE(cutAt);
        ManagerScene s;
        s.build(3);
        s.settle();
        s.post("SwapNext");
        s.runSeconds(cutAt);
        s.player->setActive(false);  // ends the switch routine in its wait
        s.runSeconds(2.0);
        s.player->setActive(true);
        EXPECT_FALSE(s.manager->canSwitch);
        s.runSeconds(0.52);
        EXPECT_EQ(s.activeWeapon(), 1);
        s.runSeconds(0.5);
        EXPECT_TRUE(s.manager->canSwitch);
        s.post("SwapNext");
        s.runSeconds(0.52);
        EXPECT_EQ(s.activeWeapon(), 2);
    }
}

TEST(WeaponSwitch, PutAwayDisablesTheFirstScriptOfEachCarrierAndSelectEnablesIt) {
    ManagerScene s;
    s.build(2);
    auto& gun = *s.weapons[0];
    // An engine component on the weapon is no script: the switch leaves it alone.
    auto* engineComponent = gun.addComponent<NotificationHub>();
    auto* sway = gun.addComponent<StandInSway>();
    auto& model = s.world.createObject("Model", &gun);
    auto* modelFirst = model.addComponent<StandInSway>();
    auto* modelSecond = model.addComponent<StandInSway>();
    s.settle();
    auto* firearm = gun.getComponent<StandInWeapon>();
    EXPECT_TRUE(firearm->enabled());

    s.post("SwapNext");
    EXPECT_EQ(firearm->deselects, 1);  // at start it was already hidden and heard nothing
    EXPECT_FALSE(firearm->enabled());
    EXPECT_TRUE(sway->enabled());
    EXPECT_FALSE(modelFirst->enabled());
    EXPECT_TRUE(modelSecond->enabled());
    EXPECT_TRUE(engineComponent->enabled());
    EXPECT_FALSE(gun.activeSelf());

    s.runSeconds(1.0);
    s.post("SwapNext");
    s.runSeconds(0.5);
    EXPECT_TRUE(gun.activeSelf());
    EXPECT_TRUE(firearm->enabled());
    EXPECT_TRUE(modelFirst->enabled());
    EXPECT_EQ(firearm->draws, 2);
}

TEST(WeaponSwitch, PickupFlagFollowsTheTwoNotifications) {
    ManagerScene s;
    s.build(1);
    s.settle();
    EXPECT_FALSE(fieldOf<bool>(*s.manager, "pickupp"));
    s.post("Pickupz");
    EXPECT_TRUE(fieldOf<bool>(*s.manager, "pickupp"));
    s.world.run(3);
    EXPECT_TRUE(fieldOf<bool>(*s.manager, "pickupp"));
    s.post("Pickupzn");
    EXPECT_FALSE(fieldOf<bool>(*s.manager, "pickupp"));
}

TEST(WeaponSwitch, ArrangeKeepsTheListedSlotsInOrderAndLogs) {
    ManagerScene s;
    s.build(5);
    LogCapture logs;
    s.holder->sendMessage("ArrangeWeaponsInUse", std::vector<int>{0, 2});
    ASSERT_EQ(s.manager->weaponsInUse.size(), 2u);
    EXPECT_EQ(s.manager->weaponsInUse[0].get(), s.weapons[0]);
    EXPECT_EQ(s.manager->weaponsInUse[1].get(), s.weapons[2]);
    EXPECT_EQ(logs.texts(), (std::vector<std::string>{"ArrangeWeaponsInUse fired", "Available Weapon Index: 0",
                                                      "Available Weapon Index: 2", "2"}));
    // The ids index the current list: a second pass on [1] keeps the third weapon.
    s.manager->ArrangeWeaponsInUse({1});
    ASSERT_EQ(s.manager->weaponsInUse.size(), 1u);
    EXPECT_EQ(s.manager->weaponsInUse[0].get(), s.weapons[2]);
}

// The faults the manager mends: each is skipped with a line naming the bad value, never a crash.
TEST(WeaponSwitch, AnEmptyCarriedListSelectsAndSwapsNothing) {
    World w;
    auto& h = w.createObject("WeaponHolder");
    auto* m = h.addComponent<WeaponManager>();
    LogCapture logs;
    w.step();
    w.runSeconds(1.1);
    EXPECT_TRUE(logs.contains("WeaponManager on 'WeaponHolder': weaponsInUse is empty; no weapon to select"));
    EXPECT_TRUE(m->canSwitch);
    NotificationHub::DefaultCenter(w).PostNotification(nullptr, "SwapPrevious");
    EXPECT_TRUE(logs.contains("weaponsInUse is empty; nothing to swap to"));
    EXPECT_EQ(m->weaponToSelect, 0);
}

TEST(WeaponSwitch, ArrangeSkipsIdsBeyondTheCarriedList) {
    ManagerScene s;
    s.build(5);
    LogCapture logs;
    s.manager->ArrangeWeaponsInUse({4, 7, -1, 1});
    EXPECT_TRUE(logs.contains("weapon index 7 is beyond weaponsInUse (5 weapons); skipped"));
    EXPECT_TRUE(logs.contains("weapon index -1 is beyond weaponsInUse (5 weapons); skipped"));
    ASSERT_EQ(s.manager->weaponsInUse.size(), 2u);
    EXPECT_EQ(s.manager->weaponsInUse[0].get(), s.weapons[4]);
    EXPECT_EQ(s.manager->weaponsInUse[1].get(), s.weapons[1]);
    EXPECT_TRUE(logs.contains("Available Weapon Index: 7"));
}

TEST(WeaponSwitch, WeaponNumbersBeyondWeaponsInGameAreSkippedAtStart) {
    ManagerScene s;
    s.build(2);
    s.manager->worldModels.resize(4);
    LogCapture logs;
    s.settle();
    EXPECT_TRUE(logs.contains("weapon number 2 is beyond weaponsInGame (2 weapons); skipped"));
    EXPECT_TRUE(logs.contains("weapon number 3 is beyond weaponsInGame (2 weapons); skipped"));
    EXPECT_EQ(s.activeWeapon(), 0);
}

TEST(WeaponSwitch, ASlotBeyondAShrunkListSelectsNothing) {
    ManagerScene s;
    s.build(3);
    s.settle();
    s.post("SwapNext");
    s.runSeconds(1.0);
    LogCapture quiet;
    s.post("SwapNext");                   // slot 2 is on its way...
    s.manager->ArrangeWeaponsInUse({0});  // ...when the list shrinks under it
    LogCapture logs;
    s.runSeconds(1.0);
    EXPECT_TRUE(logs.contains("slot 2 is beyond weaponsInUse (1 weapons); no weapon to select"));
    EXPECT_EQ(s.activeWeapon(), -1);
    s.post("SwapNext");  // past the end: wraps to the one slot left
    s.runSeconds(0.5);
    EXPECT_EQ(s.activeWeapon(), 0);
}

}  // namespace
