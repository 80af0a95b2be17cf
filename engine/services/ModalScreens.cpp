/*
 * Puts a shown ad or the top alert dialog in front of the game, takes the pointer while one is up
 * and builds the items to draw. beginFrame claims touches and the mouse button, hands at most one
 * press a frame to pressAt, then withholds what it claimed from the input. endFrame rebuilds the
 * draw list from the state the frame ended with. Pressing and drawing take their rectangles from
 * the same layout functions and the same screen size, so a button is hit where it is drawn.
 */
#include "engine/services/ModalScreens.h"

#include "engine/content/SceneDump.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Pointer.h"
#include "engine/input/Input.h"
#include "engine/services/AdWrapper.h"
#include "engine/services/AlertDialogs.h"

#include <algorithm>
#include <cmath>

namespace rm {

namespace {

RM_DUMP_SECTION("modal", [](World& world) {
    const ModalScreens* m = world.findSystem<ModalScreens>();
    return m && !m->drawList().empty() ? toJson(m->drawList()) : Json::Value();
});

constexpr int kTitleFont = 24, kMessageFont = 18, kButtonFont = 20;
constexpr float kPad = 24, kGap = 12, kLineHeight = 26, kButtonHeight = 48;

void screenOf(const World& world, int& w, int& h) {
    const Device* d = world.findSystem<Device>();
    // Without a Device system both pressing and drawing fall back to 1280 by 720, so they still
    // agree.
    w = d ? d->screenWidth() : 1280;
    h = d ? d->screenHeight() : 720;
}

std::size_t glyphs(const std::string& s) {
    // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10: the bytes
    // C3 A9 are one character, and only C3 is counted.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Word wrap by a width in characters: the font's glyphs average a little over half its size, so
// a line of this many characters fits the box without measuring the text.
std::vector<std::string> wrap(const std::string& text, std::size_t perLine) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = std::min(text.find(' ', at), text.size());
        std::string word = text.substr(at, end - at);
        // With perLine 10, "close the door" gives "close the" (9) and "door", as joining them
        // would take 14. A single word longer than perLine is not split and gets a line of its
        // own.
        if (!line.empty() && glyphs(line) + 1 + glyphs(word) > perLine) {
            lines.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is cleared before the next word
            // is added.
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    // Empty text still gives one empty line, so the box keeps room for at least one message line.
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

GuiDrawItem item(GuiItemKind kind, Rect r, Color fill, std::string text = {}, int fontSize = 0, Color textColor = {1, 1, 1, 1},
                 TextAnchor anchor = TextAnchor::MiddleCenter) {
    GuiDrawItem it;
    it.kind = kind;
    it.rect = r;
    it.color = fill;
    it.text = std::move(text);
    it.fontSize = fontSize;
    it.textColor = textColor;
    it.alignment = anchor;
    it.owner = "services";
    return it;
}

}  // namespace

bool ModalScreens::up() const {
    const AdWrapper* ads = AdWrapper::instance(world_);
    const AlertDialogs* dialogs = world_.findSystem<AlertDialogs>();
    return (ads && !ads->shownKind().empty()) || (dialogs && dialogs->top());
}

Rect ModalScreens::adCloseButton(int screenWidth, int) {
    // On a screen 1280 wide the button spans x from 1120 to 1260.
    return {static_cast<float>(screenWidth) - 20 - 140, 20, 140, 56};
}

ModalScreens::DialogLayout ModalScreens::layoutDialog(const std::string& title, const std::string& message, std::size_t buttons,
                                                      int screenWidth, int screenHeight) {
    DialogLayout l;
    float w = std::min(static_cast<float>(screenWidth) - 40, 560.0f);
    float inner = w - 2 * kPad;
    // A character is taken as 0.6 of the font size, 10.8 pixels. The widest box, 560, leaves 512
    // inside, so 47 characters fit a line. The floor of 1 keeps a very narrow screen from
    // producing a zero or negative count.
    l.lines = wrap(message, static_cast<std::size_t>(std::max(1.0f, std::floor(inner / (kMessageFont * 0.6f)))));
    // Top padding, title, gap, message lines, space, buttons, bottom margin: 182 for a one-line
    // message. On 1280 by 720 that box starts at 360, 269.
    float h = kPad + 32 + kGap + kLineHeight * static_cast<float>(l.lines.size()) + 20 + kButtonHeight + 20;
    l.box = {std::round((static_cast<float>(screenWidth) - w) / 2), std::round((static_cast<float>(screenHeight) - h) / 2), w, h};
    float x = l.box.x + kPad, y = l.box.y + kPad;
    l.title = {x, y, inner, 32};
    y += 32 + kGap;
    for (std::size_t i = 0; i < l.lines.size(); ++i, y += kLineHeight) l.lineRects.push_back({x, y, inner, kLineHeight});
    (void)title;
    float n = static_cast<float>(std::max<std::size_t>(buttons, 1));
    // Two buttons in 512 pixels get (512 - 12) / 2 = 250 each, three get 162 after rounding down.
    // n is at least 1, so a count of zero does not divide by zero.
    float bw = std::floor((inner - kGap * (n - 1)) / n);
    float by = l.box.y + h - 20 - kButtonHeight;
    for (std::size_t i = 0; i < buttons; ++i) l.buttons.push_back({x + static_cast<float>(i) * (bw + kGap), by, bw, kButtonHeight});
    return l;
}

void ModalScreens::pressAt(Vec2 p, int width, int height) {
    if (AdWrapper* ads = AdWrapper::instance(world_); ads && !ads->shownKind().empty()) {
        if (hitsRect(adCloseButton(width, height), p)) ads->closeShown();  // refused while the countdown runs
        // An ad swallows the press even when it misses the close button, so a dialog behind it
        // cannot be answered through it.
        return;
    }
    AlertDialogs* dialogs = world_.findSystem<AlertDialogs>();
    const AlertDialogs::Dialog* top = dialogs ? dialogs->top() : nullptr;
    if (!top) return;
    DialogLayout l = layoutDialog(top->title, top->message, top->buttons.size(), width, height);
    for (std::size_t i = 0; i < l.buttons.size(); ++i)
        if (hitsRect(l.buttons[i], p)) {
            std::string caption = top->buttons[i];  // the press closes the dialog that holds it
            dialogs->press(caption);
            // top points into the dialog stack, which the press has just changed, so the loop must
            // not go on to use it.
            return;
        }
}

void ModalScreens::beginFrame() {
    Input& in = world_.input();
    // Read once, before a press can close the screen, so the tap that closes it is still claimed
    // and withheld in this frame.
    const bool modal = up();
    // A finger the screens hold is theirs until it lifts; a new press with its id is a new finger.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        auto t = std::find_if(in.touches().begin(), in.touches().end(), [&](const Touch& touch) { return touch.fingerId == *it; });
        // A finger is let go when it is no longer reported, or when its id begins a new touch with
        // no screen up. While the touch is still reported, its ending included, it stays held, so
        // the game does not see the release either.
        bool gone = t == in.touches().end() || (t->phase == TouchPhase::Began && !modal);
        it = gone ? fingers_.erase(it) : std::next(it);
    }
    // The frame of the release still counts as held, which hides the button-up from the game too.
    if (mouse_ && !in.getMouseButton(0) && !in.getMouseButtonUp(0)) mouse_ = false;
    if (modal) {
        int w = 0, h = 0;
        screenOf(world_, w, h);
        const Touch* began = nullptr;
        for (const Touch& t : in.touches()) {
            // Claims fingers that were already down when the screen came up as well, but only the
            // first touch that begins in this frame presses anything.
            fingers_.insert(t.fingerId);
            if (!began && t.phase == TouchPhase::Began) began = &t;
        }
        // The mouse counts only when there is no touch at all, so a touch that also shows up as a
        // mouse press does not press twice.
        bool click = !began && in.touchCount() == 0 && in.getMouseButtonDown(0);
        if (in.getMouseButton(0) || in.getMouseButtonDown(0)) mouse_ = true;
        if (began || click) {
            Vec2 at = began ? began->position : in.mousePosition();
            // Pointer positions have y growing upward, GUI rectangles downward: on a screen 720
            // high, y 700 becomes 20.
            pressAt({at.x, static_cast<float>(h) - at.y}, w, h);
        }
    }
    // Outside the modal branch, because a finger or button claimed earlier must stay hidden after
    // the screen has closed.
    if (!fingers_.empty() || mouse_) in.withhold(fingers_, mouse_);
}

void ModalScreens::endFrame() {
    items_.clear();
    int w = 0, h = 0;
    screenOf(world_, w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (const AlertDialogs* dialogs = world_.findSystem<AlertDialogs>(); dialogs && dialogs->top()) {
        const AlertDialogs::Dialog& d = *dialogs->top();
        DialogLayout l = layoutDialog(d.title, d.message, d.buttons.size(), w, h);
        items_.push_back(item(GuiItemKind::Box, {0, 0, fw, fh}, {0, 0, 0, 0.55f}));
        items_.push_back(item(GuiItemKind::Box, l.box, {0.94f, 0.94f, 0.94f, 1}));
        items_.push_back(item(GuiItemKind::Label, l.title, {1, 1, 1, 1}, d.title, kTitleFont, {0.08f, 0.08f, 0.08f, 1}));
        for (std::size_t i = 0; i < l.lines.size(); ++i)
            items_.push_back(item(GuiItemKind::Label, l.lineRects[i], {1, 1, 1, 1}, l.lines[i], kMessageFont, {0.25f, 0.25f, 0.25f, 1}));
        for (std::size_t i = 0; i < l.buttons.size(); ++i)
            items_.push_back(item(GuiItemKind::Button, l.buttons[i], {0.16f, 0.42f, 0.85f, 1}, d.buttons[i], kButtonFont));
    }
    // Added after the dialog so that it is drawn over it; its backdrop is opaque, while the
    // dialog's lets the game show through.
    if (const AdWrapper* ads = AdWrapper::instance(world_); ads && !ads->shownKind().empty()) {
        const bool video = ads->shownKind() == "rewarded";
        const std::string& unit = video ? ads->units().rewarded : ads->units().interstitial;
        items_.push_back(item(GuiItemKind::Box, {0, 0, fw, fh}, {0.07f, 0.09f, 0.15f, 1}));
        items_.push_back(item(GuiItemKind::Label, {0, fh / 2 - 60, fw, 60}, {1, 1, 1, 1}, video ? "Rewarded video" : "Interstitial ad", 40));
        items_.push_back(item(GuiItemKind::Label, {0, fh / 2, fw, 30}, {1, 1, 1, 1}, "Ad unit " + unit, 16, {0.6f, 0.65f, 0.75f, 1}));
        Rect close = adCloseButton(w, h);
        if (double left = ads->countdown(); left > 0) {
            // Rounded up, so 2.1 seconds shows 3 and the text does not reach 0 while the countdown
            // still runs.
            std::string n = std::to_string(static_cast<int>(std::ceil(left)));
            items_.push_back(item(GuiItemKind::Label, close, {1, 1, 1, 1}, (video ? "Reward in " : "Close in ") + n, 22, {0.95f, 0.8f, 0.3f, 1}));
        } else {
            items_.push_back(item(GuiItemKind::Button, close, {0.9f, 0.9f, 0.9f, 1}, "Close", 22, {0.05f, 0.05f, 0.05f, 1}));
        }
    }
}

}  // namespace rm
