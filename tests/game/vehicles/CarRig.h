#pragma once
// A test car with its controller, sounds and traction helper, and scripted key presses.
#include "engine/vehicles/TestCar.h"
#include "game/player/Arena.h"
#include "game/vehicles/CarController.h"
#include "game/vehicles/SoundController.h"
#include "game/vehicles/TractionHelper.h"

namespace cartest {

struct CarRig {
    rm::World world;  // 60 frames a second, 0.02 s physics steps
    std::shared_ptr<playtest::ScriptedInput> script = std::make_shared<playtest::ScriptedInput>();
    rmtest::TestCar car;
    CarController* controller = nullptr;
    SoundController* sound = nullptr;
    TractionHelper* traction = nullptr;

    // `onGround`: on a flat road; otherwise floating without gravity, so its speed stays what a
    // test sets.
    explicit CarRig(bool onGround = true) {
        world.input().setSource(script);
        if (onGround) rmtest::flatGround(world, 400);
        car = rmtest::TestCar::build(world, onGround ? rm::Vec3(0, 0.6f, 0) : rm::Vec3(0, 50, 0));
        if (!onGround) car.body->setUseGravity(false);
        controller = car.object->addComponent<CarController>();
        for (auto* w : car.wheels) controller->wheels.push_back(rm::Ref<rm::Wheel>(w));
        controller->controlsEnabled = true;
        sound = car.object->addComponent<SoundController>();
        traction = car.object->addComponent<TractionHelper>();
        traction->front = {rm::Ref<rm::Wheel>(car.wheels[0]), rm::Ref<rm::Wheel>(car.wheels[1])};
        SoundController::playerIn = false;
        world.step();  // start entries
    }
    float dt() const { return world.time().frameTime; }
    void hold(const char* key) { world.input().keyDown(key); }
    void release(const char* key) { world.input().keyUp(key); }
    void press(const char* key) {
        std::string k = key;
        script->next([k](rm::Input& in) { in.keyDown(k); });
        script->next([k](rm::Input& in) { in.keyUp(k); }, 1);
    }
    // Hands the package's read-outs to the test: the drivetrain and wheels stop updating them.
    void freezePackage() {
        car.drivetrain->setEnabled(false);
        for (auto* w : car.wheels) w->setEnabled(false);
    }
    void frames(int n) { world.run(static_cast<std::uint64_t>(n)); }
};

}  // namespace cartest
