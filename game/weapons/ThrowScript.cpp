/*
 * Charges a throw while a button is held and launches it on release. update() adds to thePower as
 * long as increasing is set; the release passes that value to Shoot, which spawns a copy of the
 * template, pushes it once and returns the power to zero. onGUI prints the same thePower, so the
 * label follows the charge.
 */
#include "game/weapons/ThrowScript.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/physics/RigidBody.h"

#include <cstdio>

using namespace rm;

RM_DESCRIBE(ThrowScript, "ThrowScript") {
    c.about("A ball thrown with \"Fire\": the longer it is held, the harder it leaves along the spawn point's forward axis.");
    c.field("thePower", &ThrowScript::thePower).means("the current throwing power; grows without limit while Fire is held");
    c.field("increasing", &ThrowScript::increasing).means("Fire is held and the power grows");
    c.field("shooting", &ThrowScript::shooting).means("a throw is being made");
    c.field("barSpeed", &ThrowScript::barSpeed).means("power gained per second while Fire is held");
    c.field("ball", &ThrowScript::ball).means("template of what is thrown (a rigid body)");
    c.field("spawnPos", &ThrowScript::spawnPos).means("object whose pose the ball starts from; its forward axis is the throw");
    c.field("shotForce", &ThrowScript::shotForce).means("throw force per unit of power");
    c.field("throwSound", &ThrowScript::throwSound).means("played where the ball is thrown");
    c.method<&ThrowScript::Shoot>("Shoot");
    c.method<&ThrowScript::DrawWeapon>("DrawWeapon");
}

void ThrowScript::update() {
    if (!shooting) {
        if (input().getButtonDown("Fire")) increasing = true;
        // The release is handled before the growth step below, so the frame that lets go adds no
        // power.
        if (input().getButtonUp("Fire")) {
            increasing = false;
            Shoot(thePower);
        }
    }
    if (increasing) {
        thePower += time().deltaTime * barSpeed;
        // At 25 power per second the pitch reaches 1 after 1.2 s of holding (30 / 30).
        if (auto* source = getComponent<AudioSource>()) source->pitch = thePower / 30.0f;
    }
}

void ThrowScript::Shoot(float power) {
    SceneObject* from = spawnPos.get();
    // Both references are tested before the sound and the spawn; with both missing the warning
    // names spawnPos. The charge is dropped here too, so the next hold starts from zero.
    if (!ball || !from) {
        log().warning("ThrowScript on '" + object().path() + "': " +
                      (from ? "ball is not set to a template with a RigidBody" : "spawnPos is not set") +
                      "; nothing is thrown");
        thePower = 0.0f;
        return;
    }
    shooting = true;
    AudioSource::playClipAtPoint(world(), throwSound, object().position());
    SceneObject* copy = world().spawn(&ball->object(), from->position(), from->rotation());
    // Power 30 with shotForce 5 scales the forward axis by 150. Without a copy or a body on it the
    // push is skipped, yet the charge is still spent.
    if (auto* body = copy ? copy->getComponent<RigidBody>() : nullptr) body->addForce(from->forward() * power * shotForce);
    shooting = false;
    thePower = 0.0f;
}

void ThrowScript::DrawWeapon() { log().info("drawing"); }

void ThrowScript::onGUI() {
    auto& gui = world().system<Gui>();
    const auto h = static_cast<float>(gui.screenHeight());
    char power[32];
    std::snprintf(power, sizeof power, "%.7g", static_cast<double>(thePower));
    gui.label({40, h - 100, 60, 60}, " Power: ");
    gui.label({100, h - 100, 60, 60}, power);
}
