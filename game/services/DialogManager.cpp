/*
 * Shows the unlock dialogs through the world's alert system and receives the pressed button in a
 * callback. Only the question about watching a video acts on the answer, by starting the quest on
 * the UnlockManager; the one-button dialogs just log how they were closed.
 */
#include "game/services/DialogManager.h"

#include "engine/core/World.h"
#include "engine/services/AlertDialogs.h"
#include "game/services/UnlockManager.h"

using namespace rm;

RM_DESCRIBE(DialogManager, "DialogManager") {
    c.about("The weapon menu's four unlock dialogs, on the object \"AlertDialogManager\".");
    c.method<&DialogManager::ShowUnlockDialog>("ShowUnlockDialog");
    c.method<&DialogManager::MultipleButtonsAlertClosed>("MultipleButtonsAlertClosed");
    c.method<&DialogManager::ShowUnlockAvailableDialog>("ShowUnlockAvailableDialog");
    c.method<&DialogManager::ShowUnlockNotAvailableDialog>("ShowUnlockNotAvailableDialog");
    c.method<&DialogManager::ShowUnlockSuccessDialog>("ShowUnlockSuccessDialog");
}

// The plug-in is made with the scene, not in the middle of a frame's pass over the systems.
void DialogManager::awake() { AlertDialogs::of(world()); }

void DialogManager::ShowUnlockDialog() {
    // The answer comes after this method has returned, when the component may be gone. The
    // callback therefore holds a Ref and drops the answer if it no longer leads to the component.
    Ref<DialogManager> self(this);
    AlertDialogs::of(world()).showMultipleButtonsAlert("Unlock New Weapon", "Watch a Video to unlock this Weapon?", {"Yes", "Cancel"},
                                                       [self](const std::string& pressed) {
                                                           if (DialogManager* d = self.get()) d->MultipleButtonsAlertClosed(pressed);
                                                       });
}

void DialogManager::MultipleButtonsAlertClosed(std::string buttonPressed) {
    logClosed(buttonPressed);
    // Compared with the button's label as written in ShowUnlockDialog(), so a changed label must
    // be changed here too. The closing is logged first, which records "Cancel" as well.
    if (buttonPressed != "Yes") return;
    // Without an UnlockManager in the world, "Yes" has no further effect.
    if (UnlockManager* m = UnlockManager::instance(world())) m->PrepairQuest();
}

void DialogManager::ShowUnlockAvailableDialog() {
    showOk("Video loaded for Unlock", "You can now unlock a new Gun by watching a Video!");
}

void DialogManager::ShowUnlockNotAvailableDialog() {
    showOk("Unlock New Weapon", "Please wait a few seconds until a Video has load. You can unlock this Weapon by watching a Video.");
}

void DialogManager::ShowUnlockSuccessDialog() { showOk("Congratulations", "You've unlocked a new Gun! :)"); }

// The shared path of the three plain notices; the button carries no decision, so the callback goes
// straight to the log.
void DialogManager::showOk(const char* title, const char* message) {
    Ref<DialogManager> self(this);
    AlertDialogs::of(world()).showAlert(title, message, "Ok", [self](const std::string& pressed) {
        if (DialogManager* d = self.get()) d->logClosed(pressed);
    });
}

void DialogManager::logClosed(const std::string& buttonPressed) {
    log().info("Alert dialog closed");
    log().info("ButtonPressed=" + buttonPressed);
}
