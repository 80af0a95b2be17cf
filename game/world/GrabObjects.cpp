/*
 * One update handles the whole cycle: key down casts a ray and may set Grab, a held key steers the
 * body by its velocity, and key up turns Grab into Throw, which the last block uses up in the same
 * update. The hit record carries the grabbed body from the press to the throw.
 */
#include "game/world/GrabObjects.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

RM_DESCRIBE(GrabObjects, "GrabObjects") {
    c.about("Grabs a rigid body ahead with a key, carries it while the key is held, throws it on release.");
    c.field("key", &GrabObjects::key).means("key code of the grab key; 324 is the secondary mouse button");
    c.field("grabPower", &GrabObjects::grabPower).means("pull: speed towards the holder per metre of distance");
    c.field("throwPower", &GrabObjects::throwPower).means("speed of the throw, m/s");
    c.field("RayDistance", &GrabObjects::RayDistance).means("reach, metres");
    c.field("layerMask", &GrabObjects::layerMask).means("layers that can be grabbed; none: nothing");
    c.field("Grab", &GrabObjects::Grab).means("an object is held");
    c.field("Throw", &GrabObjects::Throw).means("a throw is due");
    c.validate([](const GrabObjects& g, std::vector<FieldProblem>& out) {
        if (keyCodeFromNumber(g.key) == KeyCode::None)
            out.push_back({"key", "is not a key code: " + std::to_string(g.key)});
    });
}

void GrabObjects::update() {
    Input& in = input();
    SceneObject& me = object();
    if (in.getKeyDown(key)) {
        // Cleared first, so a ray that misses leaves no body from an earlier grab.
        hit = RaycastHit{};
        PhysicsWorld::of(world()).rayCast(me.position(), me.forward(), hit, RayDistance, layerMask);
        if (hit.rigidBody) Grab = true;
    }
    if (in.getKeyUp(key)) {
        if (Grab) {
            Grab = false;
            Throw = true;
        }
    } else if (Grab) {
        if (RigidBody* body = hit.rigidBody.get()) {
            Vec3 held = body->object().position() + body->centreOfMass();
            // The speed falls with the distance, so the body slows as it nears the holder: with
            // grabPower 10 it is 20 m/s at 2 m and 1 m/s at 0.1 m.
            body->setVelocity((me.position() - held) * grabPower);
        } else {
            Grab = false;  // the body went while it was held
        }
    }
    if (Throw) {
        // The handle is read again, since the body may have gone since the last pull. The throw
        // replaces the pull's velocity and does not add to it.
        if (RigidBody* body = hit.rigidBody.get()) body->setVelocity(me.forward() * throwPower);
        Throw = false;
    }
}
