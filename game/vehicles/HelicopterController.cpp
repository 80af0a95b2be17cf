/*
 * Flies a helicopter from one normalised rotor speed, rotor_Velocity, which lift, torques, sound
 * pitch, fuel burn and blade pictures follow. update reads the collective and yaw axes, moves the
 * rotor speed and leaves the wanted tail thrust in tail_Rotor_Velocity; fixedUpdate reads the
 * pitch and roll axes and turns it all into forces on the rigid body. fixedUpdate also clears
 * grounded, which the collision callbacks set again through groundTest. HelicopterHealth sets
 * damaged, and the next update answers by cutting the controls.
 */
#include "game/vehicles/HelicopterController.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <cstdio>

using namespace rm;

float HelicopterController::max_Rotor_Velocity = 7200.0f;
bool HelicopterController::main_Rotor_Active = true;
bool HelicopterController::tail_Rotor_Active = true;

RM_DESCRIBE(HelicopterController, "HelicopterController") {
    c.about("A flyable helicopter on a rigid body: rotor speed from the collective, lift and torques, fuel, self-levelling.");
    using H = HelicopterController;
    c.field("main_Rotor_GameObject", &H::main_Rotor_GameObject).means("the main rotor model, turned about its vertical axis");
    c.field("tail_Rotor_GameObject", &H::tail_Rotor_GameObject).means("the tail rotor model, turned about its sideways axis");
    c.field("max_Rotor_Force", &H::max_Rotor_Force).means("main rotor strength: the lift at full rotor speed is a third of it in newtons; the torques scale with it");
    c.property<float>(
        "max_Rotor_Velocity", [](const H&) { return H::max_Rotor_Velocity; }, [](H&, float) {}, false)
        .means("main rotor model spin at full rotor speed, degrees per second (shown at half); class-wide");
    c.field("rotor_Velocity", &H::rotor_Velocity).means("rotor speed now, 0 stopped to 1 full");
    c.field("rotor_Rotation", &H::rotor_Rotation).means("the main rotor model's angle so far, degrees");
    c.field("max_tail_Rotor_Force", &H::max_tail_Rotor_Force).means("the tail rotor's yaw torque per unit of thrust asked for");
    c.field("max_Tail_Rotor_Velocity", &H::max_Tail_Rotor_Velocity).means("tail rotor model spin at full rotor speed, degrees per second");
    c.field("tail_Rotor_Velocity", &H::tail_Rotor_Velocity).means("tail rotor thrust asked for, set each frame");
    c.field("tail_Rotor_Rotation", &H::tail_Rotor_Rotation).means("the tail rotor model's angle so far, degrees");
    c.field("forward_Rotor_Torque_Multiplier", &H::forward_Rotor_Torque_Multiplier).means("pitch torque per unit of \"HeliVertical1\"");
    c.field("sideways_Rotor_Torque_Multiplier", &H::sideways_Rotor_Torque_Multiplier).means("roll torque per unit of \"HeliHorizontal2\"");
    c.property<bool>(
        "main_Rotor_Active", [](const H&) { return H::main_Rotor_Active; }, [](H&, bool) {}, false)
        .means("the main rotor works; one value for the class");
    c.property<bool>(
        "tail_Rotor_Active", [](const H&) { return H::tail_Rotor_Active; }, [](H&, bool) {}, false)
        .means("the tail rotor works; one value for the class");
    c.field("fuel", &H::fuel).means("fuel left; it burns at a third of the rotor speed a second, and below 0.3 the rotor spools down");
    c.field("noFuelSoundGO", &H::noFuelSoundGO).means("the object whose audio source plays the out-of-fuel sound");
    c.field("rotatorSound", &H::rotatorSound).means("the rotor loop, played by the helicopter's own audio source");
    c.field("rotatorTextureGO1", &H::rotatorTextureGO1).means("a blurred rotor-disc picture, shown while the rotor speed is above 0.2");
    c.field("rotatorTextureGO2", &H::rotatorTextureGO2).means("the second blurred rotor-disc picture, shown likewise");
    c.field("bladesTextureGO", &H::bladesTextureGO).means("the blade picture, fading as the rotor speeds up");
    c.field("alpha", &H::alpha).means("the rotor speed, copied each frame");
    c.field("mySkin", &H::mySkin).means("GUI skin of the fuel display; its first custom style draws the number");
    c.field("grounded", &H::grounded).means("touched the ground in the last physics step");
    c.field("damaged", &H::damaged).means("set for good at half health: the controls are cut");
    c.field("controlsEnabled", &H::controlsEnabled).means("the player flies this helicopter; cleared when damaged");
    c.field("rayDistance", &H::rayDistance).means("length of the downward ground test, metres");
    c.field("PlayerInCar", &H::PlayerInCar).means("an object shown only while controlsEnabled (the pilot)");
}

