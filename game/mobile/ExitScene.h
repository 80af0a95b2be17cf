#pragma once
// Leaves the game: any touch on its screen texture, in whatever phase, quits the app. The touch
// buttons' hit test and press counter are shared with them (TouchButton); it has no pictures.
#include "game/mobile/TouchButton.h"

class ExitScene : public TouchButton {
    RM_COMPONENT_CLASS(ExitScene)

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
