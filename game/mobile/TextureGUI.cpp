/*
 * Shifts a picture's offset by its size so that the chosen anchor point lands there. Every call
 * starts from the current offset, so a second call without resetting it shifts the picture again.
 */
#include "game/mobile/TextureGUI.h"

#include "engine/gui/Texture.h"

void TextureGUI::setAnchor() {
    originalOffset = offset;
    if (!texture) return;
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    switch (anchorPoint) {
        case Point::TopLeft: break;
        case Point::TopRight: offset.x = originalOffset.x - w; break;
        case Point::BottomLeft: offset.y = originalOffset.y - h; break;
        case Point::BottomRight: offset = originalOffset - rm::Vec2(w, h); break;
        case Point::Center:
            offset = originalOffset - rm::Vec2(static_cast<float>(texture->width / 2), static_cast<float>(texture->height / 2));
            break;
    }
}
