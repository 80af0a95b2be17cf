#pragma once
// The weapon displays of the GUI pass, shared by every hand-held weapon: the ammunition line, the
// crosshair whose four arms open with the spread, and the plain crosshair drawn at half size in the
// middle of the screen. Rectangles follow the screen size; halves are whole pixels, rounded toward
// zero, so a crosshair never sits on a half pixel.
#include <string_view>

namespace rm {
class Gui;
class Texture;
}  // namespace rm

struct WeaponHud {
    // `label` plain at (W − 200, H − 35), the count in the skin's first custom style at (W − 110, …),
    // `separator` and the spare count plain at (W − 80, …); each 200 × 80.
    static void ammoLine(rm::Gui& gui, std::string_view label, int bulletsLeft, std::string_view separator, int spare);
    // Right, lower, left, upper arm, each the size of the horizontal texture, `spread` pixels out.
    static void spreadCrosshair(rm::Gui& gui, const rm::Texture* horizontal, const rm::Texture* vertical, float spread);
    // The texture at half its size, centred.
    static void centredHalf(rm::Gui& gui, const rm::Texture* texture);
};
