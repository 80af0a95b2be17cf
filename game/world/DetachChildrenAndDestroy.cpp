#include "game/world/DetachChildrenAndDestroy.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(DetachChildrenAndDestroy, "DetachChildrenAndDestroy") {}

void DetachChildrenAndDestroy::start() {
    SceneObject* parent = object().parent();
    std::vector<SceneObject*> children = object().children();
    for (SceneObject* child : children) child->setParent(parent);
    world().destroy(object());
}
