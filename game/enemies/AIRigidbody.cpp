/*
 * Each physics step pushes the body with two equal forces until its speed reaches the limit.
 */
#include "game/enemies/AIRigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

using namespace rm;

RM_DESCRIBE(AIRigidbody, "AI Rigidbody") {
    c.about("Keeps a rigid body moving: pushes it forward and right while it is slower than maxSpeed.");
    c.field("maxSpeed", &AIRigidbody::maxSpeed).means("pushing stops at this speed, m/s");
    c.field("force", &AIRigidbody::force).means("newtons of each of the two pushes, forward and right");
}

void AIRigidbody::awake() {
    if (auto* body = getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void AIRigidbody::fixedUpdate() {
    auto* body = getComponent<RigidBody>();
    // The speed counts every direction, falling included. Below the limit, the two default pushes
    // of 8 add up to about 11.3 newtons along the diagonal.
    if (!body || math::length(body->velocity()) >= maxSpeed) return;
    body->addForce(object().forward() * force);
    body->addForce(object().right() * force);
}