namespace {

void showRenderer(const ObjectRef& o, bool on) {
    if (SceneObject* x = o.get())
        if (auto* r = x->getComponent<Renderer>()) r->setEnabled(on);
}

}  // namespace

void HelicopterController::awake() {
    showRenderer(rotatorTextureGO1, false);
    showRenderer(rotatorTextureGO2, false);
}

void HelicopterController::start() {
    if (auto* audio = getComponent<AudioSource>()) {
        audio->clip = rotatorSound;
        audio->loop = true;
        audio->play();
    }
}

void HelicopterController::fixedUpdate() {
    RigidBody* body = getComponent<RigidBody>();
    const float dt = time().deltaTime;
    const Input& in = input();
    Vec3 control(0.0f);
    // The constant 1 is the main rotor's turning reaction about the vertical axis, which the tail
    // thrust from update is sized to cancel. Without a pilot the whole vector stays zero.
    if (controlsEnabled)
        control = Vec3(in.getAxis("HeliVertical1") * forward_Rotor_Torque_Multiplier, 1.0f,
                       -in.getAxis("HeliHorizontal2") * sideways_Rotor_Torque_Multiplier);
    Vec3 torque(0.0f);
    if (main_Rotor_Active) {
        torque = control * max_Rotor_Force * rotor_Velocity;
        // Lift acts along the helicopter's own up axis, so tilting also pushes it sideways. At the
        // default force and speed 0.7965 it is 22241.107 * 0.7965 / 3, about 5905 N.
        if (body) body->addRelativeForce(Vec3(0, max_Rotor_Force * rotor_Velocity / 3, 0));
        Quat q = object().rotation();
        // Levelling keeps the heading and removes pitch and roll, going dt * speed * 2 of the way
        // each step: 0.032 at dt 0.02 and speed 0.8. It needs a turning rotor but no pilot. Tipped
        // 80 degrees or more, the helicopter is not righted.
        if (math::angle(math::up(), q * math::up()) < 80) {
            Quat upright = math::euler(0, math::eulerAngles(q).y, 0);
            object().setRotation(math::slerp(q, upright, dt * rotor_Velocity * 2));
        }
    }
    if (tail_Rotor_Active) torque -= Vec3(0, 1, 0) * max_tail_Rotor_Force * tail_Rotor_Velocity;
    if (body) body->addRelativeTorque(torque);
    // Cleared each step, so grounded lasts only while contacts keep calling groundTest.
    grounded = false;
}

// A contact alone is not enough: the ray goes straight down in world space, so brushing a wall
// high up leaves grounded false.
void HelicopterController::groundTest() {
    PhysicsWorld& physics = PhysicsWorld::of(world());
    if (physics.rayCast(object().position(), -math::up(), hit, rayDistance, PhysicsWorld::defaultRaycastLayers()))
        grounded = true;
}

void HelicopterController::setNoFuelSound(bool on) {
    if (SceneObject* o = noFuelSoundGO.get())
        if (auto* audio = o->getComponent<AudioSource>()) audio->setEnabled(on);
}

