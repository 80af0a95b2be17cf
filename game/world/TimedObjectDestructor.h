#pragma once
// Destroys its object `timeOut` seconds after it was made, optionally letting its children live on
// as top-level objects where they are (a trail that outlasts its rocket).
#include "engine/core/Component.h"

class TimedObjectDestructor : public rm::Component {
    RM_COMPONENT_CLASS(TimedObjectDestructor)
public:
    float timeOut = 1;
    bool detachChildren = false;

    void awake() override;
    void DestroyNow();
};
