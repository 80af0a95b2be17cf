#include "game/world/DoorTrigger.h"

using namespace rm;

RM_DESCRIBE(DoorTrigger, "DoorTrigger") {
    c.base<TwoStateSwitch>();
    c.field("door", &DoorTrigger::door);
    c.state("opened", static_cast<bool DoorTrigger::*>(&DoorTrigger::on));
    c.method<&DoorTrigger::Open>("Open");
    c.method<&DoorTrigger::Close>("Close");
}
