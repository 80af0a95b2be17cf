#pragma once
// A test car on the car physics package: a 1200 kg box on four wheels, rear-wheel drive, steered
// front wheels (30 degrees), a handbrake on the rear. Wheelbase 2.6 m, track 1.6 m. Used by the
// package's tests and the car controller's.
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Drivetrain.h"
#include "engine/vehicles/Wheel.h"

#include <vector>

namespace rmtest {

struct TestCar {
    static constexpr float kWheelbase = 2.6f;
    static constexpr float kMaxSteer = 30.0f;

    rm::SceneObject* object = nullptr;
    rm::RigidBody* body = nullptr;
    rm::Drivetrain* drivetrain = nullptr;
    std::vector<rm::Wheel*> wheels;  // front left, front right, rear left, rear right

    // Its origin `rideHeight` above the ground at `at`, heading `yaw` degrees.
    static TestCar build(rm::World& world, rm::Vec3 at = {0, 0.6f, 0}, float yaw = 0, bool withDrivetrain = true) {
        using namespace rm;
        TestCar c;
        c.object = &world.createObject("Car");
        c.object->setPosition(at);
        c.object->setRotation(math::euler(0, yaw, 0));
        c.object->addComponent<BoxCollider>()->setSize({1.7f, 0.5f, 4.2f});
        c.body = c.object->addComponent<RigidBody>();
        c.body->setMass(1200);
        c.body->setCentreOfMass({0, -0.25f, 0});
        const Vec3 mounts[4] = {{-0.8f, -0.1f, 1.3f}, {0.8f, -0.1f, 1.3f}, {-0.8f, -0.1f, -1.3f}, {0.8f, -0.1f, -1.3f}};
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int i = 0; i < 4; ++i) {
            auto& w = world.createObject(names[i], c.object);
            w.setLocalPosition(mounts[i]);
            world.createObject("Model", &w);
            auto* wheel = w.addComponent<Wheel>();
            if (i < 2) wheel->maxSteeringAngle = kMaxSteer;
            else wheel->handbrakeTorque = 3000;
            c.wheels.push_back(wheel);
        }
        if (withDrivetrain) {
            c.drivetrain = c.object->addComponent<Drivetrain>();
            c.drivetrain->poweredWheels = {Ref<Wheel>(c.wheels[2]), Ref<Wheel>(c.wheels[3])};
        }
        return c;
    }

    rm::Vec3 position() const { return object->position(); }
    float forwardSpeed() const { return rm::math::dot(body->velocity(), object->forward()); }
    float speed() const { return rm::math::length(body->velocity()); }
    void steer(float s) {
        for (auto* w : wheels) w->steering = s;
    }
    void brakes(float b, float hand = 0) {
        for (auto* w : wheels) {
            w->brake = b;
            w->handbrake = hand;
        }
    }
    // Starts the car rolling at `v` m/s along its heading, wheels turning with it.
    void launch(float v) {
        body->setVelocity(object->forward() * v);
        for (auto* w : wheels) w->setSpin(v / w->radius);
    }
};

// A flat road, its top at y = 0: 200 m wide, running `half` metres each way along z. It is laid in
// 200 m slabs because Bullet's ray test loses the surface of a box much over a kilometre long
// near its far ends (measured: decimetres off, or no hit, 950 m out on a 2 km slab).
inline void flatGround(rm::World& world, float half = 2000) {
    for (float z = -half; z < half; z += 200) {
        auto& g = world.createObject("Ground");
        g.setPosition({0, -0.5f, z + 100});
        g.addComponent<rm::BoxCollider>()->setSize({200, 1, 200});
    }
}

}  // namespace rmtest
