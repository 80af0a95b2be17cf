#include "game/world/GameObjectSpeed.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

using namespace rm;

namespace {
const MessageName kApplyDamage("ApplyDamage");
// Faster than 0.2 m a step. A step of 0.2 m measured between float positions comes out a few
// millionths over or under (more so far from the origin); a tenth of a millimetre of slack keeps
// "0.2 m a step" from counting as faster than itself.
constexpr float kHarmlessStep = 0.2f + 1e-4f;
}  // namespace

RM_DESCRIBE(GameObjectSpeed, "GameObjectSpeed") {
    c.about("Hurts enemies and metal it runs into fast, by how far it moved in the last physics step.");
    c.field("speed", &GameObjectSpeed::speed).means("metres moved in the last physics step");
    c.field("lastPosition", &GameObjectSpeed::lastPosition).means("world position at the last physics step");
}

void GameObjectSpeed::awake() { lastPosition = object().position(); }

void GameObjectSpeed::fixedUpdate() {
    Vec3 now = object().position();
    speed = math::distance(now, lastPosition);
    lastPosition = now;
}

void GameObjectSpeed::onTriggerEnter(Collider& other) {
    if (speed <= kHarmlessStep) return;
    SceneObject& hit = other.object();
    if (hit.tag() == "Enemy" || hit.tag() == "Metal") hit.broadcastMessage(kApplyDamage, speed * 3000.0f, SendOptions::DontRequireReceiver);
}
