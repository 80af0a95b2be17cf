/*
 * Turns immediate-mode GUI calls into a list of draw items and tells the caller, in the same call,
 * whether a button was clicked or where a slider stands. Each call places its rectangle by the
 * open groups, appends an item to the current list and, for a control, tests it against the
 * pointer state updated in beginFrame. Ending the pass swaps that list into last_. A control
 * exists only as a call, so hot_ remembers the pressed one by kind, rectangle, text and texture.
 */
#include "engine/gui/Gui.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gui/Texture.h"

#include <algorithm>

namespace rm {

void Gui::setScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

void Gui::beginFrame() { pointer_.update(world_.input()); }

void Gui::beginGUI() {
    current_.clear();
    inPass_ = true;
    owner_.clear();
    groups_.clear();
    screenCursor_ = 0;
    skin_ = &GUISkin::builtIn();
    color_ = {1, 1, 1, 1};
}

void Gui::ensurePass() {
    // The system may be created by the first GUI call of a pass, after beginGUI went by.
    if (!inPass_) beginGUI();
}

void Gui::closeOpenGroups(const char* where) {
    if (groups_.empty()) return;
    log().warning("GUI: " + std::to_string(groups_.size()) + " layout group(s) left open" +
                  (owner_.empty() ? std::string() : " by " + owner_) + " at " + where);
    groups_.clear();
}

void Gui::beforeGUIEntry(Component& entry) {
    ensurePass();
    // This must come before owner_ is rewritten, so that the warning names the entry that left the
    // groups open.
    closeOpenGroups("the end of its GUI entry");
    // Built in place: the same entries run every frame, so the buffer soon holds the longest.
    owner_.clear();
    entry.object().appendPath(owner_);
    owner_ += ':';
    owner_ += entry.classInfo().name;
    screenCursor_ = 0;
    skin_ = &GUISkin::builtIn();
    color_ = {1, 1, 1, 1};
}

void Gui::endGUI() {
    if (!inPass_) return;
    closeOpenGroups("the end of its GUI entry");
    // The pressed control is forgotten only after the whole pass, because clickedBy still needs it
    // during the frame of the release.
    if (pointer_.releasedNow()) hot_.reset();
    last_.swap(current_);  // both lists keep their items' storage for the passes to come
    current_.clear();
    inPass_ = false;
    owner_.clear();
}

bool Gui::controlAt(Vec2 screenPoint) const {
    Vec2 p = toGui(screenPoint);
    // The last finished pass is searched, since the current list is empty or partial until its
    // pass has ended.
    for (const auto& it : last_)
        if ((it.kind == GuiItemKind::Button || it.kind == GuiItemKind::Slider) && hitsRect(it.rect, p)) return true;
    return false;
}

Rect Gui::place(Rect r) const {
    // Only the innermost area counts: beginArea has already placed it within the outer ones, so
    // adding those again would shift it twice. An area at (5, 5) inside one at (10, 10) is stored
    // at (15, 15).
    for (auto g = groups_.rbegin(); g != groups_.rend(); ++g)
        if (g->area) return {r.x + g->rect.x, r.y + g->rect.y, r.width, r.height};
    return r;
}

GuiDrawItem& Gui::add(GuiItemKind kind, Rect placed, std::string_view text, const GUIStyle* style, const GUIStyle& fallback) {
    const GUIStyle& s = style ? *style : fallback;
    GuiDrawItem& it = current_.append();
    it.kind = kind;
    it.rect = placed;
    it.text = text;
    it.color = color_;
    it.skin = skin_->name;
    it.style = s.name;
    it.fontSize = s.fontSize;
    it.textColor = s.textColor;
    it.alignment = s.alignment;
    it.owner = owner_;
    return it;
}

bool Gui::track(GuiDrawItem& item) {
    // The first control called under the press gets it, and later overlapping ones find hot_ set.
    // Taking the pointer stands last so that it is claimed only after a hit.
    if (pointer_.pressedNow() && !hot_ && hitsRect(item.rect, toGui(pointer_.pressPosition())) && pointer_.take(PointerOwner::Gui)) {
        hot_ = ControlKey{item.kind, item.rect, item.text, item.texture};
        hotPress_ = pointer_.pressId();
    }
    // The press id keeps a remembered control from answering to a later press. The other
    // comparisons are exact, so a control that moves or changes its text while held loses the
    // press.
    bool mine = pointer_.pressActive() && hot_ && hotPress_ == pointer_.pressId() && hot_->kind == item.kind &&
                hot_->rect == item.rect && hot_->text == item.text && hot_->texture == item.texture;
    item.pressed = mine && pointer_.held();
    return mine;
}

bool Gui::clickedBy(GuiDrawItem& item) {
    // Tracking comes first in the chain because it must run on every call to start a press and set
    // the pressed flag. A release outside the rectangle is no click.
    item.clicked = track(item) && pointer_.releasedNow() && !pointer_.canceled() && hitsRect(item.rect, toGui(pointer_.position()));
    return item.clicked;
}

void Gui::label(Rect r, std::string_view text, const GUIStyle* style) {
    ensurePass();
    add(GuiItemKind::Label, place(r), text, style, skin_->label);
}

void Gui::box(Rect r, std::string_view text, const GUIStyle* style) {
    ensurePass();
    add(GuiItemKind::Box, place(r), text, style, skin_->box);
}

bool Gui::button(Rect r, std::string_view text, const GUIStyle* style) {
    ensurePass();
    return clickedBy(add(GuiItemKind::Button, place(r), text, style, skin_->button));
}

bool Gui::button(Rect r, const Texture* image, const GUIStyle* style) {
    ensurePass();
    auto& it = add(GuiItemKind::Button, place(r), {}, style, skin_->button);
    // The texture is part of the control's identity, so it has to be set before tracking compares
    // it.
    it.texture = image;
    return clickedBy(it);
}

float Gui::horizontalSlider(Rect r, float value, float left, float right, const GUIStyle* slider, const GUIStyle*) {
    ensurePass();
    return sliderAt(place(r), value, left, right, slider);
}

float Gui::sliderAt(Rect placed, float value, float left, float right, const GUIStyle* slider) {
    auto& it = add(GuiItemKind::Slider, placed, {}, slider, skin_->horizontalSlider);
    float lo = std::min(left, right), hi = std::max(left, right);
    if (track(it) && it.rect.width > 0) {
        // The clamp lets a drag go on past the ends of the slider. With x 100, width 200 and the
        // pointer at 150, t is 0.25: a range of 0 to 10 gives 2.5, and 10 to 0 gives 7.5.
        float t = std::clamp((toGui(pointer_.position()).x - it.rect.x) / it.rect.width, 0.0f, 1.0f);
        value = left + (right - left) * t;
    }
    // Applies without a press too, so a value passed in out of range comes back clamped. It uses
    // the sorted bounds because std::clamp needs the lower one first.
    value = std::clamp(value, lo, hi);
    it.value = value;
    it.minValue = left;
    it.maxValue = right;
    return value;
}

void Gui::drawTexture(Rect r, const Texture* texture) {
    ensurePass();
    if (!texture) return;
    GuiDrawItem& it = current_.append();
    it.kind = GuiItemKind::Texture;
    it.rect = place(r);
    it.texture = texture;
    it.color = color_;
    it.owner = owner_;
}

void Gui::beginArea(Rect r) {
    ensurePass();
    Rect placed = place(r);
    // Layout calls inside start at the area's top. Unlike a vertical group, an area adds nothing
    // to the enclosing cursor when it ends.
    groups_.push_back({placed, 0, true});
}

void Gui::endArea() {
    ensurePass();
    if (groups_.empty() || !groups_.back().area) {
        log().error("GUI: endArea without a matching beginArea" + (owner_.empty() ? std::string() : " in " + owner_));
        return;
    }
    groups_.pop_back();
}

void Gui::beginVertical() {
    ensurePass();
    // The group starts at the enclosing group's cursor, as wide as it; its height is what its
    // elements use, added to the enclosing group at endVertical.
    Rect outer = groups_.empty() ? Rect{0, 0, float(screenWidth_), float(screenHeight_)} : groups_.back().rect;
    float used = groups_.empty() ? screenCursor_ : groups_.back().cursor;
    groups_.push_back({{outer.x, outer.y + used, outer.width, 0}, 0, false});
}

void Gui::endVertical() {
    ensurePass();
    if (groups_.empty() || groups_.back().area) {
        log().error("GUI: endVertical without a matching beginVertical" + (owner_.empty() ? std::string() : " in " + owner_));
        return;
    }
    // Read before the pop removes the group. Two elements 30 high in a group opened at cursor 20
    // move the enclosing cursor to 80.
    float used = groups_.back().cursor;
    groups_.pop_back();
    if (groups_.empty()) screenCursor_ += used;
    else groups_.back().cursor += used;
}

Rect Gui::nextLayoutRect(const GUIStyle& style, GuiLayoutOptions o) {
    // Without an area, layout calls stack on the whole screen.
    Rect box = groups_.empty() ? Rect{0, 0, float(screenWidth_), float(screenHeight_)} : groups_.back().rect;
    float used = groups_.empty() ? screenCursor_ : groups_.back().cursor;
    // The call's option wins over the style's fixed size, and the default comes last; a width
    // given by neither fills the enclosing rectangle.
    float h = o.height > 0 ? o.height : style.fixedHeight > 0 ? style.fixedHeight : kDefaultLayoutHeight;
    float w = o.width > 0 ? o.width : style.fixedWidth > 0 ? style.fixedWidth : box.width;
    Rect r{box.x, box.y + used, w, h};
    if (groups_.empty()) screenCursor_ += h;
    else groups_.back().cursor += h;
    return r;
}

void Gui::space(float pixels) {
    ensurePass();
    if (groups_.empty()) screenCursor_ += pixels;
    else groups_.back().cursor += pixels;
}

void Gui::layoutLabel(std::string_view text, const GUIStyle* style, GuiLayoutOptions options) {
    ensurePass();
    const GUIStyle& s = style ? *style : skin_->label;
    // The layout rectangle derives from a group that is already placed, so it must not go through
    // place, which would add the area's offset again.
    add(GuiItemKind::Label, nextLayoutRect(s, options), text, style, skin_->label);
}

bool Gui::layoutButton(std::string_view text, const GUIStyle* style, GuiLayoutOptions options) {
    ensurePass();
    const GUIStyle& s = style ? *style : skin_->button;
    return clickedBy(add(GuiItemKind::Button, nextLayoutRect(s, options), text, style, skin_->button));
}

float Gui::layoutHorizontalSlider(float value, float left, float right, GuiLayoutOptions options) {
    ensurePass();
    return sliderAt(nextLayoutRect(skin_->horizontalSlider, options), value, left, right, nullptr);
}

}  // namespace rm
