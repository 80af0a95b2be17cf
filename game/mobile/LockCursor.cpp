/*
 * Ties the game's time scale to the cursor lock. start() picks the variant from whether the object
 * carries a ScreenText, and the callbacks then branch on that flag. update() compares the lock
 * with wasLocked and calls the variant's handler on a change, so a lock lost outside this code is
 * noticed as well.
 */
#include "game/mobile/LockCursor.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenText.h"

using namespace rm;

RM_DESCRIBE(LockCursor, "LockCursor") {
    c.about("Holds the game paused until the player locks the cursor: a \"Lock Cursor\" button, or a prompt in a ScreenText.");
    c.field("wasLocked", &LockCursor::wasLocked).means("the cursor was locked in the previous frame");
    c.state("textVariant", &LockCursor::textVariant).means("the object carries a ScreenText, so the prompt variant runs; decided at start");
    c.method<&LockCursor::DidLockCursor>("DidLockCursor");
    c.method<&LockCursor::DidUnlockCursor>("DidUnlockCursor");
    c.method<&LockCursor::SetPause>("SetPause");
    c.method<&LockCursor::DidPause>("DidPause");
    c.method<&LockCursor::OnApplicationQuit>("OnApplicationQuit");
}

ScreenText* LockCursor::text() const { return getComponent<ScreenText>(); }

void LockCursor::setTimeScale(float scale) { world().system<Device>().setTimeScale(scale); }

void LockCursor::start() {
    textVariant = text() != nullptr;
    if (textVariant) {
        SetPause(false);
        return;
    }
    // Stopped time and a free cursor agree with wasLocked's default of false, so the first update
    // sees no change to report.
    setTimeScale(0);
    input().setCursorLocked(false);
}

void LockCursor::update() {
    Input& in = input();
    if (textVariant) {
        if (in.getMouseButton(0)) in.setCursorLocked(true);
    } else if (in.getKeyDown("escape")) {
        in.setCursorLocked(false);
    }
    const bool locked = in.cursorLocked();
    // Acts on changes alone. With wasLocked false and the cursor free neither branch runs, which
    // lets the text variant's game run until a lock has been gained and then lost.
    if (!locked && wasLocked) {
        wasLocked = false;
        if (textVariant) SetPause(true);
        else DidUnlockCursor();
    } else if (locked && !wasLocked) {
        wasLocked = true;
        if (textVariant) SetPause(false);
        else DidLockCursor();
    }
}

void LockCursor::onGUI() {
    if (textVariant || input().cursorLocked()) return;
    auto& gui = world().system<Gui>();
    if (gui.button({static_cast<float>(gui.screenWidth() - 120), 20, 100, 30}, "Lock Cursor")) {
        input().setCursorLocked(true);
        // DidLockCursor() only logs, so the button has to restart time itself.
        setTimeScale(1);
    }
}

void LockCursor::onMouseDown() {
    if (textVariant) input().setCursorLocked(true);
}

void LockCursor::DidLockCursor() { log().info("Locking cursor"); }

void LockCursor::DidUnlockCursor() {
    log().info("Unlocking cursor");
    setTimeScale(0);
}

void LockCursor::SetPause(bool pause) {
    input().resetInputAxes();
    // Virtual, so a subclass can put up its own prompt; the placement below is applied after it.
    DidPause(pause);
    object().setPosition(Vec3(0.0f));
    // May be null, as SetPause is also registered by name and can be called on an object without a
    // ScreenText; the time scale still changes then.
    ScreenText* t = text();
    if (pause) {
        setTimeScale(0);
        if (t) {
            t->viewportPosition = Vec2(0.5f, 0.5f);
            t->anchor = TextAnchor::MiddleCenter;
        }
    } else {
        if (t) {
            t->anchor = TextAnchor::UpperLeft;
            // Viewport y grows upward: 1 is the top edge, which goes with the UpperLeft anchor.
            t->viewportPosition = Vec2(0.0f, 1.0f);
        }
        setTimeScale(1);
    }
}

void LockCursor::DidPause(bool pause) {
    ScreenText* t = text();
    if (!t) return;
    t->setEnabled(true);
    t->text = pause ? "Click to start playing" : "Escape to show the cursor";
}

void LockCursor::OnApplicationQuit() {
    if (textVariant) setTimeScale(1);
}
