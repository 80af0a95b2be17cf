#pragma once
// Leaves the camera-feed scene: any touch on its screen texture, in whatever phase, unloads
// "mobileAR" and quits the app.
#include "game/mobile/TouchButton.h"

class ExitLevel : public TouchButton {
    RM_COMPONENT_CLASS(ExitLevel)

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
