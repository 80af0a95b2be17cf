// The car physics package on its own, judged the way a driver would judge a car.
#include "engine/vehicles/SkidMarks.h"
#include "engine/vehicles/VehicleSystem.h"
#include "engine/vehicles/TestCar.h"
#include "engine/vehicles/TyreModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace rm;
using namespace rmtest;

namespace {

constexpr float kStep = 0.02f;

struct CarWorld {
    World world{WorldOptions{1, kStep, kStep}};  // one physics step a frame
    TestCar car;
    explicit CarWorld(bool withDrivetrain = true) {
        flatGround(world);
        car = TestCar::build(world, {0, 0.6f, 0}, 0, withDrivetrain);
    }
    void seconds(float s) { world.run(static_cast<std::uint64_t>(std::lround(s / kStep))); }
    // Lets the car settle on its springs.
    void settle() { seconds(1.5f); }
};

// The radius of the circle through three points in the ground plane.
float circleThrough(Vec3 a, Vec3 b, Vec3 c) {
    Vec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    float ab = glm::length(q - p), bc = glm::length(r - q), ca = glm::length(p - r);
    float cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return ab * bc * ca / (2.0f * std::abs(cross));
}

Vec3 rearAxle(const TestCar& c) { return (c.wheels[2]->object().position() + c.wheels[3]->object().position()) * 0.5f; }

}  // namespace

TEST(CarPhysics, RestsOnItsSuspensionWithoutDrifting) {
    CarWorld w;
    w.seconds(2.0f);
    Vec3 settled = w.car.position();
    w.seconds(3.0f);
    Vec3 later = w.car.position();
    // 1200 kg on four 35 kN/m springs sag 8.4 cm of their 20 cm travel.
    for (auto* wheel : w.car.wheels) {
        EXPECT_TRUE(wheel->onGround);
        EXPECT_NEAR(wheel->compression, 0.42f, 0.05f);
        EXPECT_NEAR(wheel->load, 1200 * 9.81f / 4, 400.0f);
        EXPECT_LT(wheel->slipVelo, 0.01f);
    }
    EXPECT_LT(std::hypot(later.x - settled.x, later.z - settled.z), 0.001f);
    EXPECT_NEAR(later.y, settled.y, 0.001f);
    EXPECT_LT(math::angle(w.car.object->rotation(), math::identity()), 0.5f);
}

TEST(CarPhysics, FullThrottleFromRestAcceleratesAndShiftsUpThroughTheGears) {
    CarWorld w;
    w.settle();
    w.car.drivetrain->throttle = 1;
    std::vector<int> gears{w.car.drivetrain->gear};
    float lastSpeed = 0;
    for (int second = 0; second < 30; ++second) {
        for (int i = 0; i < 50; ++i) {
            w.world.step();
            if (w.car.drivetrain->gear != gears.back()) gears.push_back(w.car.drivetrain->gear);
        }
        if (second < 20) EXPECT_GT(w.car.forwardSpeed(), lastSpeed) << "after " << second + 1 << " s";
        lastSpeed = w.car.forwardSpeed();
    }
    // One gear at a time, never back down, up to the top.
    ASSERT_GE(gears.size(), 4u);
    for (std::size_t i = 0; i < gears.size(); ++i) EXPECT_EQ(gears[i], 2 + static_cast<int>(i));
    EXPECT_EQ(gears.back(), w.car.drivetrain->gearCount() - 1);
    EXPECT_GT(w.car.forwardSpeed(), 40.0f);
    EXPECT_LE(w.car.drivetrain->rpm, w.car.drivetrain->maxRPM * 1.02f);  // on the limiter at most
    EXPECT_LT(math::angle(w.car.object->forward(), math::forward()), 1.0f);  // straight on
}

