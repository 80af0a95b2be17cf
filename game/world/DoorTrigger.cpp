/*
 * Registers a switch whose turnOn and turnOff cross-fade clips on the door.
 */
#include "game/world/DoorTrigger.h"

using namespace rm;

RM_DESCRIBE(DoorTrigger, "DoorTrigger") {
    c.about("A door's switch: the first Action or hit plays \"Open\" on the door, the next \"Close\".");
    c.base<TwoStateSwitch>();
    c.field("door", &DoorTrigger::door).means("carries the clips \"Open\" and \"Close\"");
    // The member on is inherited, so its pointer has a base class's type; the cast makes it one of
    // DoorTrigger.
    c.field("opened", static_cast<bool DoorTrigger::*>(&DoorTrigger::on)).means("the door is open");
    c.method<&DoorTrigger::Open>("Open");
    c.method<&DoorTrigger::Close>("Close");
}
