#pragma once
// Divides the grid layout of its UI object into `columns` by `rows` equal cells of its own
// rectangle when the object starts (the weapon menu's grid). Both counts must be above 0: a scene
// that leaves either at 0 is refused when it loads.
#include "engine/core/Component.h"

class DynamicGrid : public rm::Component {
    RM_COMPONENT_CLASS(DynamicGrid)

    int columns = 0;
    int rows = 0;

    void start() override;
};
