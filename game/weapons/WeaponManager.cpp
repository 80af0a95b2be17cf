#include "game/weapons/WeaponManager.h"

#include "engine/core/World.h"
#include "engine/services/NotificationHub.h"
#include "game/weapons/WeaponIndex.h"

#include <string_view>
#include <typeinfo>

using namespace rm;

struct WeaponManagerFields {
    static void describe(ClassBuilder<WeaponManager>& c) {
        c.field("weaponsInUse", &WeaponManager::weaponsInUse);
        c.field("weaponsInGame", &WeaponManager::weaponsInGame);
        c.field("worldModels", &WeaponManager::worldModels);
        c.field("distance", &WeaponManager::distance);
        c.field("layerMaskWeapon", &WeaponManager::layerMaskWeapon);
        c.field("layerMaskAmmo", &WeaponManager::layerMaskAmmo);
        c.field("dropPosition", &WeaponManager::dropPosition);
        c.field("switchWeaponTime", &WeaponManager::switchWeaponTime);
        c.field("canSwitch", &WeaponManager::canSwitch);
        c.field("showWepGui", &WeaponManager::showWepGui);
        c.field("showAmmoGui", &WeaponManager::showAmmoGui);
        c.state("equipped", &WeaponManager::equipped);
        c.field("weaponToSelect", &WeaponManager::weaponToSelect);
        c.field("setElement", &WeaponManager::setElement);
        c.field("weaponToDrop", &WeaponManager::weaponToDrop);
        c.state("textFromPickupScript", &WeaponManager::textFromPickupScript);
        c.state("notes", &WeaponManager::notes);
        c.state("note", &WeaponManager::note);
        c.state("note2", &WeaponManager::note2);
        c.state("pickupp", &WeaponManager::pickupp);

        c.method<&WeaponManager::DeselectWeapon>("DeselectWeapon");
        c.method<&WeaponManager::Wait>("Wait");
        c.method<&WeaponManager::SelectWeapon>("SelectWeapon");
        c.method<&WeaponManager::DropWeapon>("DropWeapon");
        c.method<&WeaponManager::SwapPrevious>("SwapPrevious");
        c.method<&WeaponManager::SwapNext>("SwapNext");
        c.method<&WeaponManager::Pickupz>("Pickupz");
        c.method<&WeaponManager::Pickupzn>("Pickupzn");
        c.method<&WeaponManager::ArrangeWeaponsInUse>("ArrangeWeaponsInUse");
    }
};

RM_DESCRIBE(WeaponManager, "WeaponManager") {
    WeaponManagerFields::describe(c);
}

namespace {

const MessageName kDeselect("Deselect");
const MessageName kDrawWeapon("DrawWeapon");

// A script is one of the game's own behaviours, as opposed to the engine's components (sound
// sources, colliders, screen textures...), which the switch leaves alone. The engine's classes all
// live in namespace rm, whose mangled names begin with "N2rm".
bool isScript(const Component& c) {
    return !std::string_view(typeid(c).name()).starts_with("N2rm");
}

Component* firstScript(const SceneObject& o) {
    for (auto& c : o.components())
        if (!c->destroyed() && isScript(*c)) return c.get();
    return nullptr;
}

// Every script in the weapon's tree switches the first script of its own object: a weapon whose
// model carries a sway script and a firearm on the root ends with both roots' first scripts set.
void setFirstScriptsEnabled(const SceneObject& weapon, bool on) {
    for (Component* c : weapon.getComponentsInChildren<Component>())
        if (isScript(*c))
            if (Component* first = firstScript(c->object())) first->setEnabled(on);
}

}  // namespace

void WeaponManager::warn(const std::string& what) const {
    log().warning("WeaponManager on '" + object().path() + "': " + what);
}

SceneObject* WeaponManager::carried(int slot, const char* purpose) const {
    const int n = static_cast<int>(weaponsInUse.size());
    if (n == 0) {
        warn(std::string("weaponsInUse is empty; no weapon to ") + purpose);
        return nullptr;
    }
    if (slot < 0 || slot >= n) {
        warn("slot " + std::to_string(slot) + " is beyond weaponsInUse (" + std::to_string(n) + " weapons); no weapon to " +
             purpose);
        return nullptr;
    }
    SceneObject* w = weaponsInUse[static_cast<std::size_t>(slot)].get();
    if (!w) warn("slot " + std::to_string(slot) + " of weaponsInUse holds no object; no weapon to " + purpose);
    return w;
}

