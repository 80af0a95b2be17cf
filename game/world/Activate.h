#pragma once
// A relay: using or shooting it passes `Action` on to `GO`, so a button here works a door or a
// lift over there.
#include "engine/core/Component.h"

class Activate : public rm::Component {
    RM_COMPONENT_CLASS(Activate)
public:
    rm::ObjectRef GO;

    void Action();
    void ApplyDamage() { Action(); }
};
