#pragma once
// The draw every hand-held gun runs when the weapon manager hands it over: the draw sound on its
// own source, the "Draw" clip alone, `drawTime` seconds with `draw` set, then ready (`selected`)
// with any `reloading` left over from before cleared. The weapon's own flags around it (the
// firearm's mode-switch lock) stay with the weapon.
#include "engine/core/Handle.h"
#include "engine/routines/Routine.h"

namespace rm {
class AudioClip;
class Component;
}  // namespace rm

struct WeaponDraw {
    struct Flags {
        bool* draw;
        bool* reloading;
        bool* selected;
    };
    static rm::Routine run(rm::Component* weapon, Flags flags, rm::ObjectRef model, const rm::AudioClip* sound,
                           float seconds);
    // The objects tagged "WeaponCamera", "MainCamera" and, when asked for, "Player", as every gun
    // finds them when it starts.
    static void findView(rm::Component& weapon, rm::ObjectRef& weaponCamera, rm::ObjectRef& mainCamera,
                         rm::ObjectRef* player);
};
