/*
 * Runs the cycle of drawing, charging and throwing a grenade. update moves thePower with the Fire
 * button and on release either starts ThrowGrenade or plays the pin clip backwards. ThrowGrenade
 * holds throwingGrenade up while it runs, which stops update and a second throw, and ends by
 * starting DrawWeapon, which empties the bar for the next charge. DrawWeapon must have run once
 * before anything can be thrown, since it sets selected.
 */
#include "game/weapons/GrenadeScript.h"

#include "engine/audio/AudioClip.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "game/weapons/RunningFlag.h"

#include <algorithm>
#include <cmath>

using namespace rm;

RM_DESCRIBE(GrenadeScript, "GrenadeScript") {
    c.about("Hand grenades in hand: hold to charge the throw, release to throw; counted by the HUD.");
    using G = GrenadeScript;
    c.field("weaponAnim", &G::weaponAnim).means("the hand's animated model: the draw, throw and pin clips");
    c.field("DrawAnimation", &G::DrawAnimation).means("name of the draw clip, played in 0.9 seconds");
    c.field("grenadeThrow", &G::grenadeThrow).means("name of the throw clip, played in 0.4 seconds");
    c.field("grenadePull", &G::grenadePull).means("name of the pin clip; played backwards when the throw is called off");
    c.field("soundDraw", &G::soundDraw).means("played when the grenade is drawn");
    c.field("grenadeCount", &G::grenadeCount).means("grenades left");
    c.field("throwForce", &G::throwForce).means("throw force per unit of power");
    c.field("powerIncreaseSpeed", &G::powerIncreaseSpeed).means("power gained per second while Fire is held; lost twice as fast after");
    c.field("powerBarFullWidth", &G::powerBarFullWidth).means("the largest power; a release above half of it throws");
    c.field("grenade", &G::grenade).means("template of the thrown grenade (a rigid body with Grenade or RotateGrenade)");
    c.field("spawnPos", &G::spawnPos).means("object whose pose a thrown grenade starts from; its forward axis is the throw");
    c.field("grenadeRenderer", &G::grenadeRenderer).means("the grenade model in the hand, hidden for a second after each throw");
    c.field("crosshair", &G::crosshair).means("crosshair drawn at half size; empty: none");
    c.field("mySkin", &G::mySkin).means("skin of the count and power texts; its first custom style shows the numbers");
    c.field("thePower", &G::thePower).means("the current power, 0 to powerBarFullWidth");
    c.field("increasing", &G::increasing).means("Fire is held and the power is charging");
    c.field("throwingGrenade", &G::throwingGrenade).means("a throw is running");
    c.field("selected", &G::selected).means("drawn and ready to throw");
    c.method<&G::DrawWeapon>("DrawWeapon");
    c.method<&G::Deselect>("Deselect");
    c.method<&G::ThrowGrenade>("ThrowGrenade");
}

// Looked up at each use and null when the model or its Animation is missing; callers then skip the
// clips, and the throw still works.
Animation* GrenadeScript::hand() const {
    SceneObject* o = weaponAnim.get();
    return o ? o->getComponent<Animation>() : nullptr;
}

void GrenadeScript::setClipSpeed(const std::string& clip, float speed) const {
    if (Animation* a = hand())
        if (AnimationState* s = a->state(clip)) s->speed = speed;
}

void GrenadeScript::showGrenade(bool on) {
    if (Renderer* r = grenadeRenderer.get()) r->setEnabled(on);
}

void GrenadeScript::start() {
    // Keeps the pulled pose however long the charge lasts; the clip would otherwise run out while
    // Fire is still held.
    if (Animation* a = hand())
        if (AnimationState* pull = a->state(grenadePull)) pull->wrapMode = WrapMode::ClampForever;
}

void GrenadeScript::update() {
    // While a throw runs the bar is not moved either; DrawWeapon sets it to zero afterwards.
    if (!selected || grenadeCount < 1 || throwingGrenade) return;
    const Input& in = input();
    // Only the frame of the press counts, so a press refused because the bar is too high does not
    // start charging later, even if Fire stays down. After letting go at 40 the bar needs about
    // 0.22 seconds to fall below 5.
    if (in.getButtonDown("Fire") && thePower < 5.0f) {
        if (Animation* a = hand()) {
            a->stop();
            // A throw called off leaves this clip at speed -1, so the forward speed has to be set
            // again.
            setClipSpeed(grenadePull, 1.0f);
            a->crossFade(grenadePull);
        }
        increasing = true;
    }
    if (in.getButtonUp("Fire")) {
        increasing = false;
        // With the default values the bar fills in 1.25 seconds, and Fire must be held a little
        // over 0.6 seconds to pass 50. Exactly 50 does not throw.
        if (thePower > powerBarFullWidth * 0.5f) {
            startRoutine(ThrowGrenade(thePower));
        } else if (Animation* a = hand()) {
            setClipSpeed(grenadePull, -1.0f);  // the pin goes back
            a->crossFade(grenadePull);
        }
    }
    if (thePower < 0.0f) thePower = 0.0f;
    const float dt = time().deltaTime;
    if (increasing) {
        thePower = std::clamp(thePower + dt * powerIncreaseSpeed, 0.0f, powerBarFullWidth);
    } else if (thePower > 0.0f) {
        // May end a little below zero; the next frame puts it back at zero.
        thePower -= dt * powerIncreaseSpeed * 2.0f;
    }
}

