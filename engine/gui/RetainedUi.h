#pragma once
// The retained UI: objects with a UIRect and images, grid layouts, aspect-ratio fitters and UI
// buttons that keep their state between frames (unlike the GUI pass, which is drawn anew).
//
// Per frame:
//   - after the per-frame entries (frame step 4), UI buttons answer the frame's pointer: a press
//     that begins on a button takes it, unless it began on a button or slider of the last GUI
//     draw list (the GUI is drawn over the retained UI, so it is first in line); among UI
//     buttons under the press the one created last is on top and takes it. The click, and so the
//     bound method, runs in the frame the press is released on the same button. Running after
//     the per-frame entries means a look the method sets lasts until the next frame's entries.
//   - before the GUI pass (frame step 7), grid layouts place their cells (in creation order, so
//     an outer grid before an inner one) and then aspect-ratio fitters shape their rectangles.
// A press the retained UI takes never reaches a GUI control, and the other way round; screen
// textures see every touch whoever takes it.
#include "engine/core/Handle.h"
#include "engine/core/System.h"
#include "engine/core/Math.h"

#include <vector>

namespace rm {

class UIButton;
class GridLayout;
class AspectRatioFitter;

class RetainedUi : public System {
public:
    explicit RetainedUi(World& world);

    void add(UIButton& b);
    void add(GridLayout& g);
    void add(AspectRatioFitter& f);

    // The top interactable button under a screen point (origin bottom left), or nullptr.
    UIButton* buttonAt(Vec2 screenPoint) const;
    void layOut();

    void afterUpdate() override;
    void beginGUI() override { layOut(); }
    void endFrame() override;

private:
    std::vector<Ref<UIButton>> buttons_;
    std::vector<Ref<GridLayout>> grids_;
    std::vector<Ref<AspectRatioFitter>> fitters_;
    Ref<UIButton> pressed_;
    std::uint64_t pressId_ = 0;
};

}  // namespace rm
