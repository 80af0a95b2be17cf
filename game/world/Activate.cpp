/*
 * Both ways in end in one forwarded message: a hit arrives at ApplyDamage, which calls Action,
 * which sends to GO.
 */
#include "game/world/Activate.h"

#include "engine/core/SceneObject.h"

using namespace rm;

RM_DESCRIBE(Activate, "Activate") {
    c.about("A relay: using or shooting it sends Action on to another object, so a button here works a door or lift there.");
    c.field("GO", &Activate::GO).means("the object that gets Action; empty: nothing happens");
    c.method<&Activate::Action>("Action");
    c.method<&Activate::ApplyDamage>("ApplyDamage");
}

void Activate::Action() {
    static const MessageName kAction("Action");
    // No receiver is required, so GO may be an object that does not handle Action.
    if (GO) GO->sendMessage(kAction, {}, SendOptions::DontRequireReceiver);
}
