/*
 * Loads the shipped drive scene and checks what came out of it, so a reference left unset in the
 * content shows up here. Each test builds its own Drive, which loads the scene and runs one step,
 * then looks objects up by name. One test follows the car's references and lets it settle on its
 * wheels; the other shoots the helicopter and waits for the wreck.
 */
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Drivetrain.h"
#include "engine/vehicles/Wheel.h"
#include "game/vehicles/CarCamera.h"
#include "game/vehicles/CarController.h"
#include "game/vehicles/HelicopterHealth.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {
struct Drive {
    World world;
    Drive() {
        auto r = loadScene(world, std::string(RM_CONTENT_DIR) + "/scenes/drive.json");
        // ASSERT_TRUE cannot be used in a constructor, so a failed load is recorded with its
        // diagnostics and the test carries on.
        EXPECT_TRUE(r.ok) << r.diagnostics.text();
        world.step();
    }
};
}  // namespace

TEST(DriveContent, TheCarIsWiredToItsWheelsDrivetrainAndCamera) {
    Drive d;
    SceneObject* car = d.world.find("Car");
    ASSERT_NE(car, nullptr);
    auto* ctl = car->getComponent<CarController>();
    ASSERT_EQ(ctl->wheels.size(), 4u);
    for (const auto& w : ctl->wheels) ASSERT_NE(w.get(), nullptr);
    EXPECT_EQ(ctl->wheels[0]->maxSteeringAngle, 30.0f);
    EXPECT_EQ(ctl->drivetrain.get(), car->getComponent<Drivetrain>());
    EXPECT_EQ(car->getComponent<Drivetrain>()->poweredWheels.size(), 2u);
    EXPECT_TRUE(ctl->controlsEnabled);
    // The centre of mass came from its marker, the inertia was raised by the factor.
    EXPECT_NEAR(car->getComponent<RigidBody>()->centreOfMass().y, -0.25f, 1e-5f);
    EXPECT_EQ(car->getComponent<RigidBody>()->inertiaTensorScale(), Vec3(1.5f));
    EXPECT_EQ(d.world.find("Main Camera")->getComponent<CarCamera>()->target.get(), car);
    d.world.run(60);
    for (const auto& w : ctl->wheels) EXPECT_TRUE(w->onGround) << w->object().name();
    EXPECT_TRUE(d.world.find("Car/Driver")->activeSelf());  // the driver shows while driving
}

TEST(DriveContent, AShotHelicopterBurnsAndGoesOffInABlastLeavingItsWreck) {
    Drive d;
    SceneObject* hull = d.world.find("Helicopter/Hull");
    ASSERT_NE(hull, nullptr);
    // A hit on the hull's collider reaches the health on its way up.
    RaycastHit hit;
    // The ray covers z from -10 to 10 at height 1, so the hull has to lie across that line.
    ASSERT_TRUE(PhysicsWorld::of(d.world).rayCast({0, 1, -10}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.collider->object().name(), "Hull");
    hit.collider->object().sendMessageUpwards(MessageName("ApplyDamage"), 60.0f);
    EXPECT_EQ(hull->getComponent<HelicopterHealth>()->hitPoints, 40.0f);
    // Three seconds have to cover both the burning of the 40 points left and the detonation delay.
    d.world.run(60 * 3);
    EXPECT_EQ(d.world.find("Helicopter"), nullptr);
    EXPECT_NE(d.world.find("HelicopterWreck"), nullptr);
}
