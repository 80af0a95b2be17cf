#include "game/player/FootStepsRigidbody.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/player/RigidController.h"

using namespace rm;

RM_DESCRIBE(FootStepsRigidbody, "FootStepsRigidbody") {
    c.about("Footsteps of a player moved as a rigid body, by surface: walking near walkSpeed, running above runSpeed - 2.");
    c.base<FootStepSounds>();
    c.field("walkSpeed", &FootStepsRigidbody::walkSpeed).means("walking steps within 2 m/s of this");
    c.field("runSpeed", &FootStepsRigidbody::runSpeed).means("running steps above this - 2, m/s");
}

void FootStepsRigidbody::onCollisionStay(const Collision& collision) {
    auto* walker = getComponent<RigidController>();
    auto* body = getComponent<RigidBody>();
    if (!collision.collider) return;
    // The walker may hear of this contact after us: the contact that grounds it counts already, so
    // the steps do not hang on the order of the components on the player.
    bool grounded = walker && (walker->grounded || RigidController::groundedBy(collision));
    float s = body ? math::length(body->velocity()) : 0.0f;
    judge(grounded, s, collision.collider->object().tag(), walkSpeed - 2, walkSpeed + 2, runSpeed - 2);
}
