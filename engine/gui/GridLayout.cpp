/*
 * Computes grid cells from a rectangle and writes them into the children's UIRects.
 */
#include "engine/gui/GridLayout.h"

#include "engine/core/World.h"
#include "engine/gui/RetainedUi.h"
#include "engine/gui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace rm {

void GridLayout::awake() { world().system<RetainedUi>().add(*this); }

int GridLayout::columns(Rect own) const {
    float step = cellSize.x + spacing.x;
    // Zero, negative and NaN steps all end here, which avoids the division and keeps the column
    // count usable as a divisor in cell.
    if (!(step > 0)) return 1;
    // The last column needs no gap after it, so one spacing is added to the width: 320 wide with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns, not 2.
    return std::max(1, static_cast<int>(std::floor((own.width + spacing.x) / step)));
}

Rect GridLayout::cell(Rect own, int index) const {
    int cols = columns(own);
    int col = index % cols, row = index / cols;
    float left = own.x + static_cast<float>(col) * (cellSize.x + spacing.x);
    // Rows run towards smaller y, and a rectangle's y is its lower edge, hence the cell height
    // subtracted below.
    float top = own.y + own.height - static_cast<float>(row) * (cellSize.y + spacing.y);
    return {left, top - cellSize.y, cellSize.x, cellSize.y};
}

void GridLayout::layOut() {
    auto* own = getComponent<UIRect>();
    if (!own) return;
    int index = 0;
    for (auto* child : object().children()) {
        if (!child->activeSelf()) continue;
        auto* r = child->getComponent<UIRect>();
        if (!r) continue;
        r->rect = cell(own->rect, index++);
    }
}

RM_DESCRIBE(GridLayout, "GridLayout") {
    c.about("Lays its children out in equal cells, row by row.");
    c.field("cellSize", &GridLayout::cellSize).means("width and height of every cell, pixels");
    c.field("spacing", &GridLayout::spacing).means("gap between cells across and down, pixels");
}

}  // namespace rm
