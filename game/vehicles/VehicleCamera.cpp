/*
 * Runs the inherited orbit step late in the frame with both its options off.
 */
#include "game/vehicles/VehicleCamera.h"

RM_DESCRIBE(VehicleCamera, "VehicleCamera") {
    c.about("The simpler orbit camera: as CarCamera, but never pulled in, and following the heading without a driving key held.");
    c.base<CarCamera>();
}

void VehicleCamera::lateUpdate() { orbit(false, false); }
