/*
 * Works out one cell size from the object's own rectangle, once, when the object starts; nothing
 * here works it out again afterwards.
 */
#include "game/mobile/DynamicGrid.h"

#include "engine/gui/GridLayout.h"
#include "engine/gui/UIRect.h"

using namespace rm;

RM_DESCRIBE(DynamicGrid, "DynamicGrid") {
    c.about("Splits its grid layout's rectangle into columns by rows equal cells when it starts (the weapon menu).");
    c.field("columns", &DynamicGrid::columns).means("cells across, above 0");
    c.field("rows", &DynamicGrid::rows).means("cells down, above 0");
    c.validate([](const DynamicGrid& g, std::vector<FieldProblem>& out) {
        if (g.columns <= 0) out.push_back({"columns", "must be above 0 (the grid's width is divided by it)"});
        if (g.rows <= 0) out.push_back({"rows", "must be above 0 (the grid's height is divided by it)"});
    });
}

void DynamicGrid::start() {
    auto* grid = getComponent<GridLayout>();
    auto* own = getComponent<UIRect>();
    // Guarded again for grids made in code, which no loader checked.
    if (!grid || !own || columns <= 0 || rows <= 0) return;
    // The counts become floats so that the division keeps its fraction: a 400 by 300 rectangle
    // with 3 columns and 2 rows gives cells of about 133.3 by 150.
    grid->cellSize = Vec2(own->rect.width / static_cast<float>(columns), own->rect.height / static_cast<float>(rows));
}