TEST(CarPhysics, FullBrakeFrom20MetresPerSecondStopsWithin30Metres) {
    CarWorld w;
    w.settle();
    w.car.launch(20);
    float startZ = w.car.position().z;
    w.car.brakes(1);
    int steps = 0;
    while (w.car.forwardSpeed() > 0.05f && steps < 500) {
        w.world.step();
        ++steps;
    }
    float distance = w.car.position().z - startZ;
    EXPECT_LT(distance, 30.0f);
    EXPECT_GT(distance, 15.0f);  // no better than the tyres' peak grip allows (20 m/s at 1.1 g: 18.5 m)
    EXPECT_LT(std::abs(w.car.position().x), 0.5f);
    w.seconds(1);
    EXPECT_LT(w.car.speed(), 0.05f);  // and stays stopped
}

TEST(CarPhysics, HandbrakeLocksTheRearWheelsAndTheCarSlides) {
    CarWorld w;
    auto& marks = w.world.createObject("Marks");
    auto* trail = marks.addComponent<SkidMarks>();
    for (auto* wheel : w.car.wheels) wheel->skidMarks = Ref<SkidMarks>(trail);
    w.settle();
    w.car.launch(15);
    w.world.step();
    w.car.brakes(0, 1);
    w.seconds(0.5f);
    for (int i : {2, 3}) {
        EXPECT_EQ(w.car.wheels[i]->spinRadians(), 0.0f) << "rear wheel " << i;
        EXPECT_NEAR(w.car.wheels[i]->slipVelo, w.car.speed(), 0.5f);
    }
    for (int i : {0, 1}) {
        EXPECT_NEAR(w.car.wheels[i]->spinRadians() * w.car.wheels[i]->radius, w.car.speed(), 0.5f) << "front wheel " << i;
        EXPECT_LT(w.car.wheels[i]->slipVelo, 0.5f);
    }
    EXPECT_LT(w.car.speed(), 15.0f - 0.5f * 0.4f * 9.81f * 0.5f);  // sliding rear tyres slow it
    EXPECT_GT(trail->markCount(), 20);  // two rear tyres' trails over about 7 m
    // Darkening as the wheels lock, then black, lying just above the road.
    auto laid = trail->segments();
    EXPECT_LT(laid.front().intensity, laid.back().intensity);
    EXPECT_EQ(laid.back().intensity, 1.0f);
    for (const auto& s : laid) EXPECT_NEAR(s.from.y, trail->lift, 0.01f);

    // Steered in a slide, the tail comes round far faster than rolling tyres would let it.
    w.car.steer(0.5f);
    w.seconds(0.5f);
    float slideYaw = std::abs(w.car.body->angularVelocity().y);
    CarWorld rolling;
    rolling.settle();
    rolling.car.launch(w.car.speed());
    rolling.car.steer(0.5f);
    rolling.seconds(0.5f);
    EXPECT_GT(slideYaw, 1.3f * std::abs(rolling.car.body->angularVelocity().y));
}

TEST(CarPhysics, FullLockAtLowSpeedTurnsOnTheCircleOfItsWheelbaseAndSteeringAngle) {
    CarWorld w;
    w.settle();
    w.car.drivetrain->gear = 1;  // coasting in neutral
    w.car.drivetrain->automatic = false;
    w.car.launch(3);
    w.car.steer(1);
    w.seconds(1);
    Vec3 a = rearAxle(w.car);
    w.seconds(1.5f);
    Vec3 b = rearAxle(w.car);
    w.seconds(1.5f);
    Vec3 c = rearAxle(w.car);
    float expected = TestCar::kWheelbase / std::tan(TestCar::kMaxSteer * math::kDeg2Rad);  // 4.5 m
    EXPECT_NEAR(circleThrough(a, b, c), expected, 0.15f * expected);
    EXPECT_GT(w.car.body->angularVelocity().y, 0);  // right lock turns right
}

