/*
 * Counts particles from bursts and from continuous emission into one total, which the emitted
 * property exposes read-only.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/World.h"

#include <cmath>

namespace rm {

RM_DESCRIBE(ParticleEmitter, "ParticleEmitter") {
    c.about("Emits particles (smoke, sparks, blood) from its object.");
    c.field("emitting", &ParticleEmitter::emitting).means("emits continuously at emissionRate; bursts come out either way");
    c.field("emissionRate", &ParticleEmitter::emissionRate).means("particles per second while emitting");
    c.field("lifetime", &ParticleEmitter::lifetime).means("seconds a particle lives");
    c.property<int>("emitted", [](const ParticleEmitter& p) { return p.emitted(); }, [](ParticleEmitter&, int) {}, false)
        .means("particles asked for since the last clear");
    c.validate([](const ParticleEmitter& p, std::vector<FieldProblem>& out) {
        if (!(p.emissionRate >= 0)) out.push_back({"emissionRate", "expected particles per second, 0 or more"});
        if (!(p.lifetime >= 0)) out.push_back({"lifetime", "expected seconds, 0 or more"});
    });
}

void ParticleEmitter::emitParticles(int count) {
    // A negative count would lower the total, so it is ignored.
    if (count > 0) emitted_ += count;
}

void ParticleEmitter::update() {
    if (!emitting || !(emissionRate > 0)) return;
    // Carrying the fraction keeps the rate right at any frame rate. At 10 per second and 0.016 s
    // frames, carry_ grows by 0.16; the seventh frame reaches 1.12, counts one particle and keeps
    // 0.12.
    carry_ += emissionRate * time().deltaTime;
    float whole = std::floor(carry_);
    emitted_ += static_cast<int>(whole);
    carry_ -= whole;
}

}  // namespace rm
