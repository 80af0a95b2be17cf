/*
 * ApplyDamage wears hitPoints down and calls Detonate when they run out. Detonate takes the prop
 * apart in a fixed order: scripts and trigger off, listed parts freed and made physical, explosion
 * spawned, remaining children released. Two local helpers stop the scripts down the hierarchy and
 * fit each part with a convex collider.
 */
#include "game/world/Detach.h"

#include "engine/core/ClassInfo.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

RM_DESCRIBE(Detach, "Detach") {
    c.about("A breakable prop: shot apart, its parts fly off, an explosion goes off and its children stay where they stood.");
    c.field("hitPoints", &Detach::hitPoints).means("damage it takes before it breaks");
    c.field("unparentWheels", &Detach::unparentWheels).means("parts that fly off, given a collider and a body, when it breaks");
    c.field("explosion", &Detach::explosion).means("template spawned when it breaks");
    c.field("body", &Detach::body).means("where the explosion is spawned");
    c.field("trigger", &Detach::trigger).means("deactivated when it breaks");
    c.method<&Detach::ApplyDamage>("ApplyDamage");
    c.method<&Detach::Detonate>("Detonate");
}

void Detach::ApplyDamage(float damage) {
    // Spent hit points mean it has already broken. From 100, a hit of 60 leaves 40, a second gives
    // -20 and detonates, a third returns here.
    if (hitPoints <= 0) return;
    hitPoints -= damage;
    if (hitPoints <= 0) Detonate();
}

namespace {

void stopScripts(SceneObject& o) {
    // Components whose class is not flagged as script stay enabled.
    for (auto& c : o.components())
        if (!c->destroyed() && c->classInfo().script) c->setEnabled(false);
    for (SceneObject* child : o.children()) stopScripts(*child);
}

// A collider a dynamic body may carry: the object's own mesh made convex, or a convex box of the
// object's unit bounds (its scale sizes it).
void giveConvexCollider(SceneObject& part) {
    // A mesh collider without vertices has no points to form a hull, so it counts as none and a
    // box is added.
    if (auto* mesh = part.getComponent<MeshCollider>(); mesh && !mesh->vertices().empty()) {
        mesh->setConvex(true);
        return;
    }
    auto* mesh = part.addComponent<MeshCollider>();
    std::vector<Vec3> corners;
    // The bits of i choose the sign on each axis, bit 0 for x, bit 1 for y, bit 2 for z: corner 5
    // (binary 101) is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    mesh->setMesh(std::move(corners), {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                       2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7});
    mesh->setConvex(true);
}

}  // namespace

void Detach::Detonate() {
    // Comes before the parts are unparented, so those still below this object have their scripts
    // stopped too.
    stopScripts(object());
    if (trigger) trigger->setActive(false);
    for (auto& ref : unparentWheels) {
        SceneObject* part = ref.get();
        if (!part) continue;
        part->setParent(nullptr);
        giveConvexCollider(*part);
        if (!part->getComponent<RigidBody>()) part->addComponent<RigidBody>();
        // The part has no parent by now, so this lifts it by 1 along the world's up axis.
        part->setPosition(part->position() + Vec3(0, 1, 0));
    }
    if (explosion) {
        // Without a body object the explosion takes this object's own place.
        SceneObject* at = body ? body.get() : &object();
        world().spawn(explosion, at->position(), at->rotation());
    }
    // Walk a copy: each child leaves the list as it goes.
    std::vector<SceneObject*> children = object().children();
    for (SceneObject* child : children) child->setParent(nullptr);
}
