/*
 * Works out screen rectangles from the current screen size and draws them at once, keeping nothing
 * between calls, so a caller sets its skin first and repeats the calls in its own GUI pass.
 */
#include "game/weapons/WeaponHud.h"

#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"

#include <string>

using namespace rm;

void WeaponHud::ammoLine(Gui& gui, std::string_view label, int bulletsLeft, std::string_view separator, int spare) {
    const float w = static_cast<float>(gui.screenWidth()), h = static_cast<float>(gui.screenHeight());
    gui.label({w - 200, h - 35, 200, 80}, label);
    gui.label({w - 110, h - 35, 200, 80}, std::to_string(bulletsLeft), gui.customStyle(0));
    gui.label({w - 80, h - 35, 200, 80}, std::string(separator) + std::to_string(spare));
}

void WeaponHud::spreadCrosshair(Gui& gui, const Texture* horizontal, const Texture* vertical, float s) {
    if (!horizontal) return;
    const int W = gui.screenWidth(), H = gui.screenHeight();
    const int tw = horizontal->width, th = horizontal->height;
    const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
    const float left = static_cast<float>((W - tw) / 2);
    const float top = static_cast<float>((H - th) / 2);
    // On an 800 x 600 screen with 32 x 8 arms, left is 384 and top 296. At s = 10 the right arm
    // starts at x 426 and the left one at 342, ending at 374, so each edge is 10 pixels from the
    // texture's centred place.
    gui.drawTexture({static_cast<float>((tw + W) / 2) + s, top, fw, fh}, horizontal);
    gui.drawTexture({left, static_cast<float>((th + H) / 2) + s, fw, fh}, vertical);
    gui.drawTexture({left - s - fw, top, fw, fh}, horizontal);
    gui.drawTexture({left, top - s - fh, fw, fh}, vertical);
}

void WeaponHud::centredHalf(Gui& gui, const Texture* texture) {
    if (!texture) return;
    const int W = gui.screenWidth(), H = gui.screenHeight();
    const int hw = texture->width / 2, hh = texture->height / 2;
    gui.drawTexture({static_cast<float>((W - hw) / 2), static_cast<float>((H - hh) / 2), static_cast<float>(hw),
                     static_cast<float>(hh)},
                    texture);
}
