/*
 * Builds the small worlds the physics tests run in and condenses the callbacks they record. The
 * shape builders share one template, which creates the object, places it, shapes its collider and
 * adds a rigid body only for a positive mass. Triggers, ground and ramps start as massless boxes
 * and are then adjusted, so they stay static.
 */
#include "PhysicsTestSupport.h"

using namespace rm;

namespace rmtest {

RM_DESCRIBE(PhysicsProbe, "PhysicsProbe") {}

// Only neighbours are compared: stay A, stay A, exit A gives two entries, but stay A, stay B, stay
// A keeps all three.
std::vector<std::string> PhysicsProbe::folded() const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (out.empty() || out.back() != e) out.push_back(e);
    return out;
}

// The physics reference is taken from the world, so the world must stay declared first in the
// class.
PhysicsScene::PhysicsScene(float step) : world(WorldOptions{1, step, step}), physics(PhysicsWorld::of(world)) {}

// An object with a collider set up by `shape`, and a rigid body when mass > 0.
template <class C, class F>
static SceneObject& make(World& world, const std::string& name, Vec3 pos, float mass, int layer, F&& shape) {
    auto& o = world.createObject(name);
    o.setLayer(layer);
    o.setPosition(pos);
    shape(*o.addComponent<C>());
    if (mass > 0) o.addComponent<RigidBody>()->setMass(mass);
    return o;
}

SceneObject& PhysicsScene::box(const std::string& name, Vec3 pos, Vec3 size, float mass, int layer) {
    return make<BoxCollider>(world, name, pos, mass, layer, [&](BoxCollider& c) { c.setSize(size); });
}

SceneObject& PhysicsScene::sphere(const std::string& name, Vec3 pos, float radius, float mass, int layer) {
    return make<SphereCollider>(world, name, pos, mass, layer, [&](SphereCollider& c) { c.setRadius(radius); });
}

SceneObject& PhysicsScene::capsule(const std::string& name, Vec3 pos, float radius, float height, int axis, float mass) {
    return make<CapsuleCollider>(world, name, pos, mass, 0, [&](CapsuleCollider& c) {
        c.setRadius(radius);
        c.setHeight(height);
        c.setDirection(axis);
    });
}

SceneObject& PhysicsScene::trigger(const std::string& name, Vec3 pos, Vec3 size) {
    auto& o = box(name, pos, size);
    o.getComponent<BoxCollider>()->setTrigger(true);
    return o;
}

SceneObject& PhysicsScene::ground(float top) { return box("Ground", {0, top - 0.5f, 0}, {100, 1, 100}); }

SceneObject& PhysicsScene::ramp(const std::string& name, float degrees) {
    auto& o = box(name, {0, 0, 0}, {20, 1, 40});
    // Tip the slab about x so its top face climbs towards +z, then drop it so that face passes
    // through the origin.
    o.setRotation(math::euler(-degrees, 0, 0));
    // The offset is turned with the slab, so it runs along the tilted normal. At 30 degrees it is
    // about (0, -0.433, 0.25), which puts the centre of the top face at the origin. The rotation
    // must already be set.
    o.setPosition(o.rotation() * Vec3(0, -0.5f, 0));
    return o;
}

}  // namespace rmtest
