#pragma once
// A rocket in flight: at its first contact it spawns its explosion on the surface it hit, and it
// removes itself then or after timeOut seconds, whichever comes first. A smoke trail under it (any
// child with a particle emitter) is left where it is to fade out on its own.
#include "engine/core/Component.h"

class Rocket : public rm::Component {
    RM_COMPONENT_CLASS(Rocket)
public:
    rm::ObjectRef explosion;  // template spawned at the contact
    float timeOut = 3.0f;     // seconds of flight

    void start() override;
    void onCollisionEnter(const rm::Collision& collision) override;
    void Kill();
};