TEST(CarPhysics, ReverseGearDrivesBackwards) {
    CarWorld w;
    w.settle();
    w.car.drivetrain->automatic = false;
    w.car.drivetrain->gear = 0;
    w.car.drivetrain->throttle = 0.5f;
    w.seconds(3);
    EXPECT_LT(w.car.forwardSpeed(), -3.0f);
    EXPECT_GT(w.car.drivetrain->rpm, w.car.drivetrain->minRPM);
}

TEST(CarPhysics, BrakingAtIdleSwitchesBetweenFirstAndReverse) {
    CarWorld w;
    w.settle();
    Drivetrain& d = *w.car.drivetrain;
    ASSERT_EQ(d.gear, 2);
    // Moving fast, the engine is not at idle: braking keeps the gear.
    w.car.launch(10);
    d.throttleInput = -1;
    w.world.step();
    EXPECT_EQ(d.gear, 2);
    w.car.brakes(1);
    w.seconds(3);
    // Stopped with the brake request still on: reverse, once however long the request stays.
    EXPECT_EQ(d.gear, 0);
    w.seconds(2);
    EXPECT_EQ(d.gear, 0);
    // A new request switches back to first.
    d.throttleInput = 0;
    w.seconds(1);
    EXPECT_EQ(d.gear, 0);
    d.throttleInput = -1;
    w.seconds(0.1f);
    EXPECT_EQ(d.gear, 2);
}

TEST(CarPhysics, SameInputGivesTheSameCarToTheBit) {
    auto drive = [] {
        CarWorld w;
        w.settle();
        w.car.drivetrain->throttle = 1;
        w.car.steer(0.3f);
        w.seconds(3);
        w.car.brakes(0.5f, 1);
        w.car.steer(-1);
        w.seconds(2);
        std::vector<float> out;
        for (auto* wheel : w.car.wheels) out.push_back(wheel->spinRadians());
        out.push_back(w.car.drivetrain->rpm);
        return std::pair(PhysicsWorld::of(w.world).stateHash(), out);
    };
    auto [hashA, wheelsA] = drive();
    auto [hashB, wheelsB] = drive();
    EXPECT_EQ(hashA, hashB);
    ASSERT_EQ(wheelsA.size(), wheelsB.size());
    EXPECT_EQ(std::memcmp(wheelsA.data(), wheelsB.data(), wheelsA.size() * sizeof(float)), 0);
}

TEST(CarPhysics, WheelModelsFollowTheSuspensionSteeringAndSpin) {
    CarWorld w;
    w.settle();
    w.car.launch(5);
    w.car.steer(-0.5f);
    w.seconds(0.1f);
    Wheel& front = *w.car.wheels[0];
    SceneObject& model = *front.object().child(0);
    EXPECT_NEAR(model.localPosition().y, -(front.suspensionTravel * (1 - front.compression)), 0.01f);
    EXPECT_NEAR(math::deltaAngle(0, model.localEulerAngles().y), -15.0f, 0.01f);
    Quat before = model.localRotation();
    w.world.step();
    // 5 m/s on a 0.34 m wheel is 842 degrees a second: 16.8 degrees a step, about the steered axle.
    EXPECT_NEAR(math::angle(before, model.localRotation()), front.angularVelocity() * kStep, 0.5f);
    Vec3 axle = model.localRotation() * math::right();
    EXPECT_NEAR(math::angle(axle, math::angleAxis(-15.0f, math::up()) * math::right()), 0.0f, 0.5f);
}

TEST(CarPhysics, WheelsInTheAirCarryNoLoadAndSpinUpFreely) {
    World world{WorldOptions{1, kStep, kStep}};
    TestCar car = TestCar::build(world, {0, 50, 0});
    car.drivetrain->throttle = 1;
    world.run(10);
    for (auto* wheel : car.wheels) {
        EXPECT_FALSE(wheel->onGround);
        EXPECT_EQ(wheel->load, 0.0f);
        EXPECT_EQ(wheel->slipVelo, 0.0f);
    }
    EXPECT_GT(car.wheels[2]->spinRadians(), 1.0f);
    EXPECT_EQ(car.wheels[0]->spinRadians(), 0.0f);
}

