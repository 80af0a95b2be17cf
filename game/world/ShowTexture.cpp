/*
 * The flag raised in start() gates onGUI(), which draws nothing until then; the screen size is
 * asked of the world's Gui system in each pass rather than kept, so the rectangle matches the
 * current size.
 */
#include "game/world/ShowTexture.h"

#include "engine/gui/Texture.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"

using namespace rm;

RM_DESCRIBE(ShowTexture, "ShowTexture") {
    c.about("Draws a picture over the whole screen once its object has started.");
    c.field("show", &ShowTexture::show).means("draw the picture; set at start");
    c.field("textureToShow", &ShowTexture::textureToShow).means("the picture, stretched over the whole screen");
}

void ShowTexture::start() { show = true; }

void ShowTexture::onGUI() {
    if (!show) return;
    Gui& gui = world().system<Gui>();
    gui.drawTexture(Rect{0, 0, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight())}, textureToShow);
}
