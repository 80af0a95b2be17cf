#pragma once
// The simpler orbit camera: CarCamera's fields and start-up, its heading follow whenever no mouse
// button is held (after a right-button drag), and no pull-in: it always stands at the full radius.
#include "game/vehicles/CarCamera.h"

class VehicleCamera : public CarCamera {
    RM_COMPONENT_CLASS(VehicleCamera)
public:
    void lateUpdate() override;
};
