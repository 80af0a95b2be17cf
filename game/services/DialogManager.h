#pragma once
// The weapon menu's four alert dialogs, on the object "AlertDialogManager". Closing any of them
// logs "Alert dialog closed" and "ButtonPressed=<caption>"; only the Yes/Cancel prompt acts on
// the answer. An answer that comes after this object went does nothing.
#include "engine/core/Component.h"

#include <string>

class DialogManager : public rm::Component {
    RM_COMPONENT_CLASS(DialogManager)

    void awake() override;
    void ShowUnlockDialog();
    void MultipleButtonsAlertClosed(std::string buttonPressed);
    void ShowUnlockAvailableDialog();
    void ShowUnlockNotAvailableDialog();
    void ShowUnlockSuccessDialog();

private:
    void showOk(const char* title, const char* message);
    void logClosed(const std::string& buttonPressed);
};
