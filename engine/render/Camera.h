#pragma once
// A camera: what the window build will draw from, and the state the game turns (field of view,
// viewport). The viewport is kept in screen fractions, so it follows a change of screen size; the
// pixel rectangle (origin bottom left) is read and set through the device's screen size.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <cstdint>
#include <vector>

namespace rm {

class Camera : public Component {
    RM_COMPONENT_CLASS(Camera)

public:
    float fieldOfView = 60;          // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;                 // cameras draw in rising depth
    Rect rect{0, 0, 1, 1};           // viewport in screen fractions, origin bottom left
    LayerMask cullingMask = LayerMask::all();
    // What the lowest camera clears its rectangle to (the sky); every camera above it clears only
    // depth, so the weapon camera draws the held weapon over the world.
    Color backgroundColor{0.49f, 0.62f, 0.78f, 1};

    Rect pixelRect() const;          // pixels, origin bottom left
    void setPixelRect(Rect pixels);
    float aspect() const;            // width / height of the pixel rectangle

    // Draws this camera now, outside the normal pass (a minimap under the GUI). Headless, the
    // request is counted; the window build draws it.
    void render();
    int renderRequests() const { return renderRequests_; }
    std::uint64_t lastRenderFrame() const { return lastRenderFrame_; }

    struct Ray {
        Vec3 origin;
        Vec3 direction;  // unit length
    };
    // The ray through a screen pixel (origin bottom left), from the near plane.
    Ray screenPointToRay(Vec2 pixel) const;
    // Pixel x, y (origin bottom left) and z the distance in front of the camera.
    Vec3 worldToScreenPoint(Vec3 world) const;

    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* main(World& world);
    // Every enabled camera on an active object, in drawing order (depth, then scene order).
    static std::vector<Camera*> allCameras(World& world);

private:
    int renderRequests_ = 0;
    std::uint64_t lastRenderFrame_ = 0;
};

}  // namespace rm
