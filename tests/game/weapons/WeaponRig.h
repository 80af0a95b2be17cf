#pragma once
// A player with a weapon holder and one firearm under it, plus on-screen buttons that post their
// notifications through the hub exactly as the touch controls do: the fire button every frame it
// is held, the others once when pressed.
#include "engine/core/World.h"
#include "engine/services/NotificationHub.h"
#include "game/weapons/WeaponScriptNEW.h"

#include <string>
#include <vector>

namespace weapons_test {

class HubButton : public rm::Component {
    RM_COMPONENT_CLASS(HubButton)
public:
    std::string notification;
    bool held = false;     // post every frame while set
    int pressFrames = 0;   // post once in each of the next n frames

    void update() override;
};

struct WeaponRig {
    explicit WeaponRig(rm::WorldOptions options = {});

    // Sends DrawWeapon (as the weapon manager does) and runs until the draw is over.
    void drawAndWait();
    void holdFire(bool on) { fire->held = on; }
    void press(const std::string& notification);  // posted in the next frame
    void frames(int n) { world.run(static_cast<std::uint64_t>(n)); }
    void seconds(double s) { world.runSeconds(s); }
    // Steps n frames and returns the numbers of the frames in which a shot left.
    std::vector<int> shotFrames(int n);

    rm::World world;
    rm::SceneObject* playerObj = nullptr;
    rm::SceneObject* holder = nullptr;
    rm::SceneObject* gunObj = nullptr;
    WeaponScriptNEW* gun = nullptr;
    HubButton* fire = nullptr;
    HubButton* other = nullptr;
};

}  // namespace weapons_test
