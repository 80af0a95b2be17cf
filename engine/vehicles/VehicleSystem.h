#pragma once
// Runs the car physics package in every physics step, after the physics-step entries of the
// components (so it sees what they wrote) and before the physics world steps: every drivetrain
// prepares its torque, every wheel casts, pushes and spins, every drivetrain reads its new engine
// speed and shifts. Wheels and drivetrains go in the order they were enabled, which a scene load
// makes the same every run.
#include "engine/core/System.h"

#include <vector>

namespace rm {

class Wheel;
class Drivetrain;
class RigidBody;

class VehicleSystem : public System {
public:
    explicit VehicleSystem(World& world) : System(world) {}
    static VehicleSystem& of(World& world);
    int order() const override { return -10; }  // before the physics world steps

    void add(Wheel& w);
    void remove(Wheel& w);
    void add(Drivetrain& d);
    void remove(Drivetrain& d);
    std::size_t wheelCount() const { return wheels_.size(); }

    void physicsStep(float dt) override;

private:
    std::vector<Wheel*> wheels_;
    std::vector<Drivetrain*> drivetrains_;
    std::vector<RigidBody*> scratchBodies_;
    std::vector<int> scratchCounts_;
};

}  // namespace rm