// ---- the tyre on its own ------------------------------------------------------------------

TEST(TyreModel, ForceFollowsTheSlipCurve) {
    tyre::Params p;  // peak 1.1 at 0.5 m/s, sliding 0.85 from 1.5 m/s
    const float load = 3000;
    struct Case {
        float slip, expected;
    } cases[] = {{0, 0}, {0.25f, 0.55f * load}, {0.5f, 1.1f * load}, {1.0f, 0.975f * load}, {1.5f, 0.85f * load}, {20, 0.85f * load}};
    for (auto c : cases) EXPECT_NEAR(tyre::forceAt(p, load, c.slip, 1e30f), c.expected, 1.0f) << "slip " << c.slip;
    // The damping cap lowers the slope, never the peak.
    EXPECT_NEAR(tyre::forceAt(p, load, 0.1f, 6000), 600, 1.0f);
    EXPECT_NEAR(tyre::forceAt(p, load, 5.0f, 6000), 0.85f * load, 1.0f);
}

TEST(TyreModel, SpinAgainstTheRoad) {
    tyre::Params p;
    tyre::SpinInput in;
    in.load = 3000;
    in.vx = 10;
    // A wheel rolling with the road stays rolling and pulls nowhere.
    in.omega = 10 / p.radius;
    auto r = tyre::solveSpin(p, in);
    EXPECT_NEAR(r.omega, in.omega, 1e-3f);
    EXPECT_NEAR(r.fx, 0, 1.0f);
    // A brake stronger than the tyre can turn against locks it; it slides at the sliding friction.
    in.brakeTorque = 5000;
    in.previousSlip = 10;
    r = tyre::solveSpin(p, in);
    EXPECT_EQ(r.omega, 0.0f);
    EXPECT_NEAR(r.slip, 10, 1e-4f);
    EXPECT_NEAR(r.fx, -0.85f * 3000, 1.0f);
    // A light brake slows the wheel without locking it, and the tyre then drags the car.
    in.brakeTorque = 300;
    in.previousSlip = 0;
    r = tyre::solveSpin(p, in);
    EXPECT_GT(r.omega, 0.0f);
    EXPECT_LT(r.omega, 10 / p.radius);
    EXPECT_LT(r.fx, -0.8f * 300 / p.radius);  // most of the brake's torque reaches the road
    EXPECT_GE(r.fx, -300 / p.radius);         // and never more
    // Sideways slide with the wheel rolling: the force opposes the slide.
    in.brakeTorque = 0;
    in.vy = 2;
    in.previousSlip = 2;
    r = tyre::solveSpin(p, in);
    EXPECT_LT(r.fy, 0.0f);
    EXPECT_NEAR(std::hypot(r.fx, r.fy), tyre::forceAt(p, 3000, r.slip, 1e30f), 30.0f);
}

TEST(CarPhysics, ACarLosingAWheelOrGoingAwayWhileDrivingLeavesTheRestRunning) {
    CarWorld w;
    TestCar other = TestCar::build(w.world, {10, 0.6f, 0});
    w.settle();
    w.car.drivetrain->throttle = 1;
    other.drivetrain->throttle = 1;
    w.seconds(0.5f);
    auto& vehicles = VehicleSystem::of(w.world);
    ASSERT_EQ(vehicles.wheelCount(), 8u);
    w.world.destroy(other.wheels[2]->object());  // a powered wheel comes off
    w.seconds(0.5f);
    EXPECT_EQ(vehicles.wheelCount(), 7u);
    EXPECT_EQ(other.drivetrain->poweredWheels[0].get(), nullptr);
    EXPECT_GT(other.drivetrain->rpm, 0.0f);
    w.world.destroy(*w.car.object);
    w.seconds(0.5f);
    EXPECT_EQ(vehicles.wheelCount(), 3u);
    EXPECT_GT(other.forwardSpeed(), 1.0f);  // still driving on its other wheel
}
