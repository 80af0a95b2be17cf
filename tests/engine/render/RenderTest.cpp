/*
 * Checks cameras, renderers, lights and particle emitters as components living in a World. Each
 * test builds its own World, attaches components to objects, changes fields or moves time on with
 * step and run, then reads the outcome back from the component. Pixel and ray results are worked
 * out against a 1280 by 720 screen until a test resizes it. Reflection through ClassInfo is used
 * to read inherited fields and to collect validation problems.
 */
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

TEST(Camera, PixelRectangleFollowsTheScreenAndRenderRequestsAreCounted) {
    World world;
    SceneObject& o = world.createObject("Minimap");
    auto* cam = o.addComponent<Camera>();
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 1280, 720}));
    cam->setPixelRect({10, 454, 256, 256});  // a square under the top-left corner, origin bottom left
    EXPECT_EQ(cam->pixelRect(), (Rect{10, 454, 256, 256}));
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    // Halving both screen sides halves the rectangle: 10, 454, 256 becomes 5, 227, 128.
    world.system<Device>().setScreenSize(640, 360);
    EXPECT_EQ(cam->pixelRect(), (Rect{5, 227, 128, 128}));
    world.step();
    cam->render();
    cam->render();
    EXPECT_EQ(cam->renderRequests(), 2);
    EXPECT_EQ(cam->lastRenderFrame(), 1u);
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedSoAndRaysLeaveThroughThePixel) {
    World world;
    SceneObject& off = world.createObject("Off");
    off.setTag("MainCamera");
    off.addComponent<Camera>()->setEnabled(false);
    SceneObject& eye = world.createObject("Eye");
    eye.setTag("MainCamera");
    auto* cam = eye.addComponent<Camera>();
    eye.setPosition(Vec3(0, 1, 0));
    eye.setEulerAngles(Vec3(0, 90, 0));  // looking along +x
    // The disabled camera was created first and carries the same tag, so only the enabled check
    // can rule it out.
    EXPECT_EQ(Camera::main(world), cam);
    Camera::Ray centre = cam->screenPointToRay(Vec2(640, 360));
    EXPECT_NEAR(centre.direction.x, 1.0f, 1e-5f);
    // Rays start on the near plane, not at the eye: the eye is at x = 0 and looks along +x.
    EXPECT_NEAR(centre.origin.x, cam->nearClipPlane, 1e-5f);
    Camera::Ray top = cam->screenPointToRay(Vec2(640, 720));
    EXPECT_NEAR(math::angle(top.direction, centre.direction), 30.0f, 1e-3f);  // half the field of view
    Vec3 p = cam->worldToScreenPoint(Vec3(10, 1, 0));
    EXPECT_NEAR(p.x, 640, 1e-3f);
    EXPECT_NEAR(p.y, 360, 1e-3f);
    EXPECT_NEAR(p.z, 10, 1e-4f);
    // Round trip: a point 5 units along the ray through the top edge must project back to y = 720.
    Vec3 q = cam->worldToScreenPoint(top.origin + top.direction * 5.0f);
    EXPECT_NEAR(q.y, 720, 1e-2f);
    off.getComponent<Camera>()->depth = -1;
    off.getComponent<Camera>()->setEnabled(true);
    EXPECT_EQ(Camera::allCameras(world).front()->object().name(), "Off");
}

TEST(Renderer, MeshRenderersAreRenderersWithAMaterialColour) {
    World world;
    SceneObject& body = world.createObject("Body");
    SceneObject& arm = world.createObject("Arm", &body);
    body.addComponent<Renderer>();
    auto* mesh = arm.addComponent<MeshRenderer>();
    mesh->material.color.a = 0.25f;
    // The search includes the starting object, so body's own Renderer comes first and the derived
    // one on arm second.
    auto all = body.getComponentsInChildren<Renderer>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1], mesh);
    const ClassInfo& info = MeshRenderer::staticClass();
    ASSERT_NE(info.field("color"), nullptr);  // the renderer's fields carry over
    EXPECT_EQ(info.field("color")->get(*mesh).as<Color>()->a, 0.25f);
    EXPECT_TRUE(info.isA(Renderer::staticClass()));
    mesh->setEnabled(false);
    EXPECT_FALSE(mesh->isVisible());
}

TEST(RenderComponents, LightAndEmitterKeepTheirStateAndRefuseBadValues) {
    World world;
    SceneObject& o = world.createObject("Muzzle");
    auto* light = o.addComponent<Light>();
    auto* smoke = o.addComponent<ParticleEmitter>();
    smoke->emissionRate = 30;
    world.run(60);  // one second
    EXPECT_EQ(smoke->emitted(), 30);
    smoke->emitting = false;
    // A direct burst still counts while emitting is off, and the ten steps after it add nothing:
    // 30 + 5 = 35.
    smoke->emitParticles(5);
    world.run(10);
    EXPECT_EQ(smoke->emitted(), 35);

    std::vector<FieldProblem> problems;
    light->intensity = -1;
    // Both validate calls append to the same vector, so the light's problem comes first.
    Light::staticClass().validate(*light, problems);
    smoke->lifetime = -2;
    ParticleEmitter::staticClass().validate(*smoke, problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "intensity");
    EXPECT_EQ(problems[1].field, "lifetime");
}

}  // namespace
