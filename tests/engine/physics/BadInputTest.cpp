/*
 * Checks that values which cannot make a working shape or body are stopped before they reach the
 * simulation. Scene text is loaded into a new World: a refused scene must give one diagnostic and
 * leave no objects behind, while a good one must load. Values set from code at run time take
 * another path: they are logged, and the simulation must go on with finite positions. The refusals
 * at load are tables of JSON paired with a fragment of the expected error.
 */
#include "PhysicsTestSupport.h"

#include "engine/content/SceneLoader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rm;
using namespace rmtest;

namespace {

// Pastes the component's JSON unchanged into a scene with one object, so it has to be one complete
// JSON object. The result carries the diagnostics; world shows what was built.
SceneLoadResult loadOne(World& world, const std::string& component) {
    std::string text = R"({"objects": [{"name": "Thing", "components": [)" + component + "]}]}";
    return loadSceneText(world, text, "bad.json");
}

}  // namespace

TEST(PhysicsBadInput, SceneValuesThatCannotMakeAShapeAreRefusedAtLoad) {
    struct Case {
        const char* component;
        const char* expect;  // a fragment of the one error
    };
    // Each entry has a single fault, since the loop asks for one diagnostic. In the mesh cases two
    // indices cannot form a triangle, and index 7 at entry 2 is outside 0..2 because there are
    // three vertices. A stepOffset of 1.5 is refused against a height of 1.
    const Case cases[] = {
        {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "field \"size\": every side of a box must be longer than zero"},
        {R"({"type": "BoxCollider", "size": [1, -2, 1]})", "field \"size\""},
        {R"({"type": "SphereCollider", "radius": 0})", "field \"radius\": a sphere's radius must be more than zero"},
        {R"({"type": "CapsuleCollider", "radius": -0.5})", "field \"radius\""},
        {R"({"type": "CapsuleCollider", "height": 0})", "field \"height\""},
        {R"({"type": "CapsuleCollider", "direction": 3})", "field \"direction\""},
        {R"({"type": "RigidBody", "mass": 0})", "field \"mass\": mass must be more than zero"},
        {R"({"type": "RigidBody", "mass": -3})", "field \"mass\""},
        {R"({"type": "RigidBody", "drag": -1})", "field \"drag\""},
        {R"({"type": "RigidBody", "inertiaTensorScale": [1, 0, 1]})", "field \"inertiaTensorScale\""},
        {R"({"type": "CharacterCapsule", "radius": 0})", "field \"radius\""},
        {R"({"type": "CharacterCapsule", "skinWidth": 0})", "field \"skinWidth\""},
        {R"({"type": "CharacterCapsule", "slopeLimit": 120})", "field \"slopeLimit\""},
        {R"({"type": "CharacterCapsule", "height": 1, "stepOffset": 1.5})", "field \"stepOffset\""},
        {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1]})",
         "not a multiple of three"},
        {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 7]})",
         "triangle index 7 (entry 2) is outside 0..2"},
        {R"({"type": "MeshCollider"})", "a mesh needs vertices"},
        {R"({"type": "SphereCollider", "friction": -1})", "field \"friction\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        World world;
        LogCapture log;
        SceneLoadResult r = loadOne(world, c.component);
        EXPECT_FALSE(r.ok);
        // ASSERT, because the lines below read diagnostics[0]; a wrong count ends the whole test,
        // not just this case.
        ASSERT_EQ(r.diagnostics.size(), 1u) << r.diagnostics.text();
        EXPECT_NE(r.diagnostics[0].message.find(c.expect), std::string::npos) << r.diagnostics.text();
        EXPECT_GT(r.diagnostics[0].line, 0);
        EXPECT_TRUE(world.roots().empty());  // nothing half-built
    }
}

TEST(PhysicsBadInput, GoodValuesLoadAndSimulate) {
    World world(WorldOptions{1, 0.02f, 0.02f});
    SceneLoadResult r = loadSceneText(world, R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "BoxCollider", "size": [1, 1, 1], "centre": [0, 0.5, 0]},
            {"type": "RigidBody", "mass": 5, "drag": 0.1}]},
        {"name": "Player", "position": [3, 1.1, 0], "components": [
            {"type": "CharacterCapsule", "height": 2, "radius": 0.4, "slopeLimit": 50}]}
    ]})", "good.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    world.run(100);
    // The ground's centre is at -0.5 and it is 1 thick, so its top is at 0. The crate's box is
    // centred 0.5 above its origin with a half height of 0.5, so the origin itself comes to rest
    // at 0 after falling from 3.
    EXPECT_NEAR(world.find("Crate")->position().y, 0.0f, 0.02f);  // its box sits above its origin
    EXPECT_FLOAT_EQ(world.find("Player")->getComponent<CharacterCapsule>()->slopeLimit(), 50.0f);
}

TEST(PhysicsBadInput, ReferenceToABodyNeedsAnObjectWithOne) {
    // A field that holds a rigid body (a dead replacement, a projectile) refuses an object without one.
    World world;
    auto& plain = world.createObject("Plain");
    plain.addComponent<BoxCollider>();
    auto& body = world.createObject("Body");
    body.addComponent<RigidBody>();
    Ref<RigidBody> ref;
    // Setting takes an object and stores its RigidBody. A collider alone is not enough, and the
    // refusal shows as a false return.
    EXPECT_FALSE(FieldTraits<Ref<RigidBody>>::set(ref, Value(ObjectRef(&plain))));
    EXPECT_TRUE(FieldTraits<Ref<RigidBody>>::set(ref, Value(ObjectRef(&body))));
    EXPECT_EQ(ref.get(), body.getComponent<RigidBody>());
}

