/*
 * Checks how a message sent by name finds its receivers (up through ancestors, down through
 * children, or on one object) and how its argument is converted on the way. The test components
 * append to the shared list g_calls as they run, so a test can compare both who was reached and in
 * what order. The RM_DESCRIBE blocks tie the methods to the strings that the tests send. The
 * fixture empties the list before each test, as it outlives them.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

std::vector<std::string> g_calls;

class Body : public Component {
    RM_COMPONENT_CLASS(Body)
    float taken = 0;
    void ApplyDamage(float amount) {
        taken += amount;
        g_calls.push_back("body:" + object().name());
    }
};

class Head : public Component {
    RM_COMPONENT_CLASS(Head)
    int taken = 0;
    void ApplyDamage(int amount) {
        taken += amount;
        g_calls.push_back("head:" + object().name());
    }
};

class Door : public Component {
    RM_COMPONENT_CLASS(Door)
    int actions = 0;
    void ApplyDamage() { ++actions; }  // ignores the amount
    // A coroutine: co_await splits it in two, and the entry logged before the wait shows when it
    // began.
    Routine Action() {
        g_calls.push_back("action:start");
        co_await waitSeconds(1.0f);
        g_calls.push_back("action:end");
    }
    void Later() { g_calls.push_back("later"); }
};

}  // namespace

RM_DESCRIBE(Body, "Body") { c.method<&Body::ApplyDamage>("ApplyDamage"); }
RM_DESCRIBE(Head, "Head") { c.method<&Head::ApplyDamage>("ApplyDamage"); }
RM_DESCRIBE(Door, "Door") {
    c.method<&Door::ApplyDamage>("ApplyDamage");
    c.method<&Door::Action>("Action");
    c.method<&Door::Later>("Later");
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    World world;
};

TEST_F(MessagesTest, UpwardsReachesTheHeadThenTheBodyOnAnAncestor) {
    auto& zombie = world.createObject("Zombie");
    auto& spine = world.createObject("Spine", &zombie);
    auto& head = world.createObject("Head", &spine);
    auto* b = zombie.addComponent<Body>();
    auto* h = head.addComponent<Head>();
    // Spine has no receiver and does not stop the climb. The int 50 reaches Body as 50.0.
    head.sendMessageUpwards("ApplyDamage", 50, SendOptions::DontRequireReceiver);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"head:Head", "body:Zombie"}));
    EXPECT_EQ(h->taken, 50);
    EXPECT_FLOAT_EQ(b->taken, 50.0f);
}

TEST_F(MessagesTest, ArgumentsConvertBetweenIntAndFloat) {
    auto& o = world.createObject("O");
    auto* b = o.addComponent<Body>();
    auto* h = o.addComponent<Head>();
    // Floats become ints by rounding to the nearest, halves away from zero: 2.5 gives 3, -2.5
    // gives -3 and 7.4 gives 7.
    struct Case {
        MessageArg arg;
        float body;
        int head;
    } cases[] = {{MessageArg(12), 12.0f, 12}, {MessageArg(2.5f), 2.5f, 3}, {MessageArg(-2.5f), -2.5f, -3},
                 {MessageArg(7.4f), 7.4f, 7}};
    for (auto& c : cases) {
        // Both receivers add to a running total, so it must start from zero for each case.
        b->taken = 0;
        h->taken = 0;
        o.sendMessage("ApplyDamage", c.arg);
        EXPECT_FLOAT_EQ(b->taken, c.body) << c.arg.describe();
        EXPECT_EQ(h->taken, c.head) << c.arg.describe();
    }
}

TEST_F(MessagesTest, BroadcastGoesDepthFirstAndSkipsInactiveObjects) {
    auto& a = world.createObject("A");
    auto& b = world.createObject("B", &a);
    auto& c = world.createObject("C", &b);
    auto& d = world.createObject("D", &a);
    auto& e = world.createObject("E", &a);
    for (auto* o : {&a, &b, &c, &d, &e}) o->addComponent<Body>();
    d.setActive(false);
    // C is under B, so it comes before E, a later child of A. The count returned leaves out the
    // inactive D: 5 - 1 = 4.
    int reached = world.broadcastMessage(a, "ApplyDamage", 1.0f, SendOptions::RequireReceiver);
    EXPECT_EQ(reached, 4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"body:A", "body:B", "body:C", "body:E"}));
}

TEST_F(MessagesTest, RequiredReceiverMissingOnlyLogs) {
    auto& o = world.createObject("Player");
    LogCapture logs;
    // Without an option a receiver is required, so this send logs and the next does not: one line
    // in total.
    o.sendMessage("PickupRifle");
    o.sendMessage("PickupRifle", {}, SendOptions::DontRequireReceiver);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].text.find("PickupRifle"), std::string::npos);
    EXPECT_NE(logs.lines()[0].text.find("Player"), std::string::npos);
}

TEST_F(MessagesTest, ParameterlessReceiverIgnoresTheArgumentAndRoutinesStartAtOnce) {
    auto& o = world.createObject("Door");
    auto* d = o.addComponent<Door>();
    o.sendMessage("ApplyDamage", 30);
    EXPECT_EQ(d->actions, 1);
    o.sendMessage("Action");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"action:start"}));  // ran to its first wait
    world.runSeconds(1.1);
    EXPECT_EQ(g_calls.back(), "action:end");
}

TEST_F(MessagesTest, DeferredCallsRunWhenDueAndCanBeCancelled) {
    auto& o = world.createObject("Door");
    auto* d = o.addComponent<Door>();
    d->invoke("Later", 0.5f);
    EXPECT_TRUE(d->isInvoking("Later"));
    // Runs frames 0 to 29; the last starts at 29/60 s, about 0.483, just before the call is due.
    world.run(30);
    EXPECT_TRUE(g_calls.empty());
    world.step();  // frame 30 starts at 0.5 s
    EXPECT_EQ(g_calls, (std::vector<std::string>{"later"}));
    d->invoke("Later", 0.2f);
    d->cancelInvoke("Later");
    // 0.5 s is well past the cancelled call's 0.2 s, so a surviving call would have raised the
    // count to 2.
    world.runSeconds(0.5);
    EXPECT_EQ(g_calls.size(), 1u);
    LogCapture logs;
    // Unknown names are reported at the call itself: no frame runs before the two errors are
    // counted.
    d->invoke("NoSuchMethod", 0.1f);
    d->startRoutine("NoSuchRoutine");
    EXPECT_EQ(logs.texts(LogLevel::Error).size(), 2u);
}
