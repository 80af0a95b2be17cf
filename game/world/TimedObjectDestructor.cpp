/*
 * Books its own object's end in awake(): invoke() is given the string "DestroyNow", the same name
 * the description registers for the method, so the two must stay alike.
 */
#include "game/world/TimedObjectDestructor.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(TimedObjectDestructor, "TimedObjectDestructor") {
    c.about("Destroys its object a set time after it was made, optionally leaving its children.");
    c.field("timeOut", &TimedObjectDestructor::timeOut).means("seconds after it was made");
    c.field("detachChildren", &TimedObjectDestructor::detachChildren).means("the children live on as top-level objects");
    c.method<&TimedObjectDestructor::DestroyNow>("DestroyNow");
}

void TimedObjectDestructor::awake() { invoke("DestroyNow", timeOut); }

void TimedObjectDestructor::DestroyNow() {
    if (detachChildren) {
        // Detaching changes the parent's child list, so the loop walks a copy of it.
        std::vector<SceneObject*> children = object().children();
        for (SceneObject* child : children) child->setParent(nullptr);
    }
    world().destroy(object());
}
