#pragma once
// Dissolves a group object when it starts: its children move up to its parent (or become top-level
// objects), keeping where they are, and the group itself is destroyed.
#include "engine/core/Component.h"

class DetachChildrenAndDestroy : public rm::Component {
    RM_COMPONENT_CLASS(DetachChildrenAndDestroy)
public:
    void start() override;
};
