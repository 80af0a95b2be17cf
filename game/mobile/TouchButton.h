#pragma once
// What every on-screen button shares: a counter of accepted presses, the screen texture on its own
// object that it tests touches against and shows its pictures on, and the hub it posts through.
// Each button class keeps its own two pictures and its own rule for which touches count.
#include "engine/core/Component.h"
#include "engine/input/Input.h"

#include <string>
#include <vector>

namespace rm {
class ScreenTexture;
class Texture;
}  // namespace rm

class TouchButton : public rm::Component {
    RM_COMPONENT_CLASS(TouchButton)

    int touchCount = 0;

    void update() override;

protected:
    // One frame's touches, in the order the platform lists them (index 0 first).
    virtual void handleTouches(const std::vector<rm::Touch>& touches) = 0;

    // Without a screen texture the button cannot work: nothing lies on it and nothing is shown.
    rm::ScreenTexture* screen() const;
    bool liesOn(const rm::Touch& touch) const;
    static bool begins(const rm::Touch& touch) { return touch.phase == rm::TouchPhase::Began; }
    void show(const rm::Texture* picture);
    const rm::Texture* shown() const;
    void post(const std::string& notification);

    // The rule most buttons follow: a touch that begins on the button counts, posts and shows the
    // pressed picture; any other touch shows the idle one; with no touches the picture stays.
    void pressRule(const std::vector<rm::Touch>& touches, const rm::Texture* pressed, const rm::Texture* idle,
                   const std::string& notification);
};
