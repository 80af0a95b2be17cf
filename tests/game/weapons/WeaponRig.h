#pragma once
// A player with a weapon holder and one weapon under it, plus on-screen buttons that post their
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

// Takes every ApplyDamage that reaches its object.
class DamageRecorder : public rm::Component {
    RM_COMPONENT_CLASS(DamageRecorder)
public:
    std::vector<float> got;
    void ApplyDamage(float d) { got.push_back(d); }
};

// A one-metre box collider with a tag; with a mass, a rigid body without gravity too.
rm::SceneObject& box(rm::World& world, const char* name, const char* tag, rm::Vec3 at, rm::SceneObject* parent = nullptr,
                     float mass = 0);

// Every object of that name, in the order of the world's list.
std::vector<rm::SceneObject*> objectsNamed(const rm::World& world, const std::string& name);

// Templates named "HoleConcrete", "HoleWood", "HoleMetal", "HoleDirt", "HoleUntagged" and "Blood"
// on a hit-scan weapon's impact fields.
template <class Weapon>
void giveImpactTemplates(rm::World& world, Weapon& w) {
    for (auto [field, name] : {std::pair{&Weapon::Concrete, "HoleConcrete"}, {&Weapon::Wood, "HoleWood"},
                               {&Weapon::Metal, "HoleMetal"}, {&Weapon::Dirt, "HoleDirt"},
                               {&Weapon::untagged, "HoleUntagged"}, {&Weapon::Blood, "Blood"}})
        w.*field = rm::ObjectRef(world.createTemplateObject(name));
}

// Any weapon class that takes "DrawWeapon" and keeps `m_LastFrameShot`, `drawTime`.
template <class Weapon>
struct WeaponRigOf {
    explicit WeaponRigOf(rm::WorldOptions options = {}) : world(options) {
        playerObj = &world.createObject("Player");
        playerObj->setTag("Player");
        holder = &world.createObject("WeaponHolder", playerObj);
        holder->setLocalPosition({0, 1.6f, 0});
        gunObj = &world.createObject("Rifle", holder);
        gun = gunObj->addComponent<Weapon>();
        auto& buttons = world.createObject("Buttons");
        fire = buttons.addComponent<HubButton>();
        fire->notification = "CheckFireSemi";
        other = world.createObject("OtherButton").addComponent<HubButton>();
    }

    // Sends DrawWeapon (as the weapon manager does) and runs until the draw is over.
    void drawAndWait() {
        world.step();  // start entries: the weapon registers with the hub
        gunObj->sendMessage("DrawWeapon", {}, rm::SendOptions::DontRequireReceiver);
        world.runSeconds(gun->drawTime + 0.05);
    }
    // Puts the weapon away as the weapon manager does (deactivating it ends its routines in their
    // waits), brings it back and sends DrawWeapon; the draw is left running.
    void putAwayAndRedraw() {
        gunObj->setActive(false);
        world.step();
        gunObj->setActive(true);
        gunObj->sendMessage("DrawWeapon", {}, rm::SendOptions::DontRequireReceiver);
    }
    void holdFire(bool on) { fire->held = on; }
    // Posted in the next frame.
    void press(const std::string& notification) {
        other->notification = notification;
        other->pressFrames = 1;
    }
    void frames(int n) { world.run(static_cast<std::uint64_t>(n)); }
    void seconds(double s) { world.runSeconds(s); }
    // Steps n frames and returns the numbers of the frames in which a shot left.
    std::vector<int> shotFrames(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            int frame = static_cast<int>(world.time().frameCount);
            world.step();
            if (gun->m_LastFrameShot == frame) out.push_back(frame);
        }
        return out;
    }

    rm::World world;
    rm::SceneObject* playerObj = nullptr;
    rm::SceneObject* holder = nullptr;
    rm::SceneObject* gunObj = nullptr;
    Weapon* gun = nullptr;
    HubButton* fire = nullptr;
    HubButton* other = nullptr;
};

using WeaponRig = WeaponRigOf<WeaponScriptNEW>;

}  // namespace weapons_test
