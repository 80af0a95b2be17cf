/*
 * Takes a weapon from a request to a stored unlock. requestUnlockItem records the number and drops
 * weapons already open; requestUnlockDialogs then chooses between the "not available" dialog, the
 * one-time prompt and the video; PrepairQuest starts the video, whose reward runs UnlockItem.
 * These steps pass the weapon number through currentUnlockID in a class-wide slot, so it must be
 * set before UnlockItem runs. At start the stored list is replayed onto the grid to hide the locks
 * of weapons opened earlier.
 */
#include "game/services/UnlockManager.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/services/AdWrapper.h"
#include "engine/storage/IntArrayStore.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/DialogManager.h"
#include "game/services/GameConfig.h"

#include <algorithm>

using namespace rm;

namespace {
// Kept apart from the component, so the number and the prompt flag outlast the menu that set them.
struct UnlockSlot {
    Ref<UnlockManager> instance;
    int currentUnlockID = 0;
    bool showedInstruction = false;
};
UnlockSlot& slot(World& w) { return w.system<Device>().shared<UnlockSlot>(); }
}  // namespace

RM_DESCRIBE(UnlockManager, "UnlockManager") {
    c.about("The weapon menu's unlock flow: a locked weapon is offered for a rewarded video and its lock goes once watched.");
    c.field("gridViewWithChilds", &UnlockManager::gridViewWithChilds).means("the weapon grid: child i is weapon i's cell, with a child \"lock-icon\"");
    c.field("dialogManager", &UnlockManager::dialogManager).means("the dialogs on the object \"AlertDialogManager\", found at creation (a value set here is replaced)");
    // This property and the next have empty setters: a value written to them is dropped.
    c.property<int>("currentUnlockID", [](const UnlockManager& m) { return UnlockManager::currentUnlockID(m.world()); },
                    [](UnlockManager&, int) {}, false).means("weapon number of the last unlock request in this run");
    c.property<bool>("showedInstruction", [](const UnlockManager& m) { return UnlockManager::showedInstruction(m.world()); },
                     [](UnlockManager&, bool) {}, false).means("the Yes/Cancel prompt has shown in this run");
    c.method<&UnlockManager::requestUnlockItem>("requestUnlockItem");
    c.method<&UnlockManager::requestUnlockDialogs>("requestUnlockDialogs");
    c.method<&UnlockManager::PrepairQuest>("PrepairQuest");
    c.method<&UnlockManager::UnlockItem>("UnlockItem");
    c.method<&UnlockManager::unlockItemsWithIds>("unlockItemsWithIds");
}

UnlockManager* UnlockManager::instance(World& world) { return slot(world).instance.get(); }
int& UnlockManager::currentUnlockID(World& world) { return slot(world).currentUnlockID; }
bool& UnlockManager::showedInstruction(World& world) { return slot(world).showedInstruction; }

void UnlockManager::awake() {
    slot(world()).instance = Ref<UnlockManager>(this);
    SceneObject* holder = world().find("AlertDialogManager");
    // Without the holder or its component the reference stays empty, and the flow below runs
    // without showing dialogs.
    dialogManager = Ref<DialogManager>(holder ? holder->getComponent<DialogManager>() : nullptr);
}

void UnlockManager::start() {
    StoredSettings& settings = world().system<StoredSettings>();
    if (settings.hasKey(kUnlockedIds)) unlockItemsWithIds(IntArrayStore::read(settings, kUnlockedIds));
    // Goes straight to the wrapper, so the "show_ads" pacing in GameUtils is neither consulted nor
    // updated.
    if (AdWrapper* ads = GameConfig::ads(world())) ads->showInterstitial();
}

void UnlockManager::unlockItemsWithIds(std::vector<int> ids) {
    for (int id : ids) hideLock(id);
}

void UnlockManager::hideLock(int id) {
    SceneObject* grid = gridViewWithChilds.get();
    if (!grid) return;
    // With 10 cells, ids 0 to 9 pass, while -1 and 10 are logged and skipped. Stored ids come
    // through here too, so a list longer than the grid does no harm.
    if (id < 0 || static_cast<std::size_t>(id) >= grid->childCount()) {
        log().warning("Weapon " + std::to_string(id) + " has no cell in the weapon grid (" + std::to_string(grid->childCount()) +
                      " cells); its lock is left alone");
        return;
    }
    for (SceneObject* c : grid->child(static_cast<std::size_t>(id))->children())
        if (c->name() == "lock-icon") {
            c->setActive(false);
            return;
        }
}

void UnlockManager::requestUnlockItem(int id) {
    // Recorded before the check for open weapons, so it changes even when the request ends there.
    currentUnlockID(world()) = id;
    StoredSettings& settings = world().system<StoredSettings>();
    if (settings.hasKey(kUnlockedIds)) {
        std::vector<int> unlocked = IntArrayStore::read(settings, kUnlockedIds);
        if (std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end()) return;
    }
    requestUnlockDialogs();
}

void UnlockManager::requestUnlockDialogs() {
    AdWrapper* ads = GameConfig::ads(world());
    DialogManager* dialogs = dialogManager.get();
    // Checked before the prompt, so a request made while no video is loaded does not use up the
    // prompt's single showing.
    if (!ads || !ads->isRewardedVideoLoaded()) {
        if (dialogs) dialogs->ShowUnlockNotAvailableDialog();
        return;
    }
    // A reference into the shared slot: setting it below lasts for the run, and later requests go
    // directly to PrepairQuest.
    bool& shown = showedInstruction(world());
    if (shown) {
        PrepairQuest();
        return;
    }
    if (dialogs) dialogs->ShowUnlockDialog();
    shown = true;
}

void UnlockManager::PrepairQuest() {
    log().info("Prepair Quest");
    AdWrapper* ads = GameConfig::ads(world());
    if (!ads) return;
    // The reward is for the weapon asked for now, and only while this menu is there.
    Ref<UnlockManager> self(this);
    int id = currentUnlockID(world());
    // The callback holds a Ref and a copy of the number, not a raw pointer, because the menu may
    // be gone by the time the reward arrives.
    ads->showRewardedVideo([self, id] {
        UnlockManager* m = self.get();
        if (!m) return;
        // Another request may have changed the number during the video. If weapon 3 was asked for
        // and then 5, this puts 3 back for UnlockItem to read.
        currentUnlockID(m->world()) = id;
        m->UnlockItem();
    });
}

void UnlockManager::UnlockItem() {
    const int id = currentUnlockID(world());
    log().info("Unlock Item " + std::to_string(id) + " fired");
    hideLock(id);
    StoredSettings& settings = world().system<StoredSettings>();
    // The list is rewritten as a whole: [0, 1] with id 4 is stored as [0, 1, 4]. Storing only the
    // new id would lock the others again.
    std::vector<int> unlocked = IntArrayStore::read(settings, kUnlockedIds);
    unlocked.push_back(id);
    // Written through before the dialog: the app may be killed while it shows.
    IntArrayStore::store(settings, kUnlockedIds, unlocked);
    if (DialogManager* dialogs = dialogManager.get()) dialogs->ShowUnlockSuccessDialog();
}
