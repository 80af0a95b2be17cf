#include "CarRig.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rm;
using namespace cartest;

namespace {

// The steering's change in one frame, per second, from `start` with the keys held.
float steeringRate(float speed, float start, bool a, bool d, float slideDegrees = 0, float firstWheelLock = 30) {
    CarRig rig(false);
    rig.car.wheels[0]->maxSteeringAngle = firstWheelLock;
    Vec3 dir = math::angleAxis(slideDegrees, math::up()) * math::forward();
    rig.car.body->setVelocity(dir * speed);
    rig.controller->steering = start;
    if (a) rig.hold("a");
    if (d) rig.hold("d");
    rig.frames(1);
    return (rig.controller->steering - start) / rig.dt();
}

}  // namespace

TEST(CarController, SteeringRates) {
    struct Case {
        const char* what;
        float speed, start;
        bool a, d;
        float expected;  // per second
    } cases[] = {
        {"standing, away from centre", 0, 0, false, true, 1 / 1.2f},
        {"standing, back from full lock", 0, 1, false, false, -(1 / 0.6f) * (1 * 4 + 1)},
        {"standing, back from half lock", 0, -0.5f, false, false, (1 / 0.6f) * (0.5f * 4 + 1)},
        {"20 m/s straight, away from centre", 20, 0, true, false, -1 / (1.2f + 20 * 0.1f)},
        {"20 m/s straight, back from full lock", 20, 1, false, false, -(1 / 0.6f) * (1 * 4 + 1)},
        {"A and D together steer right", 0, 0, true, true, 1 / 1.2f},
    };
    for (const auto& c : cases) EXPECT_NEAR(steeringRate(c.speed, c.start, c.a, c.d), c.expected, 1e-3f) << c.what;
}

TEST(CarController, DriftCorrectionSpeedsTheWheelsTowardsTheDirectionOfTravel) {
    // Sliding 10 degrees to the right of the heading at 10 m/s: the wheels would point along the
    // travel at steering 10 / 30, so steering right from 0 runs (1/3 * 4 + 1) times faster.
    float base = 1 / (1.2f + 10 * 0.1f);
    EXPECT_NEAR(steeringRate(10, 0, false, true, 10), base * (4.0f / 3 + 1), 1e-3f);
    // Steering left, away from it, gets no help.
    EXPECT_NEAR(steeringRate(10, 0, true, false, 10), -base, 1e-3f);
    // A first wheel that cannot steer gives no correction instead of a division by zero.
    EXPECT_NEAR(steeringRate(10, 0, false, true, 10, 0), base, 1e-3f);
}

TEST(CarController, ThrottleAgainstTheDrivenWheelsSlip) {
    struct Case {
        const char* what;
        float slip;
        bool tractionControl;
        float expected;  // throttle change per second from 0.5 with W held
    } cases[] = {
        {"gripping", 0.05f, true, 1.0f},
        {"slipping, traction control", 0.15f, true, -1 / 0.5f},
        {"slipping, no traction control", 0.15f, false, 1 / 10.0f},
    };
    for (const auto& c : cases) {
        CarRig rig(false);
        rig.freezePackage();
        rig.car.drivetrain->slipRatio = c.slip;
        rig.controller->tractionControl = c.tractionControl;
        rig.controller->throttle = 0.5f;
        rig.hold("w");
        rig.frames(1);
        EXPECT_NEAR((rig.controller->throttle - 0.5f) / rig.dt(), c.expected, 1e-3f) << c.what;
        EXPECT_EQ(rig.controller->brake, 0.0f);
    }
}

TEST(CarController, ZeroTimesAreInstantInsteadOfDividingByZero) {
    CarRig rig(false);
    rig.freezePackage();
    rig.controller->throttleTime = 0;
    rig.controller->steerTime = 0;
    rig.controller->veloSteerTime = 0;
    rig.controller->shiftSpeed = 0;
    rig.hold("w");
    rig.hold("d");
    rig.press("x");
    rig.frames(2);
    EXPECT_EQ(rig.controller->throttle, 1.0f);
    EXPECT_EQ(rig.controller->throttleInput, 1.0f);
    EXPECT_EQ(rig.controller->steering, 1.0f);
    EXPECT_EQ(rig.car.drivetrain->throttle, 1.0f);  // no ramp after the shift
    // Both pedals with instant ramps: a number, not infinity minus infinity.
    rig.hold("s");
    rig.frames(1);
    EXPECT_TRUE(std::isfinite(rig.controller->throttleInput));
    EXPECT_EQ(rig.controller->brake, 1.0f);
}

