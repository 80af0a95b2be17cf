#pragma once
// The camera-feed scene's button to the weapon menu: every touch on it, in any phase, asks for
// "weaponmenu" (so a held finger asks in every frame until the scene changes) and is counted.
#include "game/mobile/TouchButton.h"

class SceneManagerMobileAR : public TouchButton {
    RM_COMPONENT_CLASS(SceneManagerMobileAR)

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
