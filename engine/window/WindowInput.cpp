/*
 * Turns SDL events into timeline events that wait in `pending_` until the frame's feed applies
 * them to the Input and, when recording, writes them out as lines. Keys and mouse buttons pass
 * through sets of what is held, so repeated presses or releases add nothing, and then through the
 * bindings to named buttons and axes. While the mouse is not locked its left button acts as a
 * finger. Sizes must be set before positions are converted, as window coordinates are scaled to
 * the screen's.
 */
#include "engine/window/WindowInput.h"

#include "engine/content/TimelineWriter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace rm {

using K = TimelineEvent::Kind;

// At least 1 each, as toScreen divides by the window's size.
void WindowInput::setSizes(int ww, int wh, int sw, int sh) {
    windowW_ = std::max(ww, 1);
    windowH_ = std::max(wh, 1);
    screenW_ = std::max(sw, 1);
    screenH_ = std::max(sh, 1);
}

Vec2 WindowInput::toScreen(float x, float y) const {
    // Whole pixels, so a recording reads as plainly as a hand-written timeline.
    float sx = std::round(x * static_cast<float>(screenW_) / static_cast<float>(windowW_));
    float sy = std::round(y * static_cast<float>(screenH_) / static_cast<float>(windowH_));
    // SDL counts y from the top, the game from the bottom: on a 720 high screen, a scaled y of 100
    // becomes 620.
    return {sx, static_cast<float>(screenH_) - sy};
}

void WindowInput::push(K k, int id, Vec2 p, const std::string& name, float value) {
    TimelineEvent e;
    e.kind = k;
    e.id = id;
    e.position = p;
    e.hasPosition = k == K::TouchUp || k == K::TouchCancel;
    e.name = name;
    e.value = value;
    pending_.push_back(std::move(e));
}

// Counts the holds on a name, so two keys bound to one button give one ButtonDown at the first
// press and one ButtonUp at the last release. A release with no hold is ignored and the count
// stays at zero.
void WindowInput::button(const std::string& name, bool down) {
    int& holds = buttonHolds_[name];
    if (down && holds++ == 0) push(K::ButtonDown, 0, {}, name);
    if (!down && holds > 0 && --holds == 0) push(K::ButtonUp, 0, {}, name);
}

void WindowInput::key(const std::string& name, bool down) {
    if (down == (keysHeld_.count(name) > 0)) return;
    if (down) keysHeld_.insert(name);
    else keysHeld_.erase(name);
    push(down ? K::KeyDown : K::KeyUp, 0, {}, name);
    bool axisChanged = false;
    for (const KeyBinding& b : bindings_.bindings) {
        if (b.source != KeyBinding::Source::Key || b.key != name) continue;
        if (b.axis) axisChanged = true;
        else button(b.name, down);
    }
    if (!axisChanged) return;
    // Held keys of one axis add up (both arrows of a pair cancel out).
    std::map<std::string, float> sums;
    // Summed afresh from all held keys, not adjusted by the changed one, so no error builds up.
    // With -1 and 1 both held the axis is 0; letting go of the first makes it 1.
    for (const KeyBinding& b : bindings_.bindings)
        if (b.axis && b.source == KeyBinding::Source::Key) sums[b.name] += keysHeld_.count(b.key) ? b.value : 0.0f;
    for (auto& [axis, v] : sums) {
        float value = std::clamp(v, -1.0f, 1.0f);
        auto it = axes_.find(axis);
        // Only a changed value is sent; an axis not sent before counts as 0.
        if (it != axes_.end() ? it->second == value : value == 0) continue;
        axes_[axis] = value;
        push(K::Axis, 0, {}, axis, value);
    }
}