TEST(CarController, AShiftRampsTheThrottleBackInOverShiftSpeed) {
    CarRig rig(false);
    rig.freezePackage();
    rig.controller->throttle = 1;
    rig.hold("w");
    rig.frames(60);
    ASSERT_EQ(rig.car.drivetrain->throttle, 1.0f);
    rig.press("x");
    rig.frames(1);
    EXPECT_EQ(rig.car.drivetrain->gear, 3);
    EXPECT_EQ(rig.car.drivetrain->throttle, 1.0f);  // the frame of the press still had the old ramp
    float pressed = rig.controller->lastShiftTime;
    EXPECT_FLOAT_EQ(pressed, static_cast<float>(rig.world.time().time - rig.dt()));
    rig.frames(1);
    EXPECT_NEAR(rig.car.drivetrain->throttle, rig.dt() / 0.8f, 1e-4f);
    rig.frames(23);  // 0.4 s after the press
    EXPECT_NEAR(rig.car.drivetrain->throttle, 0.5f, 0.01f);
    rig.frames(25);
    EXPECT_EQ(rig.car.drivetrain->throttle, 1.0f);
}

TEST(CarController, ZInReverseKeepsTheGearButRestartsTheRamp) {
    CarRig rig(false);
    rig.freezePackage();
    rig.car.drivetrain->gear = 0;
    rig.controller->throttle = 1;
    rig.hold("s");  // the accelerate key in reverse
    rig.frames(60);
    rig.press("z");
    rig.frames(2);
    EXPECT_EQ(rig.car.drivetrain->gear, 0);
    EXPECT_NEAR(rig.car.drivetrain->throttle, rig.dt() / 0.8f, 1e-4f);
    rig.press("z");
    rig.car.drivetrain->gear = 3;
    rig.frames(1);
    EXPECT_EQ(rig.car.drivetrain->gear, 2);
}

TEST(CarController, WithoutControlsOnlyTheHandbrakeAndTheSkidWork) {
    CarRig rig(false);
    rig.controller->controlsEnabled = false;
    rig.freezePackage();
    for (auto* w : rig.car.wheels) w->slipVelo = 5;
    rig.car.body->setVelocity({0, 0, 10});
    rig.hold("space");
    rig.hold("w");
    rig.hold("d");
    rig.frames(30);
    EXPECT_NEAR(rig.controller->handbrake, 0.5f, 1e-3f);
    for (auto* w : rig.car.wheels) EXPECT_NEAR(w->handbrake, 0.5f, 1e-3f);
    EXPECT_EQ(rig.controller->throttle, 0.0f);
    EXPECT_EQ(rig.controller->steering, 0.0f);
    EXPECT_FALSE(SoundController::playerIn);
    EXPECT_EQ(rig.sound->engineSource->pitch, 0.0f);
    EXPECT_EQ(rig.sound->engineSource->volume, 0.0f);
    EXPECT_NEAR(rig.sound->skidSource->volume, 0.5f, 1e-4f);
    for (const auto& item : rig.world.system<Gui>().drawList()) EXPECT_NE(item.text, "KM/H : ");
    rig.release("space");
    rig.frames(60);
    EXPECT_EQ(rig.controller->handbrake, 0.0f);
}

TEST(CarController, SpeedLabelWhileDriving) {
    CarRig rig(false);
    rig.car.body->setVelocity({0, 0, 12.5f});  // 45 km/h
    rig.frames(1);
    const auto& items = rig.world.system<Gui>().drawList();
    float h = static_cast<float>(rig.world.system<Gui>().screenHeight());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "45");
    EXPECT_EQ(items[0].rect, (Rect{100, h - 50, 100, 400}));
    EXPECT_EQ(items[1].text, "KM/H : ");
    EXPECT_EQ(items[1].rect, (Rect{40, h - 50, 100, 400}));
    EXPECT_TRUE(SoundController::playerIn);
}

