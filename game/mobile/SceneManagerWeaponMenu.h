#pragma once
// The weapon menu's way back to the camera-feed scene; its exit button is bound to
// OnExitWeaponMenu in the scene.
#include "engine/core/Component.h"

class SceneManagerWeaponMenu : public rm::Component {
    RM_COMPONENT_CLASS(SceneManagerWeaponMenu)

    void OnExitWeaponMenu();
};
