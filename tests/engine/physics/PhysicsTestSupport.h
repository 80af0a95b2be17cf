#pragma once
// Small worlds for the physics tests: one physics step per frame, boxes and spheres in one line.
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

#include <string>
#include <vector>

namespace rmtest {

// Writes every physics callback it receives as one line: "<kind> <other object's name>".
class PhysicsProbe : public rm::Component {
    RM_COMPONENT_CLASS(PhysicsProbe)
public:
    std::vector<std::string> events;
    std::vector<std::string>* mirror = nullptr;  // also written here (outlives a destroyed probe)
    std::vector<rm::Collision> collisions;  // enters only
    std::vector<rm::ControllerColliderHit> controllerHits;

    void onTriggerEnter(rm::Collider& o) override { note("trigger enter " + o.object().name()); }
    void onTriggerStay(rm::Collider& o) override { note("trigger stay " + o.object().name()); }
    void onTriggerExit(rm::Collider& o) override { note("trigger exit " + o.object().name()); }
    void onCollisionEnter(const rm::Collision& c) override {
        note("collision enter " + c.collider->object().name());
        collisions.push_back(c);
    }
    void onCollisionStay(const rm::Collision& c) override { note("collision stay " + c.collider->object().name()); }
    void onCollisionExit(const rm::Collision& c) override { note("collision exit " + c.collider->object().name()); }
    void onControllerColliderHit(const rm::ControllerColliderHit& h) override { controllerHits.push_back(h); }

    void note(const std::string& e) {
        events.push_back(e);
        if (mirror) mirror->push_back(e);
    }
    // Events with consecutive repeats folded: "trigger stay X" x5 reads once.
    std::vector<std::string> folded() const;
};

struct PhysicsScene {
    explicit PhysicsScene(float step = 0.02f);
    rm::World world;
    rm::PhysicsWorld& physics;

    rm::SceneObject& box(const std::string& name, rm::Vec3 pos, rm::Vec3 size, float mass = 0.0f, int layer = 0);
    rm::SceneObject& sphere(const std::string& name, rm::Vec3 pos, float radius, float mass = 0.0f, int layer = 0);
    rm::SceneObject& capsule(const std::string& name, rm::Vec3 pos, float radius, float height, int axis = 1,
                             float mass = 0.0f);
    rm::SceneObject& trigger(const std::string& name, rm::Vec3 pos, rm::Vec3 size);
    rm::SceneObject& ground(float top = 0.0f);  // a wide static slab whose top face is at y = top
    // A static ramp rising towards +z at `degrees`, its surface through (0, 0, 0).
    rm::SceneObject& ramp(const std::string& name, float degrees);
    void steps(int n) { world.run(static_cast<std::uint64_t>(n)); }
};

}  // namespace rmtest
