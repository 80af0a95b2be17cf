#include "game/services/UnlockWeapons.h"

#include "engine/core/World.h"
#include "engine/storage/IntArrayStore.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/UnlockManager.h"

using namespace rm;

RM_DESCRIBE(UnlockWeapons, "UnlockWeapons") {
    c.field("weaponManager", &UnlockWeapons::weaponManager);
    c.field("weaponAvailableAtStart", &UnlockWeapons::weaponAvailableAtStart);
}

void UnlockWeapons::start() {
    StoredSettings& settings = world().system<StoredSettings>();
    if (settings.hasKey(UnlockManager::kUnlockedIds)) {
        log().info("has unlockedIds");
        std::vector<int> ids = IntArrayStore::read(settings, UnlockManager::kUnlockedIds);
        if (SceneObject* manager = weaponManager.get()) manager->sendMessage("ArrangeWeaponsInUse", ids);
        else log().warning("UnlockWeapons on \"" + object().path() + "\": no weaponManager is set; the unlocked weapons go nowhere");
        return;
    }
    std::vector<int> starters;
    for (int i = 0; i < weaponAvailableAtStart; ++i) starters.push_back(i);
    IntArrayStore::store(settings, UnlockManager::kUnlockedIds, starters);
}
