#pragma once
// Pause until the player takes the cursor. One registered name, two variants; which one an object
// gets follows what the object carries when it starts:
//
// - Button variant (no ScreenText on the object): the game starts stopped (time scale 0) with a
//   "Lock Cursor" button at the top right; pressing it locks the cursor and runs the game; the
//   "escape" key unlocks the cursor, which stops the game again. Logs "Locking cursor" and
//   "Unlocking cursor" on each change of the lock.
// - Text variant (a ScreenText on the same object): the game runs, with "Escape to show the
//   cursor" at the top left; holding mouse button 0, or clicking the object's collider, locks the
//   cursor; losing the lock stops the game and shows "Click to start playing" in the middle of
//   the screen. Every change of the pause resets all input axes. Quitting the app leaves the time
//   scale at 1.
#include "engine/core/Component.h"

namespace rm {
class ScreenText;
}

class LockCursor : public rm::Component {
    RM_COMPONENT_CLASS(LockCursor)

    bool wasLocked = false;
    bool textVariant = false;  // decided when the object starts

    void start() override;
    void update() override;
    void onGUI() override;
    void onMouseDown() override;

    // Button variant.
    virtual void DidLockCursor();
    virtual void DidUnlockCursor();
    // Text variant.
    void SetPause(bool pause);
    virtual void DidPause(bool pause);
    void OnApplicationQuit();

private:
    rm::ScreenText* text() const;
    void setTimeScale(float scale);
};
