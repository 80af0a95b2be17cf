/*
 * Decays the object's local rotation a little on each update, keeping no state besides the
 * rotation itself.
 */
#include "game/weapons/StabilizeKickback.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

using namespace rm;

RM_DESCRIBE(StabilizeKickback, "StabilizeKickback") {
    c.about("Eases the recoil pivot back to rest after each kick.");
    c.field("returnSpeed", &StabilizeKickback::returnSpeed).means("how fast the pivot eases back to rest, per second");
}

void StabilizeKickback::update() {
    // At returnSpeed 2 and a 0.02 s frame the factor is 0.04, so 4% of the remaining tilt goes.
    object().setLocalRotation(math::slerp(object().localRotation(), math::identity(), time().deltaTime * returnSpeed));
}
