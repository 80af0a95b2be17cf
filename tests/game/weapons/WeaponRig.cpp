/*
 * Gives the weapon tests their buttons, damage recorder, boxes and lookup by name. A test arms a
 * button by setting held or pressFrames, and the button's update then posts its notification to
 * the world's hub, where the weapon listens.
 */
#include "WeaponRig.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

namespace weapons_test {

RM_DESCRIBE(HubButton, "WeaponsTestHubButton") {
    c.field("notification", &HubButton::notification);
    c.field("held", &HubButton::held);
}

RM_DESCRIBE(DamageRecorder, "WeaponsTestDamageRecorder") { c.method<&DamageRecorder::ApplyDamage>("ApplyDamage"); }

SceneObject& box(World& world, const char* name, const char* tag, Vec3 at, SceneObject* parent, float mass) {
    auto& o = world.createObject(name, parent);
    o.setTag(tag);
    o.setPosition(at);
    o.addComponent<BoxCollider>()->setSize({1, 1, 1});
    if (mass > 0) {
        auto* rb = o.addComponent<RigidBody>();
        rb->setMass(mass);
        rb->setUseGravity(false);
    }
    return o;
}

std::vector<SceneObject*> objectsNamed(const World& world, const std::string& name) {
    std::vector<SceneObject*> out;
    for (auto* o : world.allObjects())
        if (o->name() == name) out.push_back(o);
    return out;
}

void HubButton::update() {
    // A held button with presses pending still posts once a frame, and the hold uses those presses
    // up.
    if (held || pressFrames > 0) {
        if (pressFrames > 0) --pressFrames;
        NotificationHub::DefaultCenter(world()).PostNotification(this, notification);
    }
}

}  // namespace weapons_test
