/*
 * Builds small waypoint graphs in a world and checks which neighbours a waypoint reports, which
 * waypoints the world lists and which one is nearest to a point. A link is stored on one waypoint
 * only, yet connected() must show it from both ends, so its result depends on the other waypoints
 * in the scene as well as on its own connections. The results follow scene order, and the tests
 * compare them as lists of object names. Inactive, destroyed and template objects must drop out of
 * these results.
 */
#include "engine/core/World.h"
#include "engine/services/Waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rm;

namespace {

class WaypointTest : public ::testing::Test {
protected:
    // Without a parent the object stands at the top level of the scene, where its place follows
    // the order of creation.
    Waypoint& add(const std::string& name, Vec3 pos, SceneObject* parent = nullptr) {
        auto& o = world.createObject(name, parent);
        o.setPosition(pos);
        return *o.addComponent<Waypoint>();
    }
    static std::vector<std::string> names(const std::vector<Waypoint*>& list) {
        std::vector<std::string> out;
        for (auto* w : list) out.push_back(w->object().name());
        return out;
    }
    World world;
};

}  // namespace

TEST_F(WaypointTest, LinksWorkBothWaysInSceneOrderWithoutSelfOrRepeats) {
    auto& a = add("A", {0, 0, 0});
    auto& b = add("B", {10, 0, 0});
    auto& c = add("C", {0, 0, 10});
    auto& d = add("D", {10, 0, 10});
    // D names A twice and itself; C names A; A names D again (already linked from D).
    d.connections = {Ref<Waypoint>(&a), Ref<Waypoint>(&d), Ref<Waypoint>(&a)};
    c.connections = {Ref<Waypoint>(&a)};
    a.connections = {Ref<Waypoint>(&d), Ref<Waypoint>(&b)};
    // B comes from A's own list, C from C's list, and D from both sides but only once. A names D
    // before B, so the result follows the scene and not the stored order.
    EXPECT_EQ(names(a.connected()), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(names(b.connected()), (std::vector<std::string>{"A"}));
    // D also names itself, and that entry is left out.
    EXPECT_EQ(names(d.connected()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(names(Waypoint::all(world)), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(WaypointTest, SceneOrderIsDepthFirstNotCreationOrder) {
    auto& root = world.createObject("Route");
    auto& late = add("Late", {0, 0, 0});
    auto& first = add("First", {1, 0, 0}, &root);  // created after Late, but listed inside Route
    late.changeConnections({Ref<Waypoint>(&first)});
    // Late was created before First, but Route comes before Late at the top level, and a parent's
    // children are visited before its next sibling.
    EXPECT_EQ(names(Waypoint::all(world)), (std::vector<std::string>{"First", "Late"}));
    EXPECT_EQ(names(first.connected()), (std::vector<std::string>{"Late"}));
}

TEST_F(WaypointTest, NearestIsNoneInALevelWithoutWaypoints) {
    EXPECT_EQ(Waypoint::nearest(world, {0, 0, 0}), nullptr);
    EXPECT_TRUE(Waypoint::all(world).empty());
}

TEST_F(WaypointTest, NearestTakesTheFirstInSceneOrderAmongEqualsAndSkipsInactive) {
    add("West", {-5, 0, 0});
    add("East", {5, 0, 0});
    auto& close = add("Close", {0, 0, 1});
    EXPECT_EQ(Waypoint::nearest(world, {0, 0, 0})->object().name(), "Close");
    close.object().setActive(false);
    // West and East are both 5 away, so the tie goes to West, the earlier one in the scene.
    EXPECT_EQ(Waypoint::nearest(world, {0, 0, 0})->object().name(), "West");
    close.object().setActive(true);
    // Now the component is disabled while its object stays active, and that alone must be enough
    // to skip it.
    close.setEnabled(false);
    EXPECT_EQ(Waypoint::nearest(world, {0, 0, 0})->object().name(), "West");
}

TEST_F(WaypointTest, ADestroyedWaypointLeavesEveryList) {
    auto& a = add("A", {0, 0, 0});
    auto& b = add("B", {1, 0, 0});
    auto& c = add("C", {2, 0, 0});
    // Both links are stored on B alone, so they vanish with it and A is left without neighbours.
    b.changeConnections({Ref<Waypoint>(&a), Ref<Waypoint>(&c)});
    ASSERT_EQ(names(a.connected()), (std::vector<std::string>{"B"}));
    Ref<Waypoint> gone(&b);
    world.destroy(b.object());
    // The destruction is complete only after this step. From here on b is a dangling reference,
    // and only gone may be asked about it.
    world.step();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(a.connected().empty());
    EXPECT_EQ(names(Waypoint::all(world)), (std::vector<std::string>{"A", "C"}));
}

TEST_F(WaypointTest, AnInactiveWaypointLeadsNowhereAndIsNotLinked) {
    auto& a = add("A", {0, 0, 0});
    auto& b = add("B", {1, 0, 0});
    a.changeConnections({Ref<Waypoint>(&b)});
    // The link stays stored on A while B is inactive, which is why it returns below without
    // another changeConnections().
    b.object().setActive(false);
    EXPECT_TRUE(a.connected().empty());
    EXPECT_TRUE(b.connected().empty());
    b.object().setActive(true);
    EXPECT_EQ(names(a.connected()), (std::vector<std::string>{"B"}));
}

TEST_F(WaypointTest, TemplatesAreNotPartOfTheGraphButTheirCopiesAre) {
    auto& t = world.createTemplateObject("PostTemplate");
    t.addComponent<Waypoint>();
    EXPECT_TRUE(Waypoint::all(world).empty());
    // The spawned copy is an ordinary scene object, so the waypoint it took over from the template
    // now counts.
    auto* copy = world.spawn(&t, {3, 0, 0}, math::identity());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(Waypoint::all(world).size(), 1u);
    EXPECT_EQ(&Waypoint::all(world)[0]->object(), copy);
}
