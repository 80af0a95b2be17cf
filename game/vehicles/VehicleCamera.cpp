#include "game/vehicles/VehicleCamera.h"

RM_DESCRIBE(VehicleCamera, "VehicleCamera") { c.base<CarCamera>(); }

void VehicleCamera::lateUpdate() { orbit(false, false); }