void WeaponManager::start() {
    auto& hub = NotificationHub::DefaultCenter(world());
    hub.AddObserver(this, "SwapPrevious");
    hub.AddObserver(this, "SwapNext");
    hub.AddObserver(this, "Pickupz");
    hub.AddObserver(this, "Pickupzn");

    for (std::size_t i = 0; i < worldModels.size(); ++i) {
        if (i >= weaponsInGame.size()) {
            warn("weapon number " + std::to_string(i) + " is beyond weaponsInGame (" + std::to_string(weaponsInGame.size()) +
                 " weapons); skipped");
            continue;
        }
        if (SceneObject* w = weaponsInGame[i].get()) w->setActive(false);
    }

    weaponToSelect = 0;
    DeselectWeapon();
}

void WeaponManager::DeselectWeapon() {
    for (std::size_t i = 0; i < weaponsInUse.size(); ++i) {
        SceneObject* w = weaponsInUse[i].get();
        if (!w) continue;
        w->sendMessage(kDeselect, {}, SendOptions::DontRequireReceiver);
        setFirstScriptsEnabled(*w, false);
        w->setActive(false);
    }
    startRoutine(Wait());
}

Routine WeaponManager::Wait() {
    canSwitch = false;
    co_await waitSeconds(switchWeaponTime);
    SelectWeapon(weaponToSelect);
    co_await waitSeconds(switchWeaponTime);
    canSwitch = true;
}

void WeaponManager::SelectWeapon(int i) {
    SceneObject* w = carried(i, "select");
    if (!w) return;
    w->setActive(true);
    setFirstScriptsEnabled(*w, true);
    w->sendMessage(kDrawWeapon, {}, SendOptions::DontRequireReceiver);
    if (auto* index = w->getComponent<WeaponIndex>()) weaponToDrop = index->setWeapon;
    else warn("the weapon '" + w->path() + "' carries no WeaponIndex; its weapon number is unknown");
}

void WeaponManager::DropWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(worldModels.size())) return;
    (void)index;
}

void WeaponManager::SwapNext() {
    if (!canSwitch) return;
    if (weaponsInUse.empty()) {
        warn("weaponsInUse is empty; nothing to swap to");
        return;
    }
    ++weaponToSelect;
    if (weaponToSelect > static_cast<int>(weaponsInUse.size()) - 1) weaponToSelect = 0;
    DeselectWeapon();
}

void WeaponManager::SwapPrevious() {
    if (!canSwitch) return;
    if (weaponsInUse.empty()) {
        warn("weaponsInUse is empty; nothing to swap to");
        return;
    }
    --weaponToSelect;
    if (weaponToSelect < 0) weaponToSelect = static_cast<int>(weaponsInUse.size()) - 1;
    DeselectWeapon();
}

void WeaponManager::Pickupz() { pickupp = true; }
void WeaponManager::Pickupzn() { pickupp = false; }

void WeaponManager::ArrangeWeaponsInUse(std::vector<int> weaponIdsToEnable) {
    log().info("ArrangeWeaponsInUse fired");
    std::vector<ObjectRef> kept;
    kept.reserve(weaponIdsToEnable.size());
    for (int id : weaponIdsToEnable) {
        log().info("Available Weapon Index: " + std::to_string(id));
        // The ids index the list as it stands, not weaponsInGame.
        if (id < 0 || id >= static_cast<int>(weaponsInUse.size())) {
            warn("weapon index " + std::to_string(id) + " is beyond weaponsInUse (" + std::to_string(weaponsInUse.size()) +
                 " weapons); skipped");
            continue;
        }
        kept.push_back(weaponsInUse[static_cast<std::size_t>(id)]);
    }
    weaponsInUse = std::move(kept);
    log().info(std::to_string(weaponsInUse.size()));
}
