#pragma once
// The aim button of the retained UI: a UI image whose UI button's click is bound in the scene to
// Aim(). Aim() posts "Aiming" and shows the pressed sprite; the next frame puts the idle sprite
// back unless isAim is set for this object. It counts every touch it sees, on it or not.
#include "engine/core/Component.h"

namespace rm {
class Texture;
class UIImage;
}  // namespace rm

class AimButton : public rm::Component {
    RM_COMPONENT_CLASS(AimButton)

    int touchCount = 0;
    const rm::Texture* AimTexture = nullptr;  // pressed sprite
    const rm::Texture* AimNot = nullptr;      // idle sprite
    bool isAim = false;                       // keep whatever sprite Aim() showed

    void update() override;
    void Aim();

private:
    void show(const rm::Texture* sprite);
};
