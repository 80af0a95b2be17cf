#pragma once
// Places the active children of its object in a grid of equal cells inside its own UIRect: row by
// row from the upper-left corner, as many columns as whole cells (with the spacing between them)
// fit across, at least one. Child number i of the laid-out children takes cell i; children
// without a UIRect are skipped. Applied by the retained UI once per frame, before the GUI pass.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {

class GridLayout : public Component {
    RM_COMPONENT_CLASS(GridLayout)
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};

    void awake() override;
    // The rectangle of cell `index` in a grid whose own rectangle is `own`.
    Rect cell(Rect own, int index) const;
    int columns(Rect own) const;
    void layOut();
};

}  // namespace rm
