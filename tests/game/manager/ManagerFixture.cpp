#include "tests/game/manager/ManagerFixture.h"

namespace managertest {

RM_DESCRIBE(StandInWeapon, "ManagerTestWeapon") {
    c.state("draws", &StandInWeapon::draws);
    c.method<&StandInWeapon::DrawWeapon>("DrawWeapon");
    c.method<&StandInWeapon::Deselect>("Deselect");
    c.method<&StandInWeapon::CheckFireSemi>("CheckFireSemi");
}

RM_DESCRIBE(StandInSway, "ManagerTestSway") {}

}  // namespace managertest
