#pragma once
// What one GUI pass drew, in call order: the record that tests read and that the state dump
// carries. Rectangles are screen pixels with the origin at the top left, already moved by any
// layout area they were drawn in.
#include "engine/core/Math.h"
#include "engine/gui/GUIStyle.h"

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

namespace rm {

class Texture;

enum class GuiItemKind { Label, Box, Button, Slider, Texture };
const char* toString(GuiItemKind k);

struct GuiDrawItem {
    GuiItemKind kind = GuiItemKind::Label;
    Rect rect;
    std::string text;
    const Texture* texture = nullptr;  // drawTexture, or a picture button
    Color color{1, 1, 1, 1};           // the GUI colour in force (alpha included)
    // The style it was drawn in, as it was at the call.
    std::string skin;
    std::string style;
    int fontSize = 0;
    Color textColor{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Controls.
    bool pressed = false;  // a button held down by the pointer, or a slider being dragged
    bool clicked = false;  // a button that returned true in this pass
    float value = 0, minValue = 0, maxValue = 0;  // sliders
    std::string owner;     // "Object/Path:Class" of the GUI entry that drew it
};

// The items of one pass. Clearing keeps the items' storage (their strings included), so a GUI
// that draws the same things every frame fills it again without touching the heap.
class GuiDrawList {
public:
    using iterator = std::vector<GuiDrawItem>::iterator;
    using const_iterator = std::vector<GuiDrawItem>::const_iterator;

    GuiDrawList() = default;
    GuiDrawList(const GuiDrawList& o) : items_(o.begin(), o.end()), size_(o.size_) {}
    GuiDrawList& operator=(const GuiDrawList& o) {
        if (this != &o) {
            clear();
            for (const auto& it : o) append() = it;
        }
        return *this;
    }
    GuiDrawList(GuiDrawList&& o) noexcept : items_(std::move(o.items_)), size_(std::exchange(o.size_, 0)) { o.items_.clear(); }
    GuiDrawList& operator=(GuiDrawList&& o) noexcept {
        items_ = std::move(o.items_);
        size_ = std::exchange(o.size_, 0);
        o.items_.clear();
        return *this;
    }
    void swap(GuiDrawList& o) noexcept {
        items_.swap(o.items_);
        std::swap(size_, o.size_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.begin() + static_cast<std::ptrdiff_t>(size_); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.begin() + static_cast<std::ptrdiff_t>(size_); }
    const GuiDrawItem& operator[](std::size_t i) const { return items_[i]; }
    GuiDrawItem& operator[](std::size_t i) { return items_[i]; }
    const GuiDrawItem& front() const { return items_.front(); }
    const GuiDrawItem& back() const { return items_[size_ - 1]; }
    GuiDrawItem& back() { return items_[size_ - 1]; }

    void clear() { size_ = 0; }
    // A new last item, every field at its default but with the storage of the item that was there.
    GuiDrawItem& append();
    void push_back(GuiDrawItem item) { append() = std::move(item); }

private:
    std::vector<GuiDrawItem> items_;  // the first size_ are this pass's
    std::size_t size_ = 0;
};

// [{"kind": "label", "rect": [x, y, w, h], "text": ..., "color": [r, g, b, a], "style": ..., ...}, ...]
Json::Value toJson(const GuiDrawList& list);

}  // namespace rm
