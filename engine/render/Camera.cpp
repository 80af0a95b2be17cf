/*
 * Converts between the viewport's fractions, its pixels and the world, and describes the camera's
 * fields with their valid ranges. pixelRect reads the device's screen size on each call, and
 * aspect, screenPointToRay and worldToScreenPoint build on it, so they follow a resize with
 * nothing to refresh. The static lookups search the world anew each time and keep no list of
 * cameras.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

#include <algorithm>
#include <cmath>

namespace rm {

RM_DESCRIBE(Camera, "Camera") {
    c.about("A view of the world, drawn in its part of the screen at its field of view; cameras draw in rising depth.");
    c.field("fieldOfView", &Camera::fieldOfView).means("vertical, degrees");
    c.field("nearClipPlane", &Camera::nearClipPlane).means("nearest distance drawn, metres");
    c.field("farClipPlane", &Camera::farClipPlane).means("farthest distance drawn, metres");
    c.field("depth", &Camera::depth).means("drawing order; higher draws later, over lower");
    c.field("rect", &Camera::rect).means("viewport in screen fractions, origin bottom left");
    c.field("cullingMask", &Camera::cullingMask).means("the layers it draws");
    c.field("backgroundColor", &Camera::backgroundColor).means("the sky it clears to when it draws first; later cameras clear only depth");
    // The setter is empty, so a write through this property changes nothing; setPixelRect is the
    // way to set it in pixels.
    c.property<Rect>("pixelRect", [](const Camera& cam) { return cam.pixelRect(); }, [](Camera&, Rect) {}, false).means("the viewport in pixels");
    c.property<int>("renderRequests", [](const Camera& cam) { return cam.renderRequests(); }, [](Camera&, int) {}, false).means("how many times it was asked to draw");
    c.validate([](const Camera& cam, std::vector<FieldProblem>& out) {
        // The checks are written as a negated condition so that NaN, which fails every comparison,
        // is reported too.
        if (!(cam.fieldOfView > 0 && cam.fieldOfView < 180)) out.push_back({"fieldOfView", "expected degrees between 0 and 180"});
        if (!(cam.nearClipPlane > 0)) out.push_back({"nearClipPlane", "expected a distance above 0"});
        if (!(cam.farClipPlane > cam.nearClipPlane)) out.push_back({"farClipPlane", "expected a distance beyond the near plane"});
        if (!(cam.rect.width >= 0 && cam.rect.height >= 0)) out.push_back({"rect", "expected a width and a height of 0 or more"});
    });
}

Rect Camera::pixelRect() const {
    const Device& d = world().system<Device>();
    float w = static_cast<float>(d.screenWidth()), h = static_cast<float>(d.screenHeight());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

// On a 1920 x 1080 screen, pixels (960, 0, 960, 540) are kept as (0.5, 0, 0.5, 0.5).
void Camera::setPixelRect(Rect p) {
    const Device& d = world().system<Device>();
    float w = static_cast<float>(d.screenWidth()), h = static_cast<float>(d.screenHeight());
    rect = {p.x / w, p.y / h, p.width / w, p.height / h};
}

float Camera::aspect() const {
    Rect p = pixelRect();
    // A viewport without height counts as square, which avoids a division by zero.
    return p.height > 0 ? p.width / p.height : 1.0f;
}

void Camera::render() {
    ++renderRequests_;
    lastRenderFrame_ = world().time().frameCount;
}

Camera::Ray Camera::screenPointToRay(Vec2 pixel) const {
    Rect p = pixelRect();
    // Offsets from the viewport's centre, -1..1 across it.
    float nx = p.width > 0 ? (pixel.x - p.x) / p.width * 2 - 1 : 0;
    float ny = p.height > 0 ? (pixel.y - p.y) / p.height * 2 - 1 : 0;
    float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    // A point on the plane one unit ahead. At 90 degrees and aspect 2, the middle of the right
    // edge gives (2, 0, 1).
    Vec3 local(nx * tanHalf * aspect(), ny * tanHalf, 1.0f);
    Vec3 dir = math::normalized(object().transformDirection(local));
    // A slanted ray must travel further than nearClipPlane to reach the near plane, hence the
    // division by the cosine to the forward axis.
    Vec3 origin = object().position() + dir * (nearClipPlane / math::dot(dir, object().forward()));
    return {origin, dir};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 local = object().inverseTransformPoint(world);
    Rect p = pixelRect();
    float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    // The sign matters to callers: behind the camera z is negative and x and y come out mirrored.
    // At exactly 0 the point falls on the viewport's centre.
    float z = local.z;
    float nx = z != 0 ? local.x / (z * tanHalf * aspect()) : 0;
    float ny = z != 0 ? local.y / (z * tanHalf) : 0;
    return {p.x + (nx + 1) * 0.5f * p.width, p.y + (ny + 1) * 0.5f * p.height, z};
}

Camera* Camera::main(World& world) {
    for (SceneObject* o : world.findAllWithTag("MainCamera"))
        if (auto* c = o->getComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) {
    std::vector<Camera*> out;
    for (Camera* c : world.findObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // The sort must be stable so that cameras of equal depth keep the order the world listed them
    // in.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

}  // namespace rm
