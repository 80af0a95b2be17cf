/*
 * Casts a ray forward from the camera each frame and keeps the result in showGui, which onGUI()
 * reads to decide on the hint. The use button is considered only when that ray has hit something,
 * so the message goes to the object found in the same frame.
 */
#include "game/player/FPSCcameraScript.h"

#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace rm;

namespace {
// A surface exactly at the reach is in reach: the engine's rays stop short of their end point, so
// the use ray looks a tenth of a millimetre further.
constexpr float kReachSlack = 1e-4f;
}  // namespace

RM_DESCRIBE(FPSCcameraScript, "FPSCcameraScript") {
    c.about("The use ray on the player's camera: shows \"Tap To Use\" while something is in reach and sends it Action on \"Fire\".");
    c.field("maxRayDistance", &FPSCcameraScript::maxRayDistance).means("reach of the use ray, metres");
    c.field("layerMask", &FPSCcameraScript::layerMask).means("layers the use ray can hit; none: nothing is usable");
    c.field("mySkin", &FPSCcameraScript::mySkin).means("skin of the hint");
    c.field("showGui", &FPSCcameraScript::showGui).means("something is in reach; the hint shows (set every frame)");
}

RM_DESCRIBE(HeadLookController, "HeadLookController") {
    c.about("No fields and no behaviour; levels carry it on the player's head.");
}

void FPSCcameraScript::update() {
    static const MessageName kAction("Action");
    SceneObject& me = object();
    RaycastHit hit;
    // A reach of zero or less is passed on unchanged, so the slack cannot turn it into a small
    // positive one; 2 becomes 2.0001.
    const float reach = maxRayDistance > 0 ? maxRayDistance + kReachSlack : maxRayDistance;
    showGui = PhysicsWorld::of(world()).rayCast(me.position(), me.forward(), hit, reach, layerMask);
    if (!showGui || !input().getButtonDown("Fire")) return;
    if (Collider* c = hit.collider.get()) c->object().broadcastMessage(kAction, {}, SendOptions::RequireReceiver);
}

void FPSCcameraScript::onGUI() {
    Gui& gui = world().system<Gui>();
    // Set before the early return, so the skin is applied even when no hint is drawn.
    gui.setSkin(mySkin);
    if (!showGui) return;
    auto W = static_cast<float>(gui.screenWidth());
    auto H = static_cast<float>(gui.screenHeight());
    // The corner follows the screen size while the box stays 800 by 100: at 1700 by 1400 it starts
    // at about (700, 400).
    gui.label({W - W / 1.7f, H - H / 1.4f, 800, 100}, "Tap To Use");
}
