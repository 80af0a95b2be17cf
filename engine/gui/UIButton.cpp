/*
 * Registers each button with RetainedUi on awake, tests points against the object's UIRect, and on
 * a click looks up the bound component and method by name and invokes it. The same names are
 * checked by the validate function in the class description, so a misspelt binding can be found
 * before anyone clicks.
 */
#include "engine/gui/UIButton.h"

#include "engine/core/World.h"
#include "engine/gui/Pointer.h"
#include "engine/gui/RetainedUi.h"
#include "engine/gui/UIRect.h"

namespace rm {

void UIButton::awake() { world().system<RetainedUi>().add(*this); }

bool UIButton::contains(Vec2 p) const {
    auto* r = getComponent<UIRect>();
    // A button whose object has no UIRect cannot be hit.
    return r && hitsRect(r->rect, p);
}

// Does not look at interactable or the enabled state; RetainedUi::afterUpdate tests both before
// calling.
void UIButton::click() {
    // An unbound button is legal, so this returns without an error.
    if (method.empty()) return;
    std::string where = "UIButton on '" + object().path() + "'";
    SceneObject* t = target.get();
    if (!t) return log().error(where + ": the target object of " + targetComponent + "." + method + " is missing");
    const ClassInfo* info = ClassRegistry::instance().find(targetComponent);
    Component* comp = info ? t->getComponent(*info) : nullptr;
    if (!comp) return log().error(where + ": '" + t->path() + "' has no component " + targetComponent);
    const MethodInfo* m = comp->classInfo().findMethod(method);
    if (!m) return log().error(where + ": " + targetComponent + " has no method " + method);
    // Traced only once target, component and method are all found, and before the call, so the
    // trace precedes whatever the method does.
    world().trace("click", {{"object", jsonString(object().path())},
                            {"target", jsonString(t->path())},
                            {"method", jsonString(targetComponent + "." + method)}});
    // argument is passed only to a method that takes one; otherwise the message is empty. A method
    // wanting another type answers BadArgument.
    if (m->invoke(*comp, m->takesArgument ? MessageArg(argument) : MessageArg()) == CallResult::BadArgument)
        log().error(where + ": " + targetComponent + "." + method + " takes " + m->parameter + ", not an int");
}

RM_DESCRIBE(UIButton, "UIButton") {
    c.about("A retained-UI button that calls a method of a bound object, with an optional whole number.");
    c.field("interactable", &UIButton::interactable).means("takes clicks; false ignores them");
    c.field("target", &UIButton::target).means("the object whose component the click calls");
    c.field("targetComponent", &UIButton::targetComponent).means("registered name of the component called on target");
    c.field("method", &UIButton::method).means("the method a click calls; empty calls nothing");
    c.field("argument", &UIButton::argument).means("whole number handed to a method that takes one");
    c.validate([](const UIButton& b, std::vector<FieldProblem>& out) {
        // Only a button with both names empty is skipped; filling in just one of them is still
        // checked.
        if (b.method.empty() && b.targetComponent.empty()) return;
        // The target is a reference, not wired when scene checks run; a click with no target
        // reports it instead.
        const ClassInfo* info = ClassRegistry::instance().find(b.targetComponent);
        if (!info) {
            std::string near = ClassRegistry::instance().nearest(b.targetComponent);
            out.push_back({"targetComponent", "unknown component '" + b.targetComponent + "'" +
                                                  (near.empty() ? "" : " (did you mean '" + near + "'?)")});
            // Without a class there is no method list to search, so one unknown name gives one
            // problem.
            return;
        }
        const MethodInfo* m = info->findMethod(b.method);
        if (!m) out.push_back({"method", info->name + " has no method '" + b.method + "'"});
        else if (m->takesArgument && std::string(m->parameter) != "int")
            out.push_back({"method", info->name + "." + b.method + " takes " + m->parameter + "; a button passes an int or nothing"});
    });
}

}  // namespace rm
