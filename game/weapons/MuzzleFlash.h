#pragma once
// The muzzle flash of a hit-scan weapon, run from its late per-frame entry: shown for exactly the
// frame of a shot, at a new angle about its forward axis each time, hidden in every other frame.
#include "engine/core/Handle.h"

namespace rm {
class Light;
class Random;
class Renderer;
}  // namespace rm

struct MuzzleFlash {
    static void show(const rm::Ref<rm::Renderer>& flash, const rm::Ref<rm::Light>& light, bool on);
    // `allowed` false keeps it hidden even in a shot's frame (a scoped rifle in its scope).
    static void lateUpdate(const rm::Ref<rm::Renderer>& flash, const rm::Ref<rm::Light>& light, int lastFrameShot,
                           int frame, rm::Random& random, bool allowed = true);
};
