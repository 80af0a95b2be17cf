#pragma once
// What the services put in front of the game. A shown ad covers the whole screen: its kind, its
// ad unit, a countdown and, once the countdown has run, a close button. An open alert dialog is a
// box in the middle of the dimmed game with its title, its message and one button per caption,
// side by side in the dialog's order; only the dialog on top is drawn. An ad is in front of a
// dialog.
//
// Both are modal. While one is up, a touch that begins on a button of the screen in front presses
// it (the ad's close button closes the ad once the wrapper allows it, a dialog button answers the
// dialog), and no touch or mouse press reaches the game beneath: every finger on the screen and a
// held mouse button stay the screens' until they are lifted, even after the screens are gone, so
// the tap that closes a dialog does not land on the button under it.
//
// The screens are laid out from the device's screen in GUI pixels (origin top left). The window
// draws the list below and the dump carries it (the "modal" section, there while a screen is up),
// so a headless run shows what a window would.
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/gui/GuiDrawList.h"

#include <set>
#include <string>
#include <vector>

namespace rm {

class ModalScreens : public System {
public:
    explicit ModalScreens(World& world) : System(world) {}
    // After the ad wrapper and the dialogs have heard the timeline, before anyone reads the pointer.
    int order() const override { return -80; }

    // An ad is shown or a dialog is open.
    bool up() const;
    // The screens in front of the game at the end of the last frame, back to front: boxes (filled
    // with their colour), labels and buttons (filled with their colour, the caption on top).
    const GuiDrawList& drawList() const { return items_; }

    struct DialogLayout {
        Rect box, title;
        std::vector<std::string> lines;  // the message, wrapped to the box
        std::vector<Rect> lineRects;
        std::vector<Rect> buttons;
    };
    static Rect adCloseButton(int screenWidth, int screenHeight);
    static DialogLayout layoutDialog(const std::string& title, const std::string& message, std::size_t buttons, int screenWidth,
                                     int screenHeight);

    void beginFrame() override;
    void endFrame() override;

private:
    void pressAt(Vec2 guiPoint, int width, int height);

    std::set<int> fingers_;  // fingers the screens hold until they lift
    bool mouse_ = false;     // a mouse press the screens hold until it lifts
    GuiDrawList items_;
};

}  // namespace rm