// Takes the power by value, so the throw keeps the strength it was released with while the bar
// changes. Full power with the default values gives a force of 100 x 15 = 1500.
Routine GrenadeScript::ThrowGrenade(float power) {
    if (throwingGrenade || grenadeCount <= 0) co_return;
    SceneObject* from = spawnPos.get();
    if (!grenade || !from) {
        // Nothing to throw or nowhere to throw it from: keep the grenade.
        log().warning("GrenadeScript on '" + object().path() + "': " +
                      (grenade ? "spawnPos is not set" : "grenade is not set to a template with a RigidBody") +
                      "; nothing is thrown");
        co_return;
    }
    // Raised only after the checks above, so a refused throw leaves the grenade ready and the bar
    // free to fall.
    RunningFlag throwing(throwingGrenade);
    if (Animation* a = hand()) {
        // Fits the clip to 0.4 seconds whatever its length: a clip of 1.2 seconds plays at speed
        // 3.
        if (AnimationState* s = a->state(grenadeThrow)) s->speed = s->length() / 0.4f;
        a->play(grenadeThrow);
    }
    // Half of the throw clip; the grenade leaves the hand in the middle of the swing.
    co_await waitSeconds(0.2f);

    showGrenade(false);
    // Read again after the wait: the spawn point moves with the hand.
    if ((from = spawnPos.get()) && grenade) {
        SceneObject* copy = world().spawn(&grenade->object(), from->position(), from->rotation());
        if (RigidBody* body = copy ? copy->getComponent<RigidBody>() : nullptr)
            body->addForce(from->forward() * power * throwForce);
        // Counted down after the wait and only if spawn point and template are still there.
        --grenadeCount;
    }
    co_await waitSeconds(1.0f);

    showGrenade(true);
    // Lowered before the redraw, so that update works again while the next grenade comes up.
    throwing.lower();
    startRoutine(DrawWeapon());
}

Routine GrenadeScript::DrawWeapon() {
    thePower = 0.0f;
    showGrenade(true);
    increasing = false;
    // With none left there is no sound, clip or wait. The hand still counts as selected, so update
    // takes up again as soon as grenadeCount rises.
    if (grenadeCount <= 0) {
        selected = true;
        co_return;
    }
    if (auto* source = getComponent<AudioSource>()) {
        source->clip = soundDraw;
        source->play();
    }
    if (Animation* a = hand()) {
        if (AnimationState* s = a->state(DrawAnimation)) s->speed = s->length() / 0.9f;
        a->play(DrawAnimation);
    }
    // Ready after 0.6 seconds, before the draw clip of 0.9 seconds has ended.
    co_await waitSeconds(0.6f);
    selected = true;
}

std::string GrenadeScript::powerText(float power) {
    // A whole number: a bar just under zero reads "0%", never "-0%".
    return std::to_string(std::lround(power)) + "%";
}

void GrenadeScript::onGUI() {
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    const GUIStyle* numbers = gui.customStyle(0);
    const int w = gui.screenWidth();
    const int h = gui.screenHeight();
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The texts are placed from the bottom right corner: on a screen of 1280 x 720 this one starts
    // at 1080, 685.
    gui.label({fw - 200, fh - 35, 200, 80}, "Grenades : ");
    gui.label({fw - 110, fh - 35, 200, 80}, std::to_string(grenadeCount), numbers);
    gui.label({fw - 200, fh - 65, 200, 80}, "Throwing Power : ");
    gui.label({fw - 70, fh - 65, 200, 80}, powerText(thePower), numbers);
    if (crosshair) {
        // Whole-number halves keep the picture on whole pixels: 64 wide on a screen of 1280 gives
        // 32 wide, starting at 624.
        const int cw = crosshair->width / 2, ch = crosshair->height / 2;
        gui.drawTexture({static_cast<float>((w - cw) / 2), static_cast<float>((h - ch) / 2), static_cast<float>(cw),
                         static_cast<float>(ch)},
                        crosshair);
    }
}
