#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/Arena.h"
#include "game/vehicles/CarCamera.h"
#include "game/vehicles/VehicleCamera.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// A car object at the origin heading 90 degrees (east), a camera looking north at it.
template <class Cam>
struct CameraRig {
    World world;
    std::shared_ptr<playtest::ScriptedInput> script = std::make_shared<playtest::ScriptedInput>();
    SceneObject& car = world.createObject("Car");
    SceneObject& camObject = world.createObject("Camera");
    Cam* cam = nullptr;
    CameraRig() {
        world.input().setSource(script);
        car.setRotation(math::euler(0, 90, 0));
        cam = camObject.addComponent<Cam>();
        cam->target = car.ref();
        world.step();
    }
    void releaseButton(int b) {
        script->next([b](Input& in) { in.mouseButtonDown(b); });
        script->next([b](Input& in) { in.mouseButtonUp(b); }, 1);
        world.run(2);
    }
    float dt() const { return world.time().frameTime; }
};

}  // namespace

TEST(CarCamera, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float in, out;
    } cases[] = {{-370, -10}, {400, 40}, {100, 80}, {-30, -20}, {725, 80}};
    for (auto c : cases) EXPECT_EQ(CarCamera::ClampAngle(c.in, -20, 80), c.out) << c.in;
}

TEST(CarCamera, YawEasesTowardTheHeadingOnlyAfterARightButtonDragAndWithAnAxisHeld) {
    CameraRig<CarCamera> right;
    right.releaseButton(1);
    EXPECT_TRUE(right.cam->prevButtonRight);
    EXPECT_EQ(right.cam->x, 0.0f);
    right.world.run(1);
    EXPECT_EQ(right.cam->x, 0.0f);  // no axis held: the camera keeps its yaw
    right.world.input().setAxis("Vertical", 1);
    right.world.run(1);
    EXPECT_NEAR(right.cam->x, 90 * 3 * right.dt(), 1e-3f);
    right.world.run(120);
    EXPECT_NEAR(right.cam->x, 90, 0.5f);

    CameraRig<CarCamera> left;
    left.releaseButton(0);
    EXPECT_FALSE(left.cam->prevButtonRight);
    left.world.input().setAxis("Vertical", 1);
    left.world.run(30);
    EXPECT_EQ(left.cam->x, 0.0f);

    CameraRig<VehicleCamera> vehicle;  // follows without an axis, from the frame of the release on
    vehicle.releaseButton(1);
    EXPECT_NEAR(vehicle.cam->x, 90 * 3 * vehicle.dt(), 1e-3f);
}

TEST(CarCamera, MouseTurnsAndTheWheelZoomsWithinTheLimits) {
    CameraRig<CarCamera> rig;
    rig.world.input().mouseButtonDown(0);
    rig.script->next([](Input& in) { in.mouseMotion(2, 1); });
    rig.world.run(1);
    EXPECT_NEAR(rig.cam->x, 2 * 250 * 0.02f, 1e-4f);
    EXPECT_NEAR(rig.cam->y, -1 * 120 * 0.02f, 1e-4f);
    rig.script->next([](Input& in) { in.mouseMotion(0, 20); });
    rig.world.run(1);
    EXPECT_EQ(rig.cam->y, -20.0f);  // held at the lowest pitch
    rig.script->next([](Input& in) { in.scroll(0.5f); });
    rig.world.run(1);
    EXPECT_EQ(rig.cam->distance, 5.0f);  // 6 - 3 = 3, held at the nearest radius
    rig.script->next([](Input& in) { in.scroll(-10); });
    rig.world.run(1);
    EXPECT_EQ(rig.cam->distance, 20.0f);
}

TEST(CarCamera, PulledInBehindAWallAndBackOutWhenItIsGone) {
    for (bool vehicleCamera : {false, true}) {
        SCOPED_TRACE(vehicleCamera ? "VehicleCamera" : "CarCamera");
        World world;
        SceneObject& car = world.createObject("Car");
        SceneObject& camObject = world.createObject("Camera");
        CarCamera* cam = vehicleCamera ? camObject.addComponent<VehicleCamera>() : camObject.addComponent<CarCamera>();
        cam->target = car.ref();
        SceneObject& wall = world.createObject("Wall");
        wall.setPosition({0, 2, -4});  // between the car and the camera 6 m behind it
        wall.addComponent<BoxCollider>()->setSize({10, 10, 1});
        world.run(1);
        float dt = world.time().frameTime;
        EXPECT_NEAR(cam->distmod, vehicleCamera ? 0.0f : 6 * 2 * dt, 1e-4f);
        world.run(120);
        if (vehicleCamera) {
            EXPECT_EQ(cam->distmod, 0.0f);
            EXPECT_NEAR(camObject.position().z, -6.0f, 1e-4f);  // behind the wall, whatever it hides
            continue;
        }
        float settled = camObject.position().z;
        EXPECT_GT(settled, -3.5f + 0.4f);  // in front of the wall, with room for the camera's sphere
        EXPECT_LT(settled, -2.0f);         // and no nearer than it must
        world.run(30);
        EXPECT_NEAR(camObject.position().z, settled, 0.01f);
        world.destroy(wall);
        world.run(1);
        float before = cam->distmod;
        world.run(1);
        EXPECT_NEAR(cam->distmod, before * (1 - 2 * dt), 1e-4f);  // eases back out
        world.run(200);
        EXPECT_EQ(cam->distmod, 0.0f);  // snapped to the full radius below 0.1 m
        EXPECT_NEAR(camObject.position().z, -6.0f, 1e-4f);
        EXPECT_NEAR(camObject.position().y, 2.0f, 1e-4f);
    }
}
