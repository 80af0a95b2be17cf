/*
 * Steps the registered wheels and drivetrains in three passes: drivetrains prepare, wheels move,
 * drivetrains finish. Before the wheels move, it counts the live ones on each chassis to work out
 * the mass each carries. The lists hold plain pointers and own nothing, so a component has to be
 * removed before it goes away.
 */
#include "engine/vehicles/VehicleSystem.h"

#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Drivetrain.h"
#include "engine/vehicles/Wheel.h"

#include <algorithm>

namespace rm {

VehicleSystem& VehicleSystem::of(World& world) { return world.system<VehicleSystem>(); }

void VehicleSystem::add(Wheel& w) {
    // A second entry would step the wheel twice in one physics step.
    if (std::find(wheels_.begin(), wheels_.end(), &w) == wheels_.end()) wheels_.push_back(&w);
}
void VehicleSystem::remove(Wheel& w) { std::erase(wheels_, &w); }
void VehicleSystem::add(Drivetrain& d) {
    if (std::find(drivetrains_.begin(), drivetrains_.end(), &d) == drivetrains_.end()) drivetrains_.push_back(&d);
}
void VehicleSystem::remove(Drivetrain& d) { std::erase(drivetrains_, &d); }

void VehicleSystem::physicsStep(float dt) {
    if (wheels_.empty() && drivetrains_.empty()) return;
    if (!(dt > 0)) return;
    auto live = [](const Component* c) { return !c->destroyed() && c->isActiveAndEnabled(); };
    for (Drivetrain* d : drivetrains_)
        if (live(d)) d->prepare(dt);

    // Each wheel carries an equal share of its chassis' mass (it caps the tyre's stiffness).
    scratchBodies_.clear();
    scratchCounts_.clear();
    for (Wheel* w : wheels_) {
        // Wheels that are not live are counted under null, so they take no share: 1200 kg on four
        // wheels is 300 kg each, and 400 kg each once one is disabled.
        RigidBody* b = live(w) ? w->chassis() : nullptr;
        auto it = std::find(scratchBodies_.begin(), scratchBodies_.end(), b);
        if (it == scratchBodies_.end()) {
            scratchBodies_.push_back(b);
            scratchCounts_.push_back(1);
        } else {
            ++scratchCounts_[static_cast<std::size_t>(it - scratchBodies_.begin())];
        }
    }
    for (Wheel* w : wheels_) {
        if (!live(w)) continue;
        RigidBody* b = w->chassis();
        auto i = static_cast<std::size_t>(std::find(scratchBodies_.begin(), scratchBodies_.end(), b) - scratchBodies_.begin());
        float share = b ? b->mass() / static_cast<float>(scratchCounts_[i]) : 0.0f;
        w->physicsStep(dt, share);
    }
    for (Drivetrain* d : drivetrains_)
        if (live(d)) d->finish(dt);
}

}  // namespace rm
