/*
 * Switches a weapon's flash model and light together, once per frame, by comparing the frame of
 * its last shot with the current one.
 */
#include "game/weapons/MuzzleFlash.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

using namespace rm;

void MuzzleFlash::show(const Ref<Renderer>& flash, const Ref<Light>& light, bool on) {
    if (Renderer* r = flash.get()) r->setEnabled(on);
    if (Light* l = light.get()) l->setEnabled(on);
}

void MuzzleFlash::lateUpdate(const Ref<Renderer>& flash, const Ref<Light>& light, int lastFrameShot, int frame,
                             Random& random, bool allowed) {
    if (allowed && lastFrameShot == frame) {
        // Turned only in a shot's frame, so no random number is drawn while hidden; with `flash`
        // empty none is drawn at all.
        if (Renderer* r = flash.get()) r->object().setLocalRotation(math::angleAxis(random.range(0.0f, 360.0f), math::forward()));
        show(flash, light, true);
    } else {
        show(flash, light, false);
    }
}