TEST(PhysicsBadInput, BadValuesFromCodeNeverReachTheWorld) {
    // Game code can still hand over nonsense at run time: it is logged and kept out, never a NaN.
    PhysicsScene s;
    s.ground();
    LogCapture log;
    auto& a = s.box("Crate", {0, 2, 0}, {1, 1, 1}, 1.0f);
    auto* rb = a.getComponent<RigidBody>();
    float nan = std::nanf("");
    // Three calls with a NaN or infinite value on a crate that is about to fall. One that got
    // through could spoil the position checked after the steps.
    rb->addForce({nan, 0, 0});
    rb->setVelocity({0, INFINITY, 0});
    rb->addExplosionForce(nan, {0, 0, 0}, 5);
    rb->setMass(-1);  // logged; a mass of 1 stands in
    auto& b = s.box("Flat", {3, 2, 0}, {1, 0, 1}, 1.0f);  // zero height: a tiny box stands in
    auto& mesh = s.world.createObject("Mesh");
    mesh.setPosition({10, 0.5f, 0});
    // Without gravity the object stays at y 0.5, where the ray below would meet the mesh had it
    // been accepted.
    mesh.addComponent<RigidBody>()->setUseGravity(false);
    mesh.addComponent<MeshCollider>()->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});  // under a dynamic body
    s.steps(60);
    EXPECT_TRUE(std::isfinite(a.position().y));
    // A cube of side 1 rests with its centre half a side above the ground, at 0.5.
    EXPECT_NEAR(a.position().y, 0.5f, 0.05f);
    EXPECT_TRUE(std::isfinite(b.position().y));
    EXPECT_TRUE(log.contains("a force that is not finite was ignored"));
    EXPECT_TRUE(log.contains("a velocity that is not finite was ignored"));
    EXPECT_TRUE(log.contains("mass -1.000000 is not more than zero; 1 is used"));
    EXPECT_TRUE(log.contains("BoxCollider on 'Flat': its size"));
    EXPECT_TRUE(log.contains("MeshCollider on 'Mesh': a MeshCollider under the dynamic RigidBody of 'Mesh' must be convex"));
    RaycastHit hit;  // the refused mesh is not in the world: the ray goes on to the ground
    // The ray goes down at x 10.2, z 0.2. With the mesh placed at x 10 that is (0.2, 0.2) in a
    // triangle with legs of 1; 0.2 + 0.2 is below 1, so the ray crosses its area at y 0.5, before
    // the ground.
    ASSERT_TRUE(s.physics.rayCast({10.2f, 5, 0.2f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Ground");
}

TEST(PhysicsBadInput, CollidersThatCannotWorkWithTheBodyAboveThemAreRefusedAtLoad) {
    // Not marked convex. The same text is placed under a dynamic and a kinematic body, so the body
    // alone decides between refusal and loading.
    const char* mesh = R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 2]})";
    struct Case {
        // A std::string, not a pointer as in the first table: two scenes are joined at run time,
        // and a pointer into such a temporary would dangle.
        std::string scene;
        const char* expect;  // empty: the scene loads
    };
    const Case cases[] = {
        // A concave mesh on a child of a dynamic body: refused, naming the object and the field.
        {std::string(R"({"objects": [{"name": "Crate", "components": [{"type": "RigidBody"}], "children": [
            {"name": "Shell", "components": [)") + mesh + "]}]}]}",
         "object \"Crate/Shell\", component \"MeshCollider\", field \"convex\""},
        // The same under a kinematic body is fine, and so is a convex one under a dynamic body.
        {std::string(R"({"objects": [{"name": "Lift", "components": [{"type": "RigidBody", "isKinematic": true}], "children": [
            {"name": "Shell", "components": [)") + mesh + "]}]}]}",
         ""},
        {R"({"objects": [{"name": "Rock", "components": [{"type": "RigidBody"}, {"type": "MeshCollider", "convex": true,
            "vertices": [[0,0,0],[1,0,0],[0,0,1],[0,1,0]], "triangles": [0, 1, 2, 0, 1, 3]}]}]})",
         ""},
        // A capsule mover and a body on one object.
        {R"({"objects": [{"name": "Walker", "components": [{"type": "CharacterCapsule"}, {"type": "RigidBody"}]}]})",
         "object \"Walker\", component \"CharacterCapsule\": a CharacterCapsule and a RigidBody on one object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        World world;
        LogCapture log;
        SceneLoadResult r = loadSceneText(world, c.scene, "bodies.json");
        if (!*c.expect) {
            EXPECT_TRUE(r.ok) << r.diagnostics.text();
            continue;
        }
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.diagnostics.size(), 1u) << r.diagnostics.text();
        EXPECT_NE(r.diagnostics.text().find(c.expect), std::string::npos) << r.diagnostics.text();
        EXPECT_NE(r.diagnostics.text().find("bodies.json"), std::string::npos);
        EXPECT_TRUE(world.roots().empty());  // nothing half-built
        // Stepping after the refusal checks that the load left nothing waiting that a frame would
        // bring into the world.
        world.step();
        EXPECT_EQ(world.allObjects().size(), 0u);
    }
}
