#include "game/world/Activate.h"

#include "engine/core/SceneObject.h"

using namespace rm;

RM_DESCRIBE(Activate, "Activate") {
    c.field("GO", &Activate::GO);
    c.method<&Activate::Action>("Action");
    c.method<&Activate::ApplyDamage>("ApplyDamage");
}

void Activate::Action() {
    static const MessageName kAction("Action");
    if (GO) GO->sendMessage(kAction, {}, SendOptions::DontRequireReceiver);
}