TEST(CarController, SoundFollowsTheEngineAndTheSlip) {
    struct Case {
        float slip, volume;
        bool emit;
    } cases[] = {{0, 0, false}, {2.5f, 0, false}, {2.9f, 0.08f, false}, {3.1f, 0.12f, true}, {5, 0.5f, true}, {7.5f, 1, true}, {12, 1, true}};
    for (const auto& c : cases) {
        CarRig rig(false);
        rig.freezePackage();
        for (auto* w : rig.car.wheels) w->slipVelo = c.slip;
        rig.frames(1);
        EXPECT_NEAR(rig.sound->skidSource->volume, c.volume, 1e-4f) << "slip " << c.slip;
        EXPECT_EQ(rig.sound->emit, c.emit) << "slip " << c.slip;
    }
    CarRig rig(false);
    rig.freezePackage();
    rig.car.drivetrain->rpm = 3400;
    rig.controller->throttle = 0.5f;
    rig.controller->lastShiftTime = -10;
    rig.frames(1);
    EXPECT_NEAR(rig.sound->engineSource->pitch, 3400 * 1.3f / 6800 + 0.5f, 1e-4f);
    EXPECT_NEAR(rig.sound->engineSource->volume, rig.car.drivetrain->throttle * 0.6f + 0.4f, 1e-4f);
    rig.car.drivetrain->maxRPM = 0;
    rig.frames(1);
    EXPECT_EQ(rig.sound->engineSource->pitch, 0.5f);  // no division by a zero top speed
}

TEST(CarController, ACarMissingAPartLogsOnceAndDoesNothing) {
    CarRig rig(false);
    LogCapture log;
    rig.world.destroy(*rig.car.drivetrain);
    rig.frames(1);
    rig.hold("d");
    rig.frames(10);
    EXPECT_EQ(log.count("CarController on 'Car': no Drivetrain on its object, so it cannot drive"), 1u);
    EXPECT_EQ(rig.controller->steering, 0.0f);

    CarRig bare(false);
    bare.controller->wheels.clear();
    EXPECT_EQ(bare.controller->slipVelo(), 0.0f);
    bare.frames(3);
    EXPECT_EQ(log.count("CarController on 'Car': no wheels, so it cannot drive"), 1u);
}

TEST(CarController, BrakingToAStopBacksUpAndTheOtherPedalBrakes) {
    CarRig rig;
    rig.frames(60);
    rig.hold("s");
    rig.frames(240);
    EXPECT_EQ(rig.car.drivetrain->gear, 0);
    EXPECT_LT(rig.car.forwardSpeed(), -1.0f);  // S drives it backwards now
    rig.release("s");
    rig.hold("w");  // the brake in reverse
    rig.frames(150);
    EXPECT_EQ(rig.car.drivetrain->gear, 2);
    rig.frames(120);
    EXPECT_GT(rig.car.forwardSpeed(), 1.0f);
}

TEST(TractionHelper, SteeringAgainstASlideLosesGripWithTheYawRate) {
    CarRig rig(false);
    rig.freezePackage();
    // Moving 20 degrees to the right of its heading (a drift angle of -20 degrees) while yawing at
    // 2 rad/s; the wheels are steered one each way.
    rig.car.body->setVelocity(math::angleAxis(20, math::up()) * Vec3(0, 0, 10));
    rig.car.body->setAngularVelocity({0, 2 * math::kRad2Deg, 0});
    rig.car.wheels[0]->steering = -0.5f;
    rig.car.wheels[1]->steering = 0.5f;
    rig.controller->setEnabled(false);  // keep the test's steering on the wheels
    rig.frames(1);
    EXPECT_NEAR(rig.traction->angle, -20 * math::kDeg2Rad, 0.05f);  // less the frame's yaw
    EXPECT_NEAR(rig.traction->angularVelo, 2.0f, 0.05f);
    EXPECT_EQ(rig.car.wheels[0]->grip, 1.0f);  // same sign as the drift angle: full grip
    EXPECT_NEAR(rig.car.wheels[1]->grip, 1 - 0.1f * rig.traction->angularVelo, 1e-4f);
    // Past 10 rad/s no grip is left; with no slide at all the grip is back.
    rig.car.body->setAngularVelocity({0, 15 * math::kRad2Deg, 0});
    rig.frames(1);
    EXPECT_EQ(rig.car.wheels[1]->grip, 0.0f);
    rig.car.body->setVelocity({0, 0, 0});
    rig.frames(1);
    EXPECT_EQ(rig.car.wheels[1]->grip, 1.0f);
}
