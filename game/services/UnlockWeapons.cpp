/*
 * Passes the stored unlocked weapons to the level's weapon manager, or creates that list when
 * there is none. It shares the key kUnlockedIds with UnlockManager, which adds to the same list.
 */
#include "game/services/UnlockWeapons.h"

#include "engine/core/World.h"
#include "engine/storage/IntArrayStore.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/UnlockManager.h"

using namespace rm;

RM_DESCRIBE(UnlockWeapons, "UnlockWeapons") {
    c.about("In a level: hands the weapon manager the stored unlocked weapons; a fresh device stores the starting set.");
    c.field("weaponManager", &UnlockWeapons::weaponManager).means("the object that carries the weapon manager");
    c.field("weaponAvailableAtStart", &UnlockWeapons::weaponAvailableAtStart).means("weapons 0 to this - 1 are open on a fresh device");
}

void UnlockWeapons::start() {
    StoredSettings& settings = world().system<StoredSettings>();
    // The presence of the key, not the length of the list, tells a used device from a fresh one.
    if (settings.hasKey(UnlockManager::kUnlockedIds)) {
        log().info("has unlockedIds");
        std::vector<int> ids = IntArrayStore::read(settings, UnlockManager::kUnlockedIds);
        if (SceneObject* manager = weaponManager.get()) manager->sendMessage("ArrangeWeaponsInUse", ids);
        else log().warning("UnlockWeapons on \"" + object().path() + "\": no weaponManager is set; the unlocked weapons go nowhere");
        return;
    }
    std::vector<int> starters;
    // A value of 3 gives 0, 1 and 2; zero or a negative value gives an empty list.
    for (int i = 0; i < weaponAvailableAtStart; ++i) starters.push_back(i);
    IntArrayStore::store(settings, UnlockManager::kUnlockedIds, starters);
}
