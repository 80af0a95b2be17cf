#pragma once
// The weapon menu's unlock flow. Each cell of the grid (child i: weapon i) carries a child
// "lock-icon"; a cell's button asks to unlock its weapon, which is offered for a rewarded video.
// The video that PrepairQuest starts unlocks the weapon asked for at that moment, once, when it
// is watched to the end and this menu is still there. The list of unlocked weapons lives in the
// stored settings under "unlockedIds".
//
// Class-wide, for the run of the app: the instance (the manager created last; empty once its
// object goes, so a late answer or reward does nothing), currentUnlockID and showedInstruction.
#include "engine/core/Component.h"

#include <vector>

class DialogManager;

class UnlockManager : public rm::Component {
    RM_COMPONENT_CLASS(UnlockManager)

    static constexpr const char* kUnlockedIds = "unlockedIds";

    rm::ObjectRef gridViewWithChilds;
    rm::Ref<DialogManager> dialogManager;

    void awake() override;
    void start() override;

    void requestUnlockItem(int id);
    void requestUnlockDialogs();
    void PrepairQuest();
    void UnlockItem();
    void unlockItemsWithIds(std::vector<int> ids);

    static UnlockManager* instance(rm::World& world);
    static int& currentUnlockID(rm::World& world);
    static bool& showedInstruction(rm::World& world);

private:
    // Hides the lock picture of weapon `id`; a number outside the grid is skipped with a log line.
    void hideLock(int id);
};
