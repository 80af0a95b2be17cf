/*
 * Runs the carried weapons as a list of slots with one slot selected. A swap or a weapon pick-up
 * changes the selected slot or its content and calls DeselectWeapon, which puts everything away
 * and starts Wait; that routine draws the selected slot and later allows the next switch. Each
 * frame update() casts two rays that share the member hit, fills in the hint flags and texts, and
 * takes what is in sight while pickupp is up. onGUI only shows what those rays left behind.
 */
#include "game/weapons/WeaponManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/services/NotificationHub.h"
#include "game/player/PlayerDamageNew.h"
#include "game/weapons/Pickup.h"
#include "game/weapons/WeaponIndex.h"
#include "game/weapons/WeaponScriptNEW.h"

#include <algorithm>
#include <string_view>
#include <typeinfo>

using namespace rm;

// The header declares this struct a friend, which is what lets it form pointers to private members
// such as equipped, notes and pickupp.
struct WeaponManagerFields {
    static void describe(ClassBuilder<WeaponManager>& c) {
        c.field("weaponsInUse", &WeaponManager::weaponsInUse).means("the weapons carried, in switching order; ArrangeWeaponsInUse keeps the slots it names");
        c.field("weaponsInGame", &WeaponManager::weaponsInGame).means("every weapon object under the holder by weapon number; only those in weaponsInUse are carried");
        c.field("worldModels", &WeaponManager::worldModels).means("the model dropped into the level for each weapon number");
        c.field("distance", &WeaponManager::distance).means("length of the pick-up rays, metres");
        c.field("layerMaskWeapon", &WeaponManager::layerMaskWeapon).means("layers on which weapons lying in the level are found");
        c.field("layerMaskAmmo", &WeaponManager::layerMaskAmmo).means("layers on which ammunition and health pick-ups are found");
        c.field("dropPosition", &WeaponManager::dropPosition).means("object whose pose a dropped weapon model starts from");
        c.field("switchWeaponTime", &WeaponManager::switchWeaponTime).means("seconds of each half of a weapon switch");
        c.field("canSwitch", &WeaponManager::canSwitch).means("a switch may start now (false for two switchWeaponTime after one starts)");
        c.field("showWepGui", &WeaponManager::showWepGui).means("a weapon lying in the level is in sight; its pick-up text shows");
        c.field("showAmmoGui", &WeaponManager::showAmmoGui).means("a pick-up is in sight; its text shows");
        c.state("equipped", &WeaponManager::equipped).means("the weapon in sight is already in slot 0 or 1");
        c.field("weaponToSelect", &WeaponManager::weaponToSelect).means("slot in weaponsInUse of the weapon held or being drawn");
        c.field("setElement", &WeaponManager::setElement).means("weapon number of the weapon in sight");
        c.field("weaponToDrop", &WeaponManager::weaponToDrop).means("weapon number of the weapon held");
        c.field("mySkin", &WeaponManager::mySkin).means("skin of the pick-up texts; its first custom style is used");
        c.field("pickupSound", &WeaponManager::pickupSound).means("played on the manager's sound source when a pick-up is taken");
        c.state("textFromPickupScript", &WeaponManager::textFromPickupScript).means("second line of the pick-up text");
        c.state("notes", &WeaponManager::notes).means("first line of the pick-up text");
        c.state("note", &WeaponManager::note).means("hint for a pick-up the held weapon can take");
        c.state("note2", &WeaponManager::note2).means("hint for ammunition the held weapon cannot use");
        c.state("pickupp", &WeaponManager::pickupp).means("the pick-up button was tapped; the next touch elsewhere clears it");

        // start() subscribes to SwapPrevious, SwapNext, Pickupz and Pickupzn by these same
        // strings, so a rename has to be made in both places.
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
    c.about("The weapon holder's inventory: switching, dropping and picking up weapons and ammunition.");
    WeaponManagerFields::describe(c);
}

namespace {

// WeaponScriptNEW registers its methods Deselect and DrawWeapon under these names; a weapon script
// that is to be drawn and put away needs the same ones.
const MessageName kDeselect("Deselect");
const MessageName kDrawWeapon("DrawWeapon");

// A script is one of the game's own behaviours; the switch leaves the engine's components (sound
// sources, colliders, screen textures...) alone.
bool isScript(const Component& c) { return c.classInfo().script; }

// Component order decides which script counts as the first. Destroyed components still in the list
// are passed over, and an object without a script gives nullptr.
Component* firstScript(const SceneObject& o) {
    for (auto& c : o.components())
        if (!c->destroyed() && isScript(*c)) return c.get();
    return nullptr;
}

// Every script in the weapon's tree switches the first script of its own object: a weapon whose
// model carries a sway script and a firearm on the root ends with both roots' first scripts set.
// The list is taken whole before any switch (an enabled script may change the tree); a switch that
// leads to another one gets a list of its own, the outermost reuses its storage from swap to swap.
void setFirstScriptsEnabled(const SceneObject& weapon, bool on) {
    static std::vector<Component*> kept;
    static bool keptInUse = false;
    std::vector<Component*> nested;
    const bool outermost = !keptInUse;
    std::vector<Component*>& list = outermost ? kept : nested;
    keptInUse = true;
    list.clear();
    weapon.appendComponentsInChildren(list);
    // An object with scripts A and B appears twice in this loop, and both times A is switched; B
    // keeps whatever state it had.
    for (Component* c : list)
        if (isScript(*c))
            if (Component* first = firstScript(c->object())) first->setEnabled(on);
    if (outermost) keptInUse = false;
}

// The shotgun and the sniper script are reached by their registered names and field names, so
// their pick-ups start working as soon as those classes are in the build.
Component* componentNamed(const SceneObject* o, std::string_view className) {
    // No object, an unregistered class and a missing component all give nullptr, which
    // handlePickup reads as a pick-up that does not fit the held weapon.
    if (!o) return nullptr;
    const ClassInfo* info = ClassRegistry::instance().find(className);
    return info ? o->getComponent(*info) : nullptr;
}

// Reads the field through the class description, adds and writes it back: 3 with an amount of 2
// becomes 5. A missing field, one that is not an int, or a refused write returns false, and
// handlePickup then leaves the pick-up where it is.
bool addToField(Component& c, const char* field, int amount) {
    const FieldInfo* f = c.classInfo().field(field);
    if (!f) return false;
    Value v = f->get(c);
    const int* count = v.as<int>();
    return count && f->set(c, Value(*count + amount));
}

}  // namespace

void WeaponManager::warn(const std::string& what) const {
    log().warning("WeaponManager on '" + object().path() + "': " + what);
}

void WeaponManager::warnOnce(const std::string& what) {
    // Only the last text is remembered, and both rays share it. The faults A, A, B, A are
    // therefore logged as A, B, A.
    if (what == lastWarning_) return;
    lastWarning_ = what;
    warn(what);
}

SceneObject* WeaponManager::carried(int slot, const char* purpose) const {
    const int n = static_cast<int>(weaponsInUse.size());
    // The empty list is tested first so that the log names the real cause, not a slot number out
    // of range.
    if (n == 0) {
        warn(std::string("weaponsInUse is empty; no weapon to ") + purpose);
        return nullptr;
    }
    if (slot < 0 || slot >= n) {
        warn("slot " + std::to_string(slot) + " is beyond weaponsInUse (" + std::to_string(n) + " weapons); no weapon to " +
             purpose);
        return nullptr;
    }
    // A slot inside the range can still hold an empty reference, so callers have to test the
    // result even when they know the slot is valid.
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

    // The two lists are paired by weapon number. With 4 models and 3 weapons, numbers 0 to 2 are
    // hidden and number 3 is logged and passed over.
    for (std::size_t i = 0; i < worldModels.size(); ++i) {
        if (i >= weaponsInGame.size()) {
            warn("weapon number " + std::to_string(i) + " is beyond weaponsInGame (" + std::to_string(weaponsInGame.size()) +
                 " weapons); skipped");
            continue;
        }
        if (SceneObject* w = weaponsInGame[i].get()) w->setActive(false);
    }

    // The first weapon comes out by the same path as a swap: all carried weapons are put away,
    // then Wait draws slot 0 after switchWeaponTime.
    weaponToSelect = 0;
    DeselectWeapon();
}

// Puts away every carried weapon, not just the one held, so it needs no knowledge of which one is
// out. It then starts the draw of weaponToSelect, which callers set beforehand.
void WeaponManager::DeselectWeapon() {
    for (std::size_t i = 0; i < weaponsInUse.size(); ++i) {
        SceneObject* w = weaponsInUse[i].get();
        if (!w) continue;
        // The message goes out before the scripts and the object are switched off, so the weapon
        // can still tidy up while it is running. SelectWeapon goes through the same three steps in
        // the opposite order.
        w->sendMessage(kDeselect, {}, SendOptions::DontRequireReceiver);
        setFirstScriptsEnabled(*w, false);
        w->setActive(false);
    }
    // The routine is started on the manager, not on a weapon, so switching the weapon objects off
    // above does not end it.
    startRoutine(Wait());
}

Routine WeaponManager::Wait() {
    // Hiding the holder (the player climbs into a car, say) ends this routine in a wait: the
    // switch is then taken up again when the holder is back, instead of leaving canSwitch down
    // for good and, in the first half, no weapon in hand.
    struct CutShort {
        WeaponManager& manager;
        bool finished = false;
        // Ending a suspended coroutine destroys its locals, so this destructor runs both on a
        // normal finish and on a cut; finished tells the two apart.
        ~CutShort() {
            if (!finished) manager.switchCutShort_ = true;
        }
    } guard{*this};
    // While this is down, SwapNext and SwapPrevious return at once and lookAtWeapon takes nothing,
    // so two switches cannot overlap.
    canSwitch = false;
    co_await waitSeconds(switchWeaponTime);
    // The slot and its content are read here, after the wait, not when the routine started.
    // lookAtWeapon depends on this: it puts the new weapon into the slot after calling
    // DeselectWeapon. With the default 0.5 s the weapon appears at 0.5 s and the next switch is
    // allowed at 1.0 s.
    SelectWeapon(weaponToSelect);
    co_await waitSeconds(switchWeaponTime);
    canSwitch = true;
    guard.finished = true;
}

// Does nothing on an ordinary enable. After a cut switch it starts the whole switch again from the
// put-away, using the slot selected at that time.
void WeaponManager::onEnable() {
    if (!switchCutShort_) return;
    // Lowered before the restart, because the new routine may be cut short in its turn and has to
    // be able to raise it again.
    switchCutShort_ = false;
    DeselectWeapon();
}

// Called by Wait in the middle of a switch. A bad slot is logged by carried() and nothing is
// drawn; canSwitch still comes back, so the player can swap on.
void WeaponManager::SelectWeapon(int i) {
    SceneObject* w = carried(i, "select");
    if (!w) return;
    w->setActive(true);
    setFirstScriptsEnabled(*w, true);
    w->sendMessage(kDrawWeapon, {}, SendOptions::DontRequireReceiver);
    // The number is stored when the weapon is drawn, so that a later pick-up knows which model to
    // drop for the weapon it replaces.
    if (auto* index = w->getComponent<WeaponIndex>()) weaponToDrop = index->setWeapon;
    else warn("the weapon '" + w->path() + "' carries no WeaponIndex; its weapon number is unknown");
}

void WeaponManager::DropWeapon(int index) {
    // A number without an entry in worldModels drops nothing and logs nothing; an entry that is
    // empty is logged below.
    if (index < 0 || index >= static_cast<int>(worldModels.size())) return;
    RigidBody* model = worldModels[static_cast<std::size_t>(index)].get();
    SceneObject* at = dropPosition.get();
    if (!model || !at) {
        // If both the model and the drop position are missing, the log names the model.
        warn(std::string(model ? "dropPosition is not set" : "worldModels holds no model") + " for weapon number " +
             std::to_string(index) + "; nothing is dropped");
        return;
    }
    // The entry in worldModels is a template: a copy goes into the level, and the same weapon
    // number can be dropped again later.
    SceneObject* copy = world().spawn(&model->object(), at->position(), at->rotation());
    if (!copy) return;
    // A push up and forward out of the player's hands, a little different every time.
    const float forward = static_cast<float>(random().range(100, 200));
    // The force is given in the model's own axes, so the rotation taken from dropPosition decides
    // which way is forward.
    if (auto* body = copy->getComponent<RigidBody>()) body->addRelativeForce(Vec3(0, 50, forward));
}

// Steps on and wraps at the end: with 3 weapons, slot 2 becomes 3 and then 0. With a single weapon
// the slot stays 0, and that weapon is put away and drawn again.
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

// The mirror of SwapNext: with 3 weapons, slot 0 becomes -1 and then 2. The empty list is refused
// first, since wrapping would otherwise leave the slot at -1.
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

// This is a lasting state, not a single event: update() sees it in each frame until Pickupzn
// lowers it, and taking something does not lower it.
void WeaponManager::Pickupz() { pickupp = true; }
void WeaponManager::Pickupzn() { pickupp = false; }

// Rebuilds the carried list in the order of the ids given. From the weapons A, B, C the ids {2, 0}
// make C, A; a repeated id puts the same weapon into two slots, and an empty list leaves nothing
// carried. Neither weaponToSelect nor the weapon in hand is touched here.
void WeaponManager::ArrangeWeaponsInUse(std::vector<int> weaponIdsToEnable) {
    log().info("ArrangeWeaponsInUse fired");
    // Collected separately because the ids refer to the old list, which must stay whole until the
    // last one is read.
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

// ---- the pick-up rays ----------------------------------------------------------------------------

void WeaponManager::update() {
    const SceneObject* from = object().parent() ? object().parent() : &object();
    const Vec3 origin = from->position();
    const Vec3 direction = object().forward();
    // Both calls write the member hit, so each must finish with it before the other runs. The
    // ammunition ray comes last and take() relies on its result.
    lookAtWeapon(origin, direction);
    lookAtAmmo(origin, direction);
}

// Sets the hint flags for the weapon in sight, then swaps it for the held one if the button is up
// and no switch is running.
void WeaponManager::lookAtWeapon(Vec3 origin, Vec3 direction) {
    if (!PhysicsWorld::of(world()).rayCast(origin, direction, hit, distance, layerMaskWeapon)) {
        showWepGui = false;
        return;
    }
    SceneObject* lying = hit.object.get();
    const WeaponIndex* index = lying ? lying->getComponent<WeaponIndex>() : nullptr;
    if (!index) {
        warnOnce("the weapon in sight '" + (lying ? lying->path() : std::string("?")) + "' carries no WeaponIndex; ignored");
        showWepGui = false;
        return;
    }
    setElement = index->setWeapon;
    // The number comes from the object in the level and is used as an index below, so a negative
    // number, one past the end and an empty entry are all stopped here.
    if (setElement < 0 || setElement >= static_cast<int>(weaponsInGame.size()) ||
        !weaponsInGame[static_cast<std::size_t>(setElement)]) {
        warnOnce("weapon number " + std::to_string(setElement) + " is beyond weaponsInGame (" +
                 std::to_string(weaponsInGame.size()) + " weapons); skipped");
        showWepGui = false;
        equipped = false;
        return;
    }
    showWepGui = true;
    const ObjectRef wanted = weaponsInGame[static_cast<std::size_t>(setElement)];
    // Only the first two slots are compared: the same weapon in a later slot can be picked again.
    equipped = false;
    // With fewer than two weapons carried the loop stops at the list's end, so one weapon means
    // that only slot 0 is compared.
    for (std::size_t slot = 0; slot < std::min<std::size_t>(2, weaponsInUse.size()); ++slot)
        if (weaponsInUse[slot] == wanted) equipped = true;

    // Returning here still leaves the hint on the screen; the flags for onGUI are already set.
    if (!canSwitch || equipped || !pickupp) return;
    // The slot can lie outside the list after ArrangeWeaponsInUse has shortened it, or when
    // nothing is carried: slot 0 of 0 weapons is refused too.
    if (weaponToSelect < 0 || weaponToSelect >= static_cast<int>(weaponsInUse.size())) {
        warnOnce("slot " + std::to_string(weaponToSelect) + " is beyond weaponsInUse (" +
                 std::to_string(weaponsInUse.size()) + " weapons); the weapon in sight has no slot to go to");
        return;
    }
    SceneObject* colliderObject = hit.collider ? &hit.collider->object() : nullptr;
    // The order matters. weaponToDrop still names the old weapon, and the old weapon must still be
    // in its slot when DeselectWeapon runs, or it would not be told to put itself away and would
    // stay active. Only then is the slot overwritten, and Wait draws the new weapon from it.
    DropWeapon(weaponToDrop);
    DeselectWeapon();
    weaponsInUse[static_cast<std::size_t>(weaponToSelect)] = wanted;
    // The collider sits on a child of the lying weapon: the whole weapon goes.
    if (colliderObject) world().destroy(colliderObject->parent() ? *colliderObject->parent() : *colliderObject);
}

void WeaponManager::lookAtAmmo(Vec3 origin, Vec3 direction) {
    if (!PhysicsWorld::of(world()).rayCast(origin, direction, hit, distance, layerMaskAmmo)) {
        showAmmoGui = false;
        return;
    }
    showAmmoGui = true;
    SceneObject* thing = hit.object.get();
    // Objects on the ammunition layers without the Ammo tag end here, with the hint texts
    // unchanged.
    if (!thing || !thing->compareTag("Ammo")) return;
    const Pickup* pickup = thing->getComponent<Pickup>();
    if (!pickup) {
        warnOnce("the pick-up in sight '" + thing->path() + "' carries no Pickup; ignored");
        return;
    }
    handlePickup(*pickup);
}

// Works in two passes: the first switch finds out whether the pick-up suits the held weapon, the
// second hands it over. Between them the hint is set, so it shows even while the button is not
// pressed.
void WeaponManager::handlePickup(const Pickup& pickup) {
    using Mode = WeaponScriptNEW::fireMode;
    // An empty or out-of-range slot simply means no weapon in hand; ammunition then fits nothing,
    // while health can still be taken.
    const SceneObject* held = weaponToSelect >= 0 && weaponToSelect < static_cast<int>(weaponsInUse.size())
                                  ? weaponsInUse[static_cast<std::size_t>(weaponToSelect)].get()
                                  : nullptr;
    WeaponScriptNEW* firearm = held ? held->getComponent<WeaponScriptNEW>() : nullptr;
    Component* other = nullptr;  // the shotgun or sniper script, for their rows

    bool fits = false;
    switch (pickup.pickupType) {
        // The rows test the modes the weapon was set up with, not the one now active. A rifle with
        // auto_ first and launcher second takes both rifle magazines and projectiles, whichever
        // mode it is in.
        case PickupType::RifleMagazines: fits = firearm && firearm->firstMode == Mode::auto_; break;
        case PickupType::PistolMagazines: fits = firearm && firearm->firstMode == Mode::semi; break;
        case PickupType::Projectiles: fits = firearm && firearm->secondMode == Mode::launcher; break;
        case PickupType::Rockets: fits = firearm && firearm->firstMode == Mode::launcher; break;
        // The assignment inside the test keeps the script found, so the second switch can add to
        // it without searching again.
        case PickupType::SniperMagazines: fits = (other = componentNamed(held, "SniperScript")) != nullptr; break;
        case PickupType::Shells: fits = (other = componentNamed(held, "ShotGunScriptNEW")) != nullptr; break;
        case PickupType::Health: {
            notes.clear();
            textFromPickupScript = pickup.AmmoInfo;
            if (!pickupp) return;
            // Healing has no upper bound here: the health component turns any excess into score.
            const SceneObject* player = world().find("Player");
            // Without a player object or its health component nothing is taken, and the pick-up
            // stays in the level.
            if (auto* health = player ? player->getComponent<PlayerDamageNew>() : nullptr) {
                health->hitPoints += static_cast<float>(pickup.amount);
                take();
            }
            return;
        }
        case PickupType::StickGrenades: return;  // nothing uses them; the texts stay as they were
    }

    if (!fits) {
        notes = note2;
        textFromPickupScript = pickup.AmmoInfo;
        return;
    }
    notes.clear();
    textFromPickupScript = note;
    if (!pickupp) return;

    // Past this point fits is true, which guarantees firearm for the first four kinds and other
    // for the last two; the rows below use them without a test. A new kind must keep that link.
    switch (pickup.pickupType) {
        case PickupType::RifleMagazines:
        case PickupType::PistolMagazines:
            // In Bullets mode the weapon counts loose spare bullets, so magazines are converted: 2
            // magazines of 30 add 60. In Magazines mode the same pick-up adds 2.
            firearm->magazines +=
                firearm->ammoMode == WeaponScriptNEW::Ammo::Bullets ? pickup.amount * firearm->bulletsPerMag : pickup.amount;
            break;
        case PickupType::Projectiles: firearm->projectiles += pickup.amount; break;
        case PickupType::Rockets:
            firearm->projectiles += pickup.amount;
            // ReloadLauncher leaves the rocket hidden once the last one is gone, so new rockets
            // have to make it visible again.
            firearm->EnableProjectileRenderer();
            break;
        case PickupType::SniperMagazines:
        case PickupType::Shells:
            // Leaving before take() means no sound and no removal when the count could not be
            // added.
            if (!addToField(*other, "magazines", pickup.amount)) return;
            break;
        default: return;
    }
    take();
}

void WeaponManager::take() {
    if (auto* source = getComponent<AudioSource>(); source && pickupSound) source->playOneShot(pickupSound);
    // Uses the hit of the current frame's ammunition ray, so it must be called before another ray
    // is cast. It removes the object that carries the collider, not its parent as is done for a
    // lying weapon.
    if (Collider* c = hit.collider.get()) world().destroy(c->object());
}

// ---- the hints -------------------------------------------------------------------------------------

void WeaponManager::onGUI() {
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    const GUIStyle* style = gui.customStyle(0);
    const double w = gui.screenWidth();
    const double h = gui.screenHeight();
    // Both hints share one anchor in proportion to the screen: 1700 x 1400 gives x = 1700 - 1000 =
    // 700 and y = 1400 - 1000 = 400.
    const float x = static_cast<float>(w - w / 1.7);
    const float y = static_cast<float>(h - h / 1.4);
    if (showWepGui) {
        if (equipped) gui.label({x, y, 800, 100}, "Weapon is already equipped");
        else gui.label({x, y, 800, 100}, "Tap To PickUp", style);
    }
    // When the pick-up fits, notes is empty, so the prompt stands on the second line under a blank
    // one.
    if (showAmmoGui) gui.label({x, y, 800, 200}, notes + "\n" + textFromPickupScript, style);
}
