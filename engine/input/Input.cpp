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
    return "?";
}

namespace {
struct KeyEntry {
    KeyCode code;
    const char* name;
    const char* codeName;
};
const KeyEntry kKeys[] = {
    {KeyCode::A, "a", "A"}, {KeyCode::B, "b", "B"}, {KeyCode::C, "c", "C"}, {KeyCode::D, "d", "D"},
    {KeyCode::E, "e", "E"}, {KeyCode::F, "f", "F"}, {KeyCode::G, "g", "G"}, {KeyCode::H, "h", "H"},
    {KeyCode::I, "i", "I"}, {KeyCode::J, "j", "J"}, {KeyCode::K, "k", "K"}, {KeyCode::L, "l", "L"},
    {KeyCode::M, "m", "M"}, {KeyCode::N, "n", "N"}, {KeyCode::O, "o", "O"}, {KeyCode::P, "p", "P"},
    {KeyCode::Q, "q", "Q"}, {KeyCode::R, "r", "R"}, {KeyCode::S, "s", "S"}, {KeyCode::T, "t", "T"},
    {KeyCode::U, "u", "U"}, {KeyCode::V, "v", "V"}, {KeyCode::W, "w", "W"}, {KeyCode::X, "x", "X"},
    {KeyCode::Y, "y", "Y"}, {KeyCode::Z, "z", "Z"},
    {KeyCode::Alpha0, "0", "Alpha0"}, {KeyCode::Alpha1, "1", "Alpha1"}, {KeyCode::Alpha2, "2", "Alpha2"},
    {KeyCode::Alpha3, "3", "Alpha3"}, {KeyCode::Alpha4, "4", "Alpha4"}, {KeyCode::Alpha5, "5", "Alpha5"},
    {KeyCode::Alpha6, "6", "Alpha6"}, {KeyCode::Alpha7, "7", "Alpha7"}, {KeyCode::Alpha8, "8", "Alpha8"},
    {KeyCode::Alpha9, "9", "Alpha9"},
    {KeyCode::Space, "space", "Space"}, {KeyCode::Return, "return", "Return"},
    {KeyCode::Escape, "escape", "Escape"}, {KeyCode::Tab, "tab", "Tab"},
    {KeyCode::Backspace, "backspace", "Backspace"}, {KeyCode::LeftShift, "left shift", "LeftShift"},
    {KeyCode::RightShift, "right shift", "RightShift"}, {KeyCode::LeftControl, "left ctrl", "LeftControl"},
    {KeyCode::RightControl, "right ctrl", "RightControl"}, {KeyCode::LeftAlt, "left alt", "LeftAlt"},
    {KeyCode::RightAlt, "right alt", "RightAlt"}, {KeyCode::UpArrow, "up", "UpArrow"},
    {KeyCode::DownArrow, "down", "DownArrow"}, {KeyCode::LeftArrow, "left", "LeftArrow"},
    {KeyCode::RightArrow, "right", "RightArrow"},
};
}  // namespace

const char* keyName(KeyCode k) {
    for (auto& e : kKeys)
        if (e.code == k) return e.name;
    return "";
}

KeyCode keyCodeFromName(std::string_view n) {
    for (auto& e : kKeys)
        if (n == e.name || n == e.codeName) return e.code;
    return KeyCode::None;
}

// Key names are stored in their canonical lower-case form so "LeftShift" and "left shift" agree.
static std::string canonicalKey(std::string_view n) {
    KeyCode k = keyCodeFromName(n);
    if (k != KeyCode::None) return keyName(k);
    std::string s(n);
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

float Input::getAxis(std::string_view name) const {
    if (name == "Mouse X") return mouseX_;
    if (name == "Mouse Y") return mouseY_;
    if (name == "Mouse ScrollWheel") return scroll_;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::getButton(std::string_view n) const { return buttonsHeld_.count(n) > 0; }
bool Input::getButtonDown(std::string_view n) const { return buttonsDown_.count(n) > 0; }
bool Input::getButtonUp(std::string_view n) const { return buttonsUp_.count(n) > 0; }
bool Input::getKey(std::string_view n) const { return keysHeld_.count(canonicalKey(n)) > 0; }
bool Input::getKeyDown(std::string_view n) const { return keysDown_.count(canonicalKey(n)) > 0; }
bool Input::getKeyUp(std::string_view n) const { return keysUp_.count(canonicalKey(n)) > 0; }
bool Input::getMouseButton(int b) const { return b >= 0 && b < 8 && (mouseHeld_ >> b & 1u); }
bool Input::getMouseButtonDown(int b) const { return b >= 0 && b < 8 && (mouseDown_ >> b & 1u); }
bool Input::getMouseButtonUp(int b) const { return b >= 0 && b < 8 && (mouseUp_ >> b & 1u); }

void Input::setAxis(std::string_view name, float value) { axes_[std::string(name)] = math::clamp(value, -1.0f, 1.0f); }

void Input::buttonDown(std::string_view n) {
    if (buttonsHeld_.insert(std::string(n)).second) buttonsDown_.insert(std::string(n));
}
void Input::buttonUp(std::string_view n) {
    if (buttonsHeld_.erase(std::string(n))) buttonsUp_.insert(std::string(n));
}
void Input::keyDown(std::string_view n) {
    auto k = canonicalKey(n);
    if (keysHeld_.insert(k).second) keysDown_.insert(k);
}
void Input::keyUp(std::string_view n) {
    auto k = canonicalKey(n);
    if (keysHeld_.erase(k)) keysUp_.insert(k);
}
void Input::mouseButtonDown(int b) {
    if (b < 0 || b >= 8) return;
    if (!(mouseHeld_ >> b & 1u)) mouseDown_ |= 1u << b;
    mouseHeld_ |= 1u << b;
}
void Input::mouseButtonUp(int b) {
    if (b < 0 || b >= 8) return;
    if (mouseHeld_ >> b & 1u) mouseUp_ |= 1u << b;
    mouseHeld_ &= ~(1u << b);
}
void Input::mouseMove(Vec2 p) {
    mouseX_ += p.x - mousePosition_.x;
    mouseY_ += p.y - mousePosition_.y;
    mousePosition_ = p;
}
void Input::mouseMotion(float dx, float dy) {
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
    Touch t;
    t.fingerId = id;
    t.position = p;
    t.phase = TouchPhase::Began;
    touches_.push_back(t);
}

void Input::touchMove(int id, Vec2 p) {
    for (auto& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            t.deltaPosition += p - t.position;
            t.position = p;
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void Input::touchUp(int id, Vec2 p, bool canceled) {
    for (auto& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            t.deltaPosition += p - t.position;
            t.position = p;
            t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            return;
        }
}

void Input::touchUp(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) return touchUp(id, t.position);
}

void Input::resetInputAxes() {
    for (auto& a : axes_) a.second = 0.0f;
    mouseX_ = mouseY_ = scroll_ = 0;
    buttonsDown_.clear();
    buttonsUp_.clear();
    keysDown_.clear();
    keysUp_.clear();
    mouseDown_ = mouseUp_ = 0;
}

void Input::beginFrame(std::uint64_t frame, double time) {
    buttonsDown_.clear();
    buttonsUp_.clear();
    keysDown_.clear();
    keysUp_.clear();
    mouseDown_ = mouseUp_ = 0;
    mouseX_ = mouseY_ = scroll_ = 0;
    events_.clear();
    // A touch that ended last frame is gone; the others rest unless they move this frame.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    if (source_) source_->feed(*this, frame, time);
}

}  // namespace rm
