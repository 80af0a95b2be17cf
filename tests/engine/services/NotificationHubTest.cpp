/*
 * Registers weapon components with the hub under message names, posts those names and checks which
 * handlers ran and in what order. The handlers are found through the names bound in RM_DESCRIBE,
 * so the same string links binding, registration and post. They report by appending
 * "object:message" to one list shared by all the tests, which SetUp empties before each of them.
 * The hub itself is a component on an object in the test's own world, so registrations don't carry
 * over from test to test.
 */
#include "engine/core/World.h"
#include "engine/services/NotificationHub.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

std::vector<std::string> g_got;

class Weapon : public Component {
    RM_COMPONENT_CLASS(Weapon)
    void Reload(const Notification& n) { g_got.push_back(object().name() + ":" + n.name); }
    // Takes no argument, unlike Reload: the hub has to deliver to handlers of both shapes.
    void CheckFireSemi() { g_got.push_back(object().name() + ":fire"); }
};

}  // namespace

RM_DESCRIBE(Weapon, "HubWeapon") {
    c.method<&Weapon::Reload>("Reload");
    c.method<&Weapon::CheckFireSemi>("CheckFireSemi");
}

class HubTest : public ::testing::Test {
protected:
    void SetUp() override { g_got.clear(); }
    World world;
};

TEST_F(HubTest, DefaultCenterIsOneObjectAndIsRecreatedAfterDestruction) {
    auto& a = NotificationHub::DefaultCenter(world);
    auto& b = NotificationHub::DefaultCenter(world);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.object().name(), "Default Notification Center");
    world.destroyNow(a.object());
    // The references a and b are dead after this, so the hub must be fetched again before it is
    // used.
    world.step();
    auto& c = NotificationHub::DefaultCenter(world);
    EXPECT_EQ(c.observerCount("Reload"), 0u);
    EXPECT_NE(world.find("Default Notification Center"), nullptr);
}

TEST_F(HubTest, DuplicateRegistrationDeliversOnce) {
    auto& hub = NotificationHub::DefaultCenter(world);
    auto* w = world.createObject("Rifle").addComponent<Weapon>();
    hub.AddObserver(w, "Reload");
    hub.AddObserver(w, "Reload");
    // The sender is also the observer here: posting doesn't leave out the component that posts.
    hub.PostNotification(w, "Reload");
    EXPECT_EQ(g_got, (std::vector<std::string>{"Rifle:Reload"}));
}

TEST_F(HubTest, DestroyedObserverIsDroppedAndTheRestAreReachedInOrder) {
    auto& hub = NotificationHub::DefaultCenter(world);
    auto* a = world.createObject("A").addComponent<Weapon>();
    auto* b = world.createObject("B").addComponent<Weapon>();
    auto* c = world.createObject("C").addComponent<Weapon>();
    for (auto* w : {a, b, c}) hub.AddObserver(w, "CheckFireSemi");
    // B is destroyed without being unregistered. The post has to skip it, and the count of 2
    // afterwards shows that its entry is gone.
    world.destroyNow(b->object());
    hub.PostNotification(nullptr, "CheckFireSemi");
    EXPECT_EQ(g_got, (std::vector<std::string>{"A:fire", "C:fire"}));
    EXPECT_EQ(hub.observerCount("CheckFireSemi"), 2u);
}

TEST_F(HubTest, InactiveObserverGetsNothingButStaysRegistered) {
    auto& hub = NotificationHub::DefaultCenter(world);
    auto* a = world.createObject("A").addComponent<Weapon>();
    hub.AddObserver(a, "CheckFireSemi");
    // Deactivation only pauses delivery: the count stays 1, and the post after reactivation
    // arrives without a new AddObserver.
    a->object().setActive(false);
    hub.PostNotification(nullptr, "CheckFireSemi");
    EXPECT_TRUE(g_got.empty());
    EXPECT_EQ(hub.observerCount("CheckFireSemi"), 1u);
    a->object().setActive(true);
    hub.PostNotification(nullptr, "CheckFireSemi");
    EXPECT_EQ(g_got.size(), 1u);
}

TEST_F(HubTest, PostsWithoutObserversOrNameOnlyWarn) {
    auto& hub = NotificationHub::DefaultCenter(world);
    LogCapture logs;
    hub.PostNotification(nullptr, "SwapNext");
    hub.PostNotification(nullptr, "");
    hub.AddObserver(nullptr, "");
    // One warning for each of the three calls: a name nobody observes, an empty name in a post,
    // and an empty name in a registration.
    EXPECT_EQ(logs.texts(LogLevel::Warning).size(), 3u);
    EXPECT_TRUE(logs.contains("SwapNext"));
}
