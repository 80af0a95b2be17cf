#pragma once
// Input as the game reads it: named axes and buttons, keys by name or code, mouse buttons, mouse
// motion and scroll axes, touches with phases, the cursor lock. Everything is fed once per frame
// from an InputSource (a scripted timeline headless, a window later) before any entry runs.
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* toString(TouchPhase p);

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels, origin bottom left
    Vec2 deltaPosition{0.0f};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Key codes for the keys the game reads by code; each maps to the same key as its name. The mouse
// buttons are keys too (Mouse0 the primary button, Mouse1 the secondary, ...): reading one as a key
// reads the mouse button, and pressing one as a key presses the mouse button.
enum class KeyCode { None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
                     Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
                     Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl,
                     LeftAlt, RightAlt, UpArrow, DownArrow, LeftArrow, RightArrow,
                     Mouse0, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6 };
const char* keyName(KeyCode k);              // "a", "space", "left shift", "escape", "mouse 1", ...
KeyCode keyCodeFromName(std::string_view n);  // accepts key names and code names ("LeftShift")
// Key codes as scene files give them, by number: the character's code for letters, digits, space,
// return, escape, tab and backspace (97 for A); 273-276 the arrows (up, down, right, left), 303-308
// right and left shift, control and alt; 323-329 the mouse buttons 0-6 (324 the secondary
// button). An unknown number is KeyCode::None.
KeyCode keyCodeFromNumber(int number);
int keyNumber(KeyCode k);  // 0 for None
int mouseButtonOf(KeyCode k);  // 0-6 for Mouse0-Mouse6, -1 for any other key

// Events that are not controls but arrive on the same timeline (screen size, orientation,
// gyroscope, dialog answers, ad-network events); the subsystems that care read them each frame.
struct ExternalEvent {
    std::string kind;
    std::vector<std::string> args;
};

class Input;

class InputSource {
public:
    virtual ~InputSource() = default;
    // Apply every event of this frame (by frame number or game time) to `input`.
    virtual void feed(Input& input, std::uint64_t frame, double time) = 0;
};

class Input {
public:
    // Reads.
    float getAxis(std::string_view name) const;
    float getAxisRaw(std::string_view name) const { return getAxis(name); }
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;
    bool getKey(KeyCode k) const { return getKey(keyName(k)); }
    bool getKeyDown(KeyCode k) const { return getKeyDown(keyName(k)); }
    bool getKeyUp(KeyCode k) const { return getKeyUp(keyName(k)); }
    // By key code number (see keyCodeFromNumber); an unknown number is never held.
    bool getKey(int code) const { return keyCodeFromNumber(code) != KeyCode::None && getKey(keyCodeFromNumber(code)); }
    bool getKeyDown(int code) const { return keyCodeFromNumber(code) != KeyCode::None && getKeyDown(keyCodeFromNumber(code)); }
    bool getKeyUp(int code) const { return keyCodeFromNumber(code) != KeyCode::None && getKeyUp(keyCodeFromNumber(code)); }
    bool getMouseButton(int b) const;
    bool getMouseButtonDown(int b) const;
    bool getMouseButtonUp(int b) const;
    Vec2 mousePosition() const { return mousePosition_; }  // pixels, origin bottom left
    bool anyKey() const { return !keysHeld_.empty() || !buttonsHeld_.empty() || mouseHeld_ != 0; }

    int touchCount() const { return static_cast<int>(touches().size()); }
    const Touch& getTouch(int i) const { return touches().at(static_cast<std::size_t>(i)); }
    const std::vector<Touch>& touches() const { return withheld_ ? visible_ : touches_; }

    // For the rest of this frame nobody reads the touches of these fingers, nor (with `mouse`) a
    // mouse button: the screens in front of the game (an ad, a dialog) hold them.
    void withhold(const std::set<int>& fingers, bool mouse);
    bool mouseWithheld() const { return mouseWithheld_; }

    // The "escape" key going down releases the lock before any entry of that frame runs.
    bool cursorLocked() const { return cursorLocked_; }
    void setCursorLocked(bool on) { cursorLocked_ = on; }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool on) { cursorVisible_ = on; }

    const std::vector<ExternalEvent>& events() const { return events_; }

    // Every axis reads 0 (named axes until they are set again, the mouse motion and scroll axes
    // for the rest of the frame), and nothing counts as pressed or released in this frame: keys,
    // buttons and mouse buttons still held stay held, so their release is still seen. Touches are
    // not controls and are left alone.
    void resetInputAxes();

    // Every axis, button and key name something asked for (keys by their canonical name), so a run
    // can say which of its scripted inputs nothing read.
    using NameSet = std::set<std::string, std::less<>>;
    const NameSet& axesRead() const { return axesRead_; }
    const NameSet& buttonsRead() const { return buttonsRead_; }
    const NameSet& keysRead() const { return keysRead_; }

    // Writes, by an input source during feed (or by tests).
    void setAxis(std::string_view name, float value);
    void buttonDown(std::string_view name);
    void buttonUp(std::string_view name);
    void keyDown(std::string_view name);
    void keyUp(std::string_view name);
    void mouseButtonDown(int b);
    void mouseButtonUp(int b);
    void mouseMove(Vec2 position);            // absolute; the motion axes get the delta
    void mouseMotion(float dx, float dy);     // "Mouse X", "Mouse Y" for this frame
    void scroll(float amount);                // "Mouse ScrollWheel" for this frame
    void touchDown(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchUp(int fingerId, Vec2 position, bool canceled = false);
    void touchUp(int fingerId);
    void post(ExternalEvent e) { events_.push_back(std::move(e)); }

    // The frame loop: ages the previous frame's state, then lets the source feed this frame.
    void beginFrame(std::uint64_t frame, double time);
    void setSource(std::shared_ptr<InputSource> src) { source_ = std::move(src); }
    InputSource* source() const { return source_.get(); }
    // For a source that wraps the one already installed (a demo player on top of a timeline).
    const std::shared_ptr<InputSource>& sharedSource() const { return source_; }

private:
    std::map<std::string, float, std::less<>> axes_;
    std::set<std::string, std::less<>> buttonsHeld_, buttonsDown_, buttonsUp_;
    std::set<std::string, std::less<>> keysHeld_, keysDown_, keysUp_;
    unsigned mouseHeld_ = 0, mouseDown_ = 0, mouseUp_ = 0;
    Vec2 mousePosition_{0.0f};
    float mouseX_ = 0, mouseY_ = 0, scroll_ = 0;
    std::vector<Touch> touches_;
    std::vector<Touch> visible_;  // the touches not withheld in this frame
    bool withheld_ = false, mouseWithheld_ = false;
    bool cursorLocked_ = false, cursorVisible_ = true;
    std::vector<ExternalEvent> events_;
    mutable NameSet axesRead_, buttonsRead_, keysRead_;
    std::shared_ptr<InputSource> source_;
};

}  // namespace rm
