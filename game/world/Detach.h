#pragma once
// A breakable prop: it takes damage until its hit points are used up, then breaks for good: its
// scripts stop, its trigger goes dark, the listed parts fly off as bodies of their own, an
// explosion goes off at `body`, and its children are left where they stand.
//
// A part that flies off needs a collider a dynamic body can carry, so it gets a convex one: the
// hull of its own mesh collider's points when it has one, else a box of its object's size.
#include "engine/core/Component.h"

#include <vector>

class Detach : public rm::Component {
    RM_COMPONENT_CLASS(Detach)
public:
    float hitPoints = 100;
    std::vector<rm::ObjectRef> unparentWheels;
    rm::ObjectRef explosion;
    rm::ObjectRef body;
    rm::ObjectRef trigger;

    void ApplyDamage(float damage);
    void Detonate();
};
