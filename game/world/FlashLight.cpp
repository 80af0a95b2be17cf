/*
 * Signs up with the world's notification centre at start, after which each "Lights" post flips the
 * light's enabled state.
 */
#include "game/world/FlashLight.h"

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/services/NotificationHub.h"

using namespace rm;

RM_DESCRIBE(FlashLight, "FlashLight") {
    c.about("Switches its linked light on and off with each \"Lights\" notification.");
    c.field("linkedLight", &FlashLight::linkedLight).means("the light it switches");
    c.method<&FlashLight::Lights>("Lights");
}

void FlashLight::start() { NotificationHub::DefaultCenter(world()).AddObserver(this, "Lights"); }

void FlashLight::Lights() {
    // When the link yields no light, the notification does nothing.
    if (Light* light = linkedLight.get()) light->setEnabled(!light->enabled());
}
