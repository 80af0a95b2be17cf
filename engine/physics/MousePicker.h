#pragma once
// Clicks on colliders. In every frame in which mouse button 0 goes down, the ray through the mouse
// position of the main camera (Camera::main) is cast into the physics world, triggers included,
// and the enabled components of the nearest collider's own object get onMouseDown(), before any
// per-frame entry of that frame. No main camera, or nothing under the pointer: nobody is told.
// Touches are not mouse clicks here: a finger reaches the GUI and the touch buttons, not colliders.
//
// The physics world makes its picker when it is made, so a scene with colliders always has one.
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace rm {

class Collider;

class MousePicker : public System {
public:
    explicit MousePicker(World& world);
    // After the device (-100) has applied the frame's screen size, before anyone's entries.
    int order() const override { return -50; }

    // The collider under a screen point (pixels, origin bottom left) seen from the main camera;
    // nullptr when there is no main camera or nothing is there.
    Collider* pick(Vec2 screenPoint) const;

    void beginFrame() override;
};

}  // namespace rm
