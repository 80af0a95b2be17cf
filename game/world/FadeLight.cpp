/*
 * At start the light's brightness and fadeTime become a rate; update first runs delay down, then
 * lowers intensity and writes it to the light. The component works from its own copy of the
 * intensity, so a change made to the light elsewhere is overwritten during the fade.
 */
#include "game/world/FadeLight.h"

#include "engine/core/World.h"
#include "engine/render/Light.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(FadeLight, "FadeLight") {
    c.about("Fades a light out once, after a delay.");
    c.field("delay", &FadeLight::delay).means("seconds before the fade begins; counts down");
    c.field("fadeTime", &FadeLight::fadeTime).means("seconds the fade lasts; 0: one second");
    c.field("fadeSpeed", &FadeLight::fadeSpeed).means("intensity lost per second, worked out at start");
    c.field("intensity", &FadeLight::intensity).means("the light's intensity now");
}

void FadeLight::start() {
    auto* light = getComponent<Light>();
    if (!light) {
        world().destroy(*this);
        return;
    }
    intensity = light->intensity;
    // A negative time counts by its size: intensity 2 with fadeTime -4 fades at 0.5 a second.
    fadeTime = std::abs(fadeTime);
    // No fade time: a fade of one second.
    fadeSpeed = fadeTime > 0 ? intensity / fadeTime : intensity;
}

void FadeLight::update() {
    auto* light = getComponent<Light>();
    if (!light) return;
    if (delay > 0) {
        // The update that uses up the delay returns as well; the fade begins with the next one.
        delay -= world().time().deltaTime;
        return;
    }
    if (intensity > 0) {
        intensity -= fadeSpeed * world().time().deltaTime;
        light->intensity = intensity;
    }
}
