#pragma once
// A particle emitter: smoke trails, sparks, muzzle smoke. The game asks whether an object carries
// one and switches its emission; headless, the emitter keeps count of what it was asked to emit.
#include "engine/core/Component.h"

namespace rm {

class ParticleEmitter : public Component {
    RM_COMPONENT_CLASS(ParticleEmitter)

public:
    bool emitting = true;      // emits continuously while set
    float emissionRate = 10;   // particles per second while emitting
    float lifetime = 1;        // seconds a particle lives

    // A burst of `count` particles at once, emitting or not.
    void emitParticles(int count);
    void clearParticles() { emitted_ = 0; }
    int emitted() const { return emitted_; }  // particles asked for since the last clear

    void update() override;

private:
    int emitted_ = 0;
    float carry_ = 0;  // fractions of a particle left over between frames
};

}  // namespace rm
