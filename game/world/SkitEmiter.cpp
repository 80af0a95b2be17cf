/*
 * Registers five references under the names a scene file sets them by; the class has no event
 * methods, so whatever uses the controller or the emitters has to read them from this component.
 */
#include "game/world/SkitEmiter.h"

#include "engine/core/ClassInfo.h"
#include "engine/render/ParticleEmitter.h"
#include "game/vehicles/SoundController.h"

using namespace rm;

RM_DESCRIBE(SkitEmiter, "SkitEmiter") {
    c.about("Carries a car's sound controller and its four wheels' particle emitters; does nothing itself.");
    c.field("skid", &SkitEmiter::skid).means("the car's sound controller");
    c.field("emiterFL", &SkitEmiter::emiterFL).means("front left wheel's emitter");
    c.field("emiterFR", &SkitEmiter::emiterFR).means("front right wheel's emitter");
    c.field("emiterRL", &SkitEmiter::emiterRL).means("rear left wheel's emitter");
    c.field("emiterRR", &SkitEmiter::emiterRR).means("rear right wheel's emitter");
}
