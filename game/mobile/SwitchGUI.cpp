/*
 * Moves an index through the picture list, checking the range before the index changes and then
 * refreshing the shown picture.
 */
#include "game/mobile/SwitchGUI.h"

void SwitchGUI::start() {
    if (count() > 0 && currentTexture >= 0 && currentTexture < count()) show();
}

void SwitchGUI::changeTexture(int switchTo) {
    if (switchTo < 0 || switchTo >= count()) return;
    currentTexture = switchTo;
    show();
}

void SwitchGUI::up() {
    if (currentTexture + 1 >= count()) return;
    ++currentTexture;
    show();
}

void SwitchGUI::nextTexture() {
    if (count() == 0) return;
    // With three entries, index 2 goes to 0, and so does -1.
    currentTexture = currentTexture + 1 >= count() ? 0 : currentTexture + 1;
    show();
}

void SwitchGUI::down() {
    if (currentTexture - 1 < 0 || currentTexture - 1 >= count()) return;
    --currentTexture;
    show();
}