void HelicopterController::update() {
    const float dt = time().deltaTime;
    const Input& in = input();
    if (auto* audio = getComponent<AudioSource>()) audio->pitch = rotor_Velocity;
    alpha = rotor_Velocity;
    // Opacity is 1 at speed 0.2, just where the discs appear, and falls to 0.2 at full speed.
    if (SceneObject* blades = bladesTextureGO.get())
        if (auto* r = blades->getComponent<Renderer>()) r->material.color = Color{1, 1, 1, 1.2f - alpha};

    // At a speed of 0.8 this burns about 0.27 a second, so 100 lasts a little over six minutes.
    if (fuel > 0 && rotor_Velocity > 0.2f) fuel -= rotor_Velocity / 3 * dt;
    showRenderer(rotatorTextureGO1, alpha > 0.2f);
    showRenderer(rotatorTextureGO2, alpha > 0.2f);

    const Quat q = object().rotation();
    if (main_Rotor_Active)
        if (SceneObject* rotor = main_Rotor_GameObject.get()) rotor->setRotation(q * math::euler(0, rotor_Rotation * 0.5f, 0));
    if (tail_Rotor_Active)
        if (SceneObject* rotor = tail_Rotor_GameObject.get()) rotor->setRotation(q * math::euler(tail_Rotor_Rotation, 0, 0));
    rotor_Rotation += max_Rotor_Velocity * rotor_Velocity * dt;
    tail_Rotor_Rotation += max_Tail_Rotor_Velocity * rotor_Velocity * dt;

    // Rotor forces of zero give no hover speed and no tail balance rather than a division by zero.
    const RigidBody* body = getComponent<RigidBody>();
    const float mass = body ? body->mass() : 0.0f;
    const float gy = PhysicsWorld::of(world()).gravity().y;
    // The speed at which max_Rotor_Force times the speed equals the weight. Lift in fixedUpdate is
    // a third of that product, so a level helicopter at this speed has a third of its weight
    // carried and sinks.
    const float hover = max_Rotor_Force != 0 ? mass * std::abs(gy / max_Rotor_Force) : 0.0f;
    // The tail thrust that cancels the main rotor's reaction: at speed 0.9 the default forces give
    // 22241.107 * 0.9 / 15000 = 1.334, which fixedUpdate multiplies by 15000 again.
    float e = max_tail_Rotor_Force != 0 ? max_Rotor_Force * rotor_Velocity / max_tail_Rotor_Force : 0.0f;

    const float collective = in.getAxis("HeliVertical2");
    const float yaw = in.getAxis("HeliHorizontal1");
    // controlsEnabled is cleared every frame, so setting it again does not last. e keeps its
    // balancing part while fixedUpdate no longer applies the reaction it balanced, so the tail
    // rotor sets the helicopter spinning.
    if (damaged) {
        controlsEnabled = false;
        e -= yaw;
    } else if (controlsEnabled) {
        // A released collective settles the speed near 0.7965, closing roughly a sixth of the gap
        // a second. Values between -0.2 and 0.2 other than 0 leave the speed alone. Raising needs
        // fuel, lowering does not.
        if (collective > 0.2f && fuel > 0.3f) rotor_Velocity += collective * 0.001f;
        else if (collective == 0 && fuel > 0.3f)
            rotor_Velocity = math::lerp(rotor_Velocity, random().range(0.796f, 0.797f), dt / 6);
        if (collective < -0.2f) rotor_Velocity = math::lerp(rotor_Velocity, hover, dt / 3);
        if (rotor_Velocity > 0.4f) e -= yaw;
    } else {
        rotor_Velocity = math::lerp(rotor_Velocity, 0.0f, dt / 20);
        e = 0;
    }
    tail_Rotor_Velocity = e;

    if (fuel < 0.3f) {
        rotor_Velocity = math::lerp(rotor_Velocity, 0.0f, dt / 15);
        setNoFuelSound(true);
    }
    // Has to follow the block above, which turns the sound on again each frame while fuel is low.
    if (grounded && rotor_Velocity < 0.1f && fuel <= 0) setNoFuelSound(false);
    // The collective step, or a heavy body's hover value, can carry the speed past 1.
    rotor_Velocity = math::clamp01(rotor_Velocity);
    // Turns the last scrap, or a slightly negative rest, into exactly 0, which the sound test
    // above sees on the next frame.
    if (fuel < 0.1f) fuel = 0;
    if (SceneObject* pilot = PlayerInCar.get()) pilot->setActive(controlsEnabled);
}

void HelicopterController::onGUI() {
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    if (!controlsEnabled) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(fuel));
    gui.label({40, 40, 150, 80}, " Fuel: ");
    gui.label({90, 40, 150, 80}, text, gui.customStyle(0));
}
