/*
 * Adds up the frame's finger drags and mouse movement into one change of heading and tip, then
 * writes the heading to the player and the tip to the camera. Both angles are read from the scene
 * once, in start(), and afterwards kept here, so the next drag overwrites a rotation set
 * elsewhere. Fingers that came down on a screen texture are remembered until they lift and never
 * turn the view.
 */
#include "game/mobile/TouchLook.h"

#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"

#include <algorithm>

using namespace rm;

RM_DESCRIBE(TouchLook, "TouchLook") {
    c.about("Turns the player and tips the camera by a finger dragged across the view (or the mouse).");
    c.field("player", &TouchLook::player).means("the object turned left and right; unset: this object");
    c.field("cameraObject", &TouchLook::cameraObject).means("the object tipped up and down; unset: the first child tagged \"MainCamera\"");
    c.field("sensitivityX", &TouchLook::sensitivityX).means("degrees of turn per pixel dragged sideways");
    c.field("sensitivityY", &TouchLook::sensitivityY).means("degrees of tip per pixel dragged up or down");
    c.field("mouseSensitivity", &TouchLook::mouseSensitivity).means("degrees per unit of the \"Mouse X\" and \"Mouse Y\" axes");
    c.field("minimumY", &TouchLook::minimumY).means("furthest look up, degrees (negative is up)");
    c.field("maximumY", &TouchLook::maximumY).means("furthest look down, degrees");
    c.field("useMouse", &TouchLook::useMouse).means("the mouse turns the view too (desktop builds)");
    c.state("yaw", &TouchLook::yaw).means("the player's heading now, degrees");
    c.state("pitch", &TouchLook::pitch).means("the camera's tip now, degrees; positive looks down");
}

SceneObject* TouchLook::playerObject() const { return player ? player.get() : &object(); }

namespace {
// The first descendant tagged "MainCamera", depth first. Looked up every frame, as a camera may be
// swapped in play; the walk needs no storage.
SceneObject* firstMainCamera(const SceneObject& o) {
    for (SceneObject* ch : o.children()) {
        // A tagged child is returned before its own children are searched, and the starting object
        // itself is not tested.
        if (ch->compareTag("MainCamera")) return ch;
        if (SceneObject* found = firstMainCamera(*ch)) return found;
    }
    return nullptr;
}
}  // namespace

SceneObject* TouchLook::camera() const {
    if (cameraObject) return cameraObject.get();
    return firstMainCamera(*playerObject());
}

void TouchLook::start() {
    Vec3 e = playerObject()->eulerAngles();
    yaw = e.y;
    if (SceneObject* cam = camera()) {
        float p = cam->localEulerAngles().x;
        // Brings the angle to the signed form the limits use: 350 becomes -10. Left at 350, a
        // slight look up would be clamped to the furthest look down.
        pitch = p > 180.0f ? p - 360.0f : p;
    }
}

// Any enabled screen texture under the point counts, whether or not it belongs to a touch button.
static bool onAnyButton(World& world, Vec2 point) {
    for (auto* t : world.objectsOfType<ScreenTexture>())
        if (t->enabled() && t->hitTest(point)) return true;
    return false;
}

void TouchLook::update() {
    Input& in = input();
    float dYaw = 0.0f, dPitch = 0.0f;
    for (const Touch& t : in.touches()) {
        // Decided by where the finger came down, not where it is now: sliding off a button starts
        // no drag, and a drag that crosses a button continues.
        bool button = std::find(buttonFingers_.begin(), buttonFingers_.end(), t.fingerId) != buttonFingers_.end();
        if (t.phase == TouchPhase::Began) {
            if (onAnyButton(world(), t.position)) buttonFingers_.push_back(t.fingerId);
            continue;
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // The id must be dropped here, or a later touch given the same id would be taken for a
            // button finger.
            std::erase(buttonFingers_, t.fingerId);
            continue;
        }
        if (button || t.phase != TouchPhase::Moved) continue;
        dYaw += t.deltaPosition.x * sensitivityX;
        dPitch -= t.deltaPosition.y * sensitivityY;  // dragging up looks up
    }
    if (useMouse) {
        dYaw += in.getAxis("Mouse X") * mouseSensitivity;
        dPitch -= in.getAxis("Mouse Y") * mouseSensitivity;
    }
    if (dYaw == 0.0f && dPitch == 0.0f) return;
    // Keeps the heading within one turn: 355 plus a drag of 50 pixels at 0.2 gives 5.
    yaw = math::repeat(yaw + dYaw, 360.0f);
    pitch = math::clamp(pitch + dPitch, minimumY, maximumY);
    SceneObject* p = playerObject();
    p->setRotation(math::euler(0.0f, yaw, 0.0f));
    // When the camera is the player itself, tipping is skipped, as the local rotation would
    // replace the heading just set.
    if (SceneObject* cam = camera(); cam && cam != p) {
        Vec3 e = cam->localEulerAngles();
        // The camera's own sideways turn is set to zero because the heading belongs to the player;
        // its roll is kept.
        cam->setLocalRotation(math::euler(pitch, 0.0f, e.z));
    }
}
