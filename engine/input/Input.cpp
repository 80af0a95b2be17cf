/*
 * Keeps the state of keys, buttons, axes, mouse and touches for the current frame and answers the
 * game's questions about it. beginFrame ages the old state and then lets the source call the write
 * methods, which update what is held and record the edges (down, up) that last one frame. Key
 * names pass through one table and one canonical spelling on both the write and the read side, so
 * they meet in the same set entry. Reads also note the name asked for.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>

namespace rm {

const char* toString(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    // Reached only by a value outside the enum.
    return "?";
}

namespace {
// One row per key: name is the spelling stored in the key sets, codeName the other spelling
// accepted, number the code used by scene files.
struct KeyEntry {
    KeyCode code;
    const char* name;
    const char* codeName;
    int number = 0;
};
// A new KeyCode needs a row here, or keyName returns an empty string for it and it cannot be found
// by name or number.
const KeyEntry kKeys[] = {
    {KeyCode::A, "a", "A", 97}, {KeyCode::B, "b", "B", 98}, {KeyCode::C, "c", "C", 99}, {KeyCode::D, "d", "D", 100},
    {KeyCode::E, "e", "E", 101}, {KeyCode::F, "f", "F", 102}, {KeyCode::G, "g", "G", 103}, {KeyCode::H, "h", "H", 104},
    {KeyCode::I, "i", "I", 105}, {KeyCode::J, "j", "J", 106}, {KeyCode::K, "k", "K", 107}, {KeyCode::L, "l", "L", 108},
    {KeyCode::M, "m", "M", 109}, {KeyCode::N, "n", "N", 110}, {KeyCode::O, "o", "O", 111}, {KeyCode::P, "p", "P", 112},
    {KeyCode::Q, "q", "Q", 113}, {KeyCode::R, "r", "R", 114}, {KeyCode::S, "s", "S", 115}, {KeyCode::T, "t", "T", 116},
    {KeyCode::U, "u", "U", 117}, {KeyCode::V, "v", "V", 118}, {KeyCode::W, "w", "W", 119}, {KeyCode::X, "x", "X", 120},
    {KeyCode::Y, "y", "Y", 121}, {KeyCode::Z, "z", "Z", 122},
    {KeyCode::Alpha0, "0", "Alpha0", 48}, {KeyCode::Alpha1, "1", "Alpha1", 49}, {KeyCode::Alpha2, "2", "Alpha2", 50},
    {KeyCode::Alpha3, "3", "Alpha3", 51}, {KeyCode::Alpha4, "4", "Alpha4", 52}, {KeyCode::Alpha5, "5", "Alpha5", 53},
    {KeyCode::Alpha6, "6", "Alpha6", 54}, {KeyCode::Alpha7, "7", "Alpha7", 55}, {KeyCode::Alpha8, "8", "Alpha8", 56},
    {KeyCode::Alpha9, "9", "Alpha9", 57},
    {KeyCode::Space, "space", "Space", 32}, {KeyCode::Return, "return", "Return", 13},
    {KeyCode::Escape, "escape", "Escape", 27}, {KeyCode::Tab, "tab", "Tab", 9},
    {KeyCode::Backspace, "backspace", "Backspace", 8}, {KeyCode::LeftShift, "left shift", "LeftShift", 304},
    {KeyCode::RightShift, "right shift", "RightShift", 303}, {KeyCode::LeftControl, "left ctrl", "LeftControl", 306},
    {KeyCode::RightControl, "right ctrl", "RightControl", 305}, {KeyCode::LeftAlt, "left alt", "LeftAlt", 308},
    {KeyCode::RightAlt, "right alt", "RightAlt", 307}, {KeyCode::UpArrow, "up", "UpArrow", 273},
    {KeyCode::DownArrow, "down", "DownArrow", 274}, {KeyCode::LeftArrow, "left", "LeftArrow", 276},
    {KeyCode::RightArrow, "right", "RightArrow", 275},
    {KeyCode::Mouse0, "mouse 0", "Mouse0", 323}, {KeyCode::Mouse1, "mouse 1", "Mouse1", 324},
    {KeyCode::Mouse2, "mouse 2", "Mouse2", 325}, {KeyCode::Mouse3, "mouse 3", "Mouse3", 326},
    {KeyCode::Mouse4, "mouse 4", "Mouse4", 327}, {KeyCode::Mouse5, "mouse 5", "Mouse5", 328},
    {KeyCode::Mouse6, "mouse 6", "Mouse6", 329},
};
}  // namespace

const char* keyName(KeyCode k) {
    for (auto& e : kKeys)
        if (e.code == k) return e.name;
    // KeyCode::None has no row and ends here.
    return "";
}

// The match is exact, including case: "left shift" and "LeftShift" are found, "Left Shift" is not.
KeyCode keyCodeFromName(std::string_view n) {
    for (auto& e : kKeys)
        if (n == e.name || n == e.codeName) return e.code;
    return KeyCode::None;
}

KeyCode keyCodeFromNumber(int number) {
    // 0 is also the default of KeyEntry::number, so without this test a row with no number would
    // match it.
    if (number == 0) return KeyCode::None;
    for (auto& e : kKeys)
        if (e.number == number) return e.code;
    return KeyCode::None;
}

int keyNumber(KeyCode k) {
    for (auto& e : kKeys)
        if (e.code == k) return e.number;
    return 0;
}

int mouseButtonOf(KeyCode k) {
    // Relies on Mouse0 to Mouse6 standing next to each other in the enum: Mouse2 gives 2, while
    // Space, which comes earlier, gives a negative value and so -1.
    int i = static_cast<int>(k) - static_cast<int>(KeyCode::Mouse0);
    return i >= 0 && i <= 6 ? i : -1;
}

// Key names are stored in their canonical lower-case form so "LeftShift" and "left shift" agree.
static std::string canonicalKey(std::string_view n) {
    KeyCode k = keyCodeFromName(n);
    if (k != KeyCode::None) return keyName(k);
    std::string s(n);
    // Names outside the table are still usable, in lower case: "F1" is stored and read as "f1".
    // The cast matters because tolower is undefined for negative char values.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

namespace {
void noteRead(Input::NameSet& set, std::string_view name) {
    // Looking up first avoids building a std::string on every read of a name already noted.
    if (set.find(name) == set.end()) set.emplace(name);
}
}  // namespace

float Input::getAxis(std::string_view name) const {
    noteRead(axesRead_, name);
    auto it = axes_.find(name);
    const float held = it == axes_.end() ? 0.0f : it->second;
    // Mouse axes add this frame's motion to any value set by setAxis: motion 2 with a held 0.5
    // reads 2.5.
    if (name == "Mouse X") return mouseX_ + held;
    if (name == "Mouse Y") return mouseY_ + held;
    if (name == "Mouse ScrollWheel") return scroll_ + held;
    return held;
}

// The comma operator notes the name first; the result is the set lookup after it.
bool Input::getButton(std::string_view n) const { return noteRead(buttonsRead_, n), buttonsHeld_.count(n) > 0; }
bool Input::getButtonDown(std::string_view n) const { return noteRead(buttonsRead_, n), buttonsDown_.count(n) > 0; }
bool Input::getButtonUp(std::string_view n) const { return noteRead(buttonsRead_, n), buttonsUp_.count(n) > 0; }
// A mouse button read or pressed as a key is the mouse button itself, so the two never disagree.
bool Input::getKey(std::string_view n) const {
    // Noted before the mouse branch, so a mouse button read as a key is also listed in keysRead.
    noteRead(keysRead_, canonicalKey(n));
    int b = mouseButtonOf(keyCodeFromName(n));
    return b >= 0 ? getMouseButton(b) : keysHeld_.count(canonicalKey(n)) > 0;
}
bool Input::getKeyDown(std::string_view n) const {
    noteRead(keysRead_, canonicalKey(n));
    int b = mouseButtonOf(keyCodeFromName(n));
    return b >= 0 ? getMouseButtonDown(b) : keysDown_.count(canonicalKey(n)) > 0;
}
bool Input::getKeyUp(std::string_view n) const {
    noteRead(keysRead_, canonicalKey(n));
    int b = mouseButtonOf(keyCodeFromName(n));
    return b >= 0 ? getMouseButtonUp(b) : keysUp_.count(canonicalKey(n)) > 0;
}
// The shift binds tighter than the &, so this tests bit b: with mouseHeld_ at 5, buttons 0 and 2
// are held and 1 is not. Withholding hides the answer but leaves the bits alone, so the held state
// is still right next frame.
bool Input::getMouseButton(int b) const { return !mouseWithheld_ && b >= 0 && b < 8 && (mouseHeld_ >> b & 1u); }
bool Input::getMouseButtonDown(int b) const { return !mouseWithheld_ && b >= 0 && b < 8 && (mouseDown_ >> b & 1u); }
bool Input::getMouseButtonUp(int b) const { return !mouseWithheld_ && b >= 0 && b < 8 && (mouseUp_ >> b & 1u); }

// Works on a copy: touches_ keeps the withheld fingers, so their movement and release are still
// followed.
void Input::withhold(const std::set<int>& fingers, bool mouse) {
    visible_.clear();
    for (const Touch& t : touches_)
        if (!fingers.count(t.fingerId)) visible_.push_back(t);
    withheld_ = true;
    mouseWithheld_ = mouseWithheld_ || mouse;
}

// The mouse axes are motion, not sticks: a value set on one is motion that goes on every frame, on top
// of that frame's own, until it is set again, and it is not bounded to -1..1.
void Input::setAxis(std::string_view name, float value) {
    const bool mouse = name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
    // A value of 1.5 is stored as 1 for a named stick axis but stays 1.5 for "Mouse X".
    axes_[std::string(name)] = mouse ? value : math::clamp(value, -1.0f, 1.0f);
}

void Input::buttonDown(std::string_view n) {
    // insert reports true only for a name not yet held, so a repeated down makes no second press
    // edge.
    if (buttonsHeld_.insert(std::string(n)).second) buttonsDown_.insert(std::string(n));
}
void Input::buttonUp(std::string_view n) {
    // A release without a matching press erases nothing and raises no edge.
    if (buttonsHeld_.erase(std::string(n))) buttonsUp_.insert(std::string(n));
}
void Input::keyDown(std::string_view n) {
    // Mouse buttons go to the bit masks, never into keysHeld_, which is why getKey looks them up
    // there too.
    if (int b = mouseButtonOf(keyCodeFromName(n)); b >= 0) return mouseButtonDown(b);
    auto k = canonicalKey(n);
    if (keysHeld_.insert(k).second) keysDown_.insert(k);
}
void Input::keyUp(std::string_view n) {
    if (int b = mouseButtonOf(keyCodeFromName(n)); b >= 0) return mouseButtonUp(b);
    auto k = canonicalKey(n);
    if (keysHeld_.erase(k)) keysUp_.insert(k);
}
void Input::mouseButtonDown(int b) {
    if (b < 0 || b >= 8) return;
    // The edge must be decided before the held bit is set, or no press would ever count as new. A
    // press and release within one frame leave both edges set and the button not held.
    if (!(mouseHeld_ >> b & 1u)) mouseDown_ |= 1u << b;
    mouseHeld_ |= 1u << b;
}
void Input::mouseButtonUp(int b) {
    if (b < 0 || b >= 8) return;
    if (mouseHeld_ >> b & 1u) mouseUp_ |= 1u << b;
    mouseHeld_ &= ~(1u << b);
}
void Input::mouseMove(Vec2 p) {
    // Differences add up over the frame: moves from x 100 to 110 and then 125 give 25.
    mouseX_ += p.x - mousePosition_.x;
    mouseY_ += p.y - mousePosition_.y;
    mousePosition_ = p;
}
void Input::mouseMotion(float dx, float dy) {
    // Leaves mousePosition_ where it was, unlike mouseMove.
    mouseX_ += dx;
    mouseY_ += dy;
}
void Input::scroll(float a) { scroll_ += a; }

void Input::touchDown(int id, Vec2 p) {
    for (auto& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            // A second "down" for a finger that is already down is a move.
            touchMove(id, p);
            return;
        }
    // Reached when no live touch has this id. A finger lifted and put down again within a frame
    // gets a new entry beside its ended one, so an id can appear twice until the next beginFrame.
    Touch t;
    t.fingerId = id;
    t.position = p;
    t.phase = TouchPhase::Began;
    touches_.push_back(t);
}

void Input::touchMove(int id, Vec2 p) {
    for (auto& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            // Several moves in a frame accumulate: 10 to 14 to 20 gives a delta of 10.
            t.deltaPosition += p - t.position;
            t.position = p;
            // Began is kept, so a finger that lands and moves in one frame is still seen as new.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void Input::touchUp(int id, Vec2 p, bool canceled) {
    for (auto& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            t.deltaPosition += p - t.position;
            t.position = p;
            // The entry stays in the list with its final phase so the game can see the release;
            // beginFrame removes it next time.
            t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            return;
        }
}

void Input::touchUp(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) return touchUp(id, t.position);
}

void Input::resetInputAxes() {
    // The held sets are left alone, so another down for a key still held does not count as a new
    // press after the reset.
    for (auto& a : axes_) a.second = 0.0f;
    mouseX_ = mouseY_ = scroll_ = 0;
    buttonsDown_.clear();
    buttonsUp_.clear();
    keysDown_.clear();
    keysUp_.clear();
    mouseDown_ = mouseUp_ = 0;
}

// Ageing has to finish before the source feeds, or the new frame's edges, motion and events would
// be wiped. Held keys, held buttons and named axes carry over.
void Input::beginFrame(std::uint64_t frame, double time) {
    buttonsDown_.clear();
    buttonsUp_.clear();
    keysDown_.clear();
    keysUp_.clear();
    mouseDown_ = mouseUp_ = 0;
    mouseX_ = mouseY_ = scroll_ = 0;
    events_.clear();
    withheld_ = mouseWithheld_ = false;
    // A touch that ended last frame is gone; the others rest unless they move this frame.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                   touches_.end());
    for (auto& t : touches_) {
        // Begun and moved touches become stationary with a zero delta, so the moves fed below are
        // summed from this frame's start.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    // With no source installed the frame just has no new input.
    if (source_) source_->feed(*this, frame, time);
    // Escape always gives a locked cursor back, whatever the game does with the key: a player
    // whose pointer was taken can get it back (the pause prompt says so).
    if (cursorLocked_ && keysDown_.count(canonicalKey("escape"))) cursorLocked_ = false;
}

}  // namespace rm
