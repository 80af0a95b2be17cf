/*
 * Hands out reusable draw-item slots and turns a list into JSON. append() adds storage only when
 * the stored items are all in use, and toJson() visits just the items in use, writing keys that
 * depend on each item's kind.
 */
#include "engine/gui/GuiDrawList.h"

#include "engine/gui/Texture.h"

namespace rm {

const char* toString(GuiItemKind k) {
    switch (k) {
        case GuiItemKind::Label: return "label";
        case GuiItemKind::Box: return "box";
        case GuiItemKind::Button: return "button";
        case GuiItemKind::Slider: return "slider";
        case GuiItemKind::Texture: return "texture";
    }
    return "?";
}

GuiDrawItem& GuiDrawList::append() {
    // After clear() on a list that stored 5 items, size_ is 0, so the next five calls reuse slots
    // 0 to 4 and the sixth grows the vector. Growth can move the items, so don't hold a returned
    // reference across another append().
    if (size_ == items_.size()) return items_.emplace_back(), items_[size_++];
    GuiDrawItem& it = items_[size_++];
    GuiDrawItem fresh;
    // Resets the other fields to their defaults while passing the string buffers through. A string
    // field added to GuiDrawItem belongs in this list too if its storage is to be kept.
    for (auto text : {&GuiDrawItem::text, &GuiDrawItem::skin, &GuiDrawItem::style, &GuiDrawItem::owner}) {
        fresh.*text = std::move(it.*text);  // the buffer stays, the characters go
        (fresh.*text).clear();
    }
    it = std::move(fresh);
    return it;
}

namespace {
Json::Value array(std::initializer_list<float> xs) {
    Json::Value a(Json::arrayValue);
    for (float x : xs) a.append(x);
    return a;
}
}  // namespace

Json::Value toJson(const GuiDrawList& list) {
    Json::Value out(Json::arrayValue);
    for (const auto& it : list) {
        Json::Value j(Json::objectValue);
        j["kind"] = toString(it.kind);
        j["rect"] = array({it.rect.x, it.rect.y, it.rect.width, it.rect.height});
        j["color"] = array({it.color.r, it.color.g, it.color.b, it.color.a});
        // A Texture item without a picture gets an explicit null, while other kinds leave the key
        // out.
        if (it.kind == GuiItemKind::Texture || it.texture) j["texture"] = it.texture ? Json::Value(it.texture->name) : Json::Value();
        if (it.kind != GuiItemKind::Texture) {
            if (it.kind != GuiItemKind::Slider) j["text"] = it.text;
            j["skin"] = it.skin;
            j["style"] = it.style;
            j["fontSize"] = it.fontSize;
            j["textColor"] = array({it.textColor.r, it.textColor.g, it.textColor.b, it.textColor.a});
            j["alignment"] = rmEnumName(it.alignment);
        }
        if (it.kind == GuiItemKind::Button || it.kind == GuiItemKind::Slider) j["pressed"] = it.pressed;
        if (it.kind == GuiItemKind::Button) j["clicked"] = it.clicked;
        if (it.kind == GuiItemKind::Slider) {
            j["value"] = it.value;
            j["min"] = it.minValue;
            j["max"] = it.maxValue;
        }
        j["owner"] = it.owner;
        out.append(std::move(j));
    }
    return out;
}

}  // namespace rm
