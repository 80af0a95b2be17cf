#include "engine/physics/MousePicker.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace rm {

// The camera reads its pixel rectangle off the device's screen; make sure the device is there, so
// no subsystem is made while the frame walks the list of them.
MousePicker::MousePicker(World& world) : System(world) { world.system<Device>(); }

Collider* MousePicker::pick(Vec2 screenPoint) const {
    Camera* cam = Camera::main(world_);
    if (!cam) return nullptr;
    Camera::Ray ray = cam->screenPointToRay(screenPoint);
    RaycastHit hit;
    float reach = cam->farClipPlane - cam->nearClipPlane;
    if (!PhysicsWorld::of(world_).rayCast(ray.origin, ray.direction, hit, reach > 0 ? reach : 0.0f, cam->cullingMask, true))
        return nullptr;
    return hit.collider.get();
}

void MousePicker::beginFrame() {
    const Input& in = world_.input();
    if (!in.getMouseButtonDown(0)) return;
    Collider* c = pick(in.mousePosition());
    if (!c) return;
    SceneObject& obj = c->object();
    // Snapshot by handle: a receiver may destroy or switch off its neighbours.
    std::vector<Ref<Component>> receivers;
    for (const auto& comp : obj.components()) receivers.emplace_back(comp.get());
    for (auto& r : receivers) {
        if (obj.destroyed() || !obj.activeInHierarchy()) return;
        Component* comp = r.get();
        if (comp && !comp->destroyed() && comp->enabled()) comp->onMouseDown();
    }
}

}  // namespace rm
