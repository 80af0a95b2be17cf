#pragma once
// Carrying and throwing: on the object the player looks with (the camera). Pressing `key` with a
// rigid body within `RayDistance` straight ahead grabs it; while the key is held the body is
// pulled towards this object at a speed of `grabPower` per metre of distance; releasing the key
// throws it along this object's forward axis at `throwPower` metres per second.
//
// Decisions of ours: the held body is kept by a handle, so a body destroyed while held simply ends
// the grab (nothing is thrown). The pull adds the body's centre-of-mass offset as stored, in the
// body's own axes and unturned, as the game always did.
#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"

class GrabObjects : public rm::Component {
    RM_COMPONENT_CLASS(GrabObjects)
public:
    int key = 324;  // the secondary mouse button
    float grabPower = 10;
    float throwPower = 25;
    float RayDistance = 3;
    rm::LayerMask layerMask;  // no layers
    rm::RaycastHit hit;
    bool Grab = false;
    bool Throw = false;

    void update() override;
};