void WindowInput::mouseButton(int b, bool down, Vec2 at) {
    if (down == (mouseHeld_.count(b) > 0)) return;
    if (down) mouseHeld_.insert(b);
    else mouseHeld_.erase(b);
    push(down ? K::MouseDown : K::MouseUp, b);
    // As a finger the left button returns before the bindings, so those bound to it act only while
    // the mouse is locked.
    if (b == 0 && !locked_) {
        if (down && !mouseFingerDown_) push(K::TouchDown, kMouseFinger, at);
        if (!down && mouseFingerDown_) push(K::TouchUp, kMouseFinger, at);
        mouseFingerDown_ = down;
        return;
    }
    for (const KeyBinding& kb : bindings_.bindings)
        if (kb.source == KeyBinding::Source::Mouse && kb.mouseButton == b && !kb.axis) button(kb.name, down);
}

// Lets go of everything held, through the same paths as real releases, so the game gets the
// matching up events.
void WindowInput::releaseAll() {
    // Loops over copies, because key() and mouseButton() erase from the sets being walked.
    for (std::string k : std::vector<std::string>(keysHeld_.begin(), keysHeld_.end())) key(k, false);
    for (int b : std::vector<int>(mouseHeld_.begin(), mouseHeld_.end())) mouseButton(b, false, Vec2(0.0f));
    for (auto& [name, holds] : buttonHolds_)
        if (holds > 0) {
            // However many holds are left, one release must now reach zero and send ButtonUp. The
            // name is already in the map, so button() inserts nothing during this loop.
            holds = 1;
            button(name, false);
        }
    for (auto& [sdl, id] : fingers_) push(K::TouchCancel, id);
    fingers_.clear();
}

void WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's auto-repeat is not a new press.
            if (e.key.repeat) break;
            std::string name = SDL_GetKeyName(e.key.keysym.sym);
            if (name.empty()) break;
            // Lower case, to match the key names in the bindings: SDL's "Space" becomes "space".
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            key(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a real touch's echo
            // SDL numbers left, middle and right 1, 2 and 3; here left is 0, right 1 and middle 2.
            // Other buttons are dropped.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            Vec2 at = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // Sent first because mouseButton() does not pass the position on with MouseDown or
            // MouseUp.
            if (!locked_) push(K::MouseMove, 0, at);
            mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, at);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // A locked mouse gives relative motion, scaled by `look` and not rounded to pixels; y
            // is negated so that up is positive.
            if (locked_) {
                push(K::MouseMotion, 0, Vec2(static_cast<float>(e.motion.xrel) * bindings_.look,
                                             static_cast<float>(-e.motion.yrel) * bindings_.look));
                break;
            }
            Vec2 at = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            push(K::MouseMove, 0, at);
            if (mouseFingerDown_) push(K::TouchMove, kMouseFinger, at);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            push(K::Scroll, 0, {}, {}, static_cast<float>(e.wheel.y) * bindings_.scroll);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse is a finger of our own making
            // SDL gives finger positions as 0..1 of the window, while toScreen takes window
            // coordinates.
            Vec2 at = toScreen(e.tfinger.x * static_cast<float>(windowW_), e.tfinger.y * static_cast<float>(windowH_));
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) break;
                // Finds the lowest id from 1 that no finger on the screen uses: with 1 and 3
                // taken, the new finger gets 2. The break skips the loop's ++id, so `id` is still
                // the free one.
                int id = 1;
                for (bool taken = true; taken; ++id) {
                    taken = false;
                    for (auto& [s, used] : fingers_) taken = taken || used == id;
                    if (!taken) break;
                }
                fingers_[e.tfinger.fingerId] = id;
                push(K::TouchDown, id, at);
            } else if (it != fingers_.end()) {
                push(e.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove, it->second, at);
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // The releases may go to another window once focus is gone, which would leave keys
            // stuck down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            break;
        default: break;
    }
}

// The source in `under_` is fed first, so live events of the same frame are applied after its own.
// Only the live ones are recorded here, under this frame's number.
void WindowInput::feed(Input& input, std::uint64_t frame, double time) {
    if (under_) under_->feed(input, frame, time);
    for (const TimelineEvent& e : pending_) {
        e.apply(input);
        if (record_) *record_ << timelineLine(frame, e) << '\n';
    }
    // Emptied after use, so that each event reaches the game in one frame only.
    pending_.clear();
}

}  // namespace rm
