#include "game/weapons/StabilizeKickback.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

using namespace rm;

RM_DESCRIBE(StabilizeKickback, "StabilizeKickback") { c.field("returnSpeed", &StabilizeKickback::returnSpeed); }

void StabilizeKickback::update() {
    object().setLocalRotation(math::slerp(object().localRotation(), math::identity(), time().deltaTime * returnSpeed));
}
