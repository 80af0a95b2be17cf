/*
 * Empties the object by reparenting its children, then destroys it.
 */
#include "game/world/DetachChildrenAndDestroy.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(DetachChildrenAndDestroy, "DetachChildrenAndDestroy") {
    c.about("Dissolves a group object when it starts: its children move up to its parent.");
}

void DetachChildrenAndDestroy::start() {
    SceneObject* parent = object().parent();
    // A copy, because setParent takes each child out of the list being walked.
    std::vector<SceneObject*> children = object().children();
    for (SceneObject* child : children) child->setParent(parent);
    // Last, so the children are no longer below the group when it goes.
    world().destroy(object());
}
