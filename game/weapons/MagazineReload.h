#pragma once
// The whole-magazine reload of the weapons that count spare ammunition in magazines only (the
// shotgun, the scoped rifle): the clip and the sound, the wait, one magazine gone and a full one in,
// the rounds left in the old one lost. Each weapon holds one and starts `run` from its own `Reload`.
//
// `reloading` is the weapon's visible flag and the end of a draw clears it; `inFlight` says this
// reload's wait is still running, so a second reload cannot start beside it and spend a second
// magazine for the same refill; it comes down with the routine however that ends.
#include "engine/core/Handle.h"
#include "engine/routines/Routine.h"

namespace rm {
class AudioClip;
class Component;
}  // namespace rm

struct MagazineReload {
    // The weapon's own fields; they live as long as its routines.
    struct Fields {
        int* magazines;
        int* bulletsLeft;
        const int* bulletsPerMag;
        bool* reloading;
    };
    struct Look {
        rm::ObjectRef model;  // its clip plays alone, at `clipSpeed`
        const char* clip;
        float clipSpeed;
        const rm::AudioClip* sound;  // once, on the weapon's own source
    };

    bool inFlight = false;

    // With no spare magazine or a full one it only sets and clears `reloading`.
    rm::Routine run(rm::Component* weapon, Fields fields, Look look, float seconds);
};
