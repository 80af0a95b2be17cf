/*
 * Takes a helicopter from its first damage to its explosion. Health is lowered by ApplyDamage and,
 * from half down, by update itself, which also marks the controller damaged. Both routes end in
 * scheduleDetonation, which starts the countdown once, and Detonate then replaces the helicopter
 * with its explosion and wreck. scheduled_ guards the countdown and callFunction the explosion.
 */
#include "game/vehicles/HelicopterHealth.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "game/vehicles/HelicopterController.h"

#include <cstdio>

using namespace rm;

RM_DESCRIBE(HelicopterHealth, "HelicopterHealth") {
    c.about("The helicopter's health: burning and out of control from half, at zero an explosion and the helicopter gone.");
    c.field("maximumHitPoints", &HelicopterHealth::maximumHitPoints).means("full health; at half or less it burns and loses 20 a second");
    c.field("hitPoints", &HelicopterHealth::hitPoints).means("health now");
    c.field("deadReplacement", &HelicopterHealth::deadReplacement).means("wreck spawned when it blows up; unset: none");
    c.field("detonationDelay", &HelicopterHealth::detonationDelay).means("seconds from zero health to the explosion");
    c.field("explosion", &HelicopterHealth::explosion).means("explosion template spawned when it blows up");
    c.field("particle", &HelicopterHealth::particle).means("the fire and smoke object whose audio source starts at half health");
    c.field("controllScript", &HelicopterHealth::controllScript).means("the helicopter's controller, marked damaged at half health");
    c.field("mySkin", &HelicopterHealth::mySkin).means("GUI skin of the health display; its first custom style draws the number");
    c.field("callFunction", &HelicopterHealth::callFunction).means("the helicopter has blown up; set, it never will");
    c.method<&HelicopterHealth::ApplyDamage>("ApplyDamage");
    // scheduleDetonation asks for this method by the same string, so the two must change together.
    c.method<&HelicopterHealth::Detonate>("Detonate");
}

void HelicopterHealth::scheduleDetonation() {
    // Once: the burning helicopter reaches zero frame after frame until it is gone.
    if (scheduled_) return;
    scheduled_ = true;
    invoke("Detonate", detonationDelay);
}

void HelicopterHealth::update() {
    // Exactly half already counts as burning. From 50 of 100, the loss of 20 a second reaches zero
    // after 2.5 seconds without another hit.
    if (hitPoints > maximumHitPoints * 0.5f) return;
    if (SceneObject* fire = particle.get())
        if (auto* audio = fire->getComponent<AudioSource>()) audio->setEnabled(true);
    if (HelicopterController* heli = controllScript.get()) heli->damaged = true;
    hitPoints -= 20 * time().deltaTime;
    if (hitPoints <= 0) scheduleDetonation();
}

void HelicopterHealth::ApplyDamage(float damage) {
    // Once health has run out, further hits change nothing.
    if (hitPoints <= 0) return;
    hitPoints -= damage;
    if (hitPoints <= 0) scheduleDetonation();
}

void HelicopterHealth::Detonate() {
    if (callFunction) return;
    callFunction = true;
    // The pose is read once, so explosion and wreck appear in the same place, that of this object
    // and not of its parent. The destroy at the end reaches one level up only.
    const Vec3 p = object().position();
    const Quat q = object().rotation();
    if (explosion) world().spawn(explosion, p, q);
    object().setActive(false);
    if (deadReplacement) world().spawn(deadReplacement, p, q);
    // Without a helicopter above it, this object is what goes.
    world().destroy(object().parent() ? *object().parent() : object());
}

void HelicopterHealth::onGUI() {
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    const HelicopterController* heli = controllScript.get();
    // The display goes with the controls, so it disappears soon after half health, once
    // HelicopterController has seen damaged.
    if (!heli || !heli->controlsEnabled) return;
    const float y = static_cast<float>(gui.screenHeight()) - 50;
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(hitPoints));  // the general number format
    gui.label({40, y, 150, 80}, " Helicopter Health: ");
    gui.label({170, y, 150, 80}, text, gui.customStyle(0));
}
