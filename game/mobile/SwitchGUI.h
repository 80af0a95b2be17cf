#pragma once
// A picture that shows one entry of a list at a time: `texture` is always entry `currentTexture`.
// Steps that would leave the list do nothing; on an empty list nothing does anything, and an index
// set below 0 shows no entry until a step brings it back into the list.
#include "game/mobile/TextureGUI.h"

#include <vector>

struct SwitchGUI : TextureGUI {
    std::vector<const rm::Texture*> switchableTextures;
    int currentTexture = 0;

    void start();
    void changeTexture(int switchTo);
    void up();
    void nextTexture();  // wraps round to the first
    void down();

private:
    int count() const { return static_cast<int>(switchableTextures.size()); }
    // A caller may have set `currentTexture` below 0: stepping from there reaches no entry.
    void show() {
        if (currentTexture >= 0 && currentTexture < count()) texture = switchableTextures[static_cast<std::size_t>(currentTexture)];
    }
};
