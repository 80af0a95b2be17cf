#pragma once
// A door that opens on the first `Action` or hit and closes on the next: `door` carries the clips
// "Open" and "Close".
#include "game/world/TwoStateSwitch.h"

class DoorTrigger : public TwoStateSwitch {
    RM_COMPONENT_CLASS(DoorTrigger)
public:
    rm::ObjectRef door;

    void Open() { crossFadeOn(door, "Open"); }
    void Close() { crossFadeOn(door, "Close"); }
    bool opened() const { return on; }

protected:
    void turnOn() override { Open(); }
    void turnOff() override { Close(); }
};
