#pragma once
// The weapons the player carries: shows exactly one at a time, switches on the swap buttons,
// swaps the held weapon for one lying in the level, drops weapon models into the world and hands
// ammunition and health pick-ups to the held weapon or the player.
//
// It reaches the weapons through its lists, never through the hierarchy, and talks to them only by
// the messages DrawWeapon and Deselect and by switching their objects and first scripts on and off.
// The pick-up rays start at the holder's parent and look along the holder's forward axis.
#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "engine/physics/RaycastHit.h"
#include "engine/routines/Routine.h"

#include <string>
#include <vector>

namespace rm {
class AudioClip;
class GUISkin;
class RigidBody;
}  // namespace rm
class Pickup;

class WeaponManager : public rm::Component {
    RM_COMPONENT_CLASS(WeaponManager)

    std::vector<rm::ObjectRef> weaponsInUse;           // carried weapons, in switching order (slots)
    std::vector<rm::ObjectRef> weaponsInGame;          // every weapon object under the holder, by weapon number
    std::vector<rm::Ref<rm::RigidBody>> worldModels;   // the model dropped for each weapon number
    rm::RaycastHit hit;                                // the last hit of the pick-up rays
    float distance = 2.0f;                             // length of the pick-up rays, metres
    rm::LayerMask layerMaskWeapon;
    rm::LayerMask layerMaskAmmo;
    rm::ObjectRef dropPosition;
    float switchWeaponTime = 0.5f;                     // seconds of each half of a switch
    bool canSwitch = true;
    bool showWepGui = false;
    bool showAmmoGui = false;
    int weaponToSelect = 0;                            // slot of the selected weapon
    int setElement = 0;                                // weapon number of the weapon in sight
    int weaponToDrop = 0;                              // weapon number of the selected weapon
    const rm::GUISkin* mySkin = nullptr;               // its first custom style draws the hints
    const rm::AudioClip* pickupSound = nullptr;

    void start() override;
    void update() override;
    void onGUI() override;
    void onEnable() override;

    void DeselectWeapon();
    rm::Routine Wait();
    void SelectWeapon(int i);
    void DropWeapon(int index);
    void SwapPrevious();
    void SwapNext();
    void Pickupz();
    void Pickupzn();
    void ArrangeWeaponsInUse(std::vector<int> weaponIdsToEnable);

private:
    friend struct WeaponManagerFields;
    void warn(const std::string& what) const;
    // A scene fault seen by a per-frame ray is told once, not sixty times a second.
    void warnOnce(const std::string& what);
    // A carried slot's object, or nullptr with a log line naming the bad slot.
    rm::SceneObject* carried(int slot, const char* purpose) const;
    void lookAtWeapon(rm::Vec3 origin, rm::Vec3 direction);
    void lookAtAmmo(rm::Vec3 origin, rm::Vec3 direction);
    void handlePickup(const Pickup& pickup);
    // Plays the pick-up sound and removes the pick-up the ammunition ray hit.
    void take();

    bool equipped = false;             // the weapon in sight is already carried
    std::string textFromPickupScript;  // second line of the ammunition text
    std::string notes;                 // first line of the ammunition text
    std::string note = "Tap To PickUp";
    std::string note2 = "Select appropriate weapon to pick up ammo";
    bool pickupp = false;              // the pick-up button was just tapped
    std::string lastWarning_;
    bool switchCutShort_ = false;      // the holder was hidden in the middle of a switch
};
