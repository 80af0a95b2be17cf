#pragma once
// A retained UI button. Its click runs one method bound in the scene: the component registered as
// `targetComponent` on the `target` object, its method named `method`, given `argument` when the
// method takes an int (the weapon cells pass their weapon number). Dispatch goes through the
// component's class description, as named messages do.
//
// A click is a press that began on the button and was released on it (see RetainedUi.h for who
// gets a press first); its object's UIRect is where it is hit, inclusive at the edges.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

namespace rm {

class UIButton : public Component {
    RM_COMPONENT_CLASS(UIButton)
public:
    bool interactable = true;
    ObjectRef target;
    std::string targetComponent;  // registered name
    std::string method;
    int argument = 0;

    void awake() override;
    bool contains(Vec2 screenPoint) const;
    // Runs the bound method now. A missing target, component or method writes one error line
    // naming the button and what is missing, and nothing else happens.
    void click();
};

}  // namespace rm
