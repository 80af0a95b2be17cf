/*
 * Runs one reload through pointers into the weapon's own fields, so the weapon sees each change at
 * once.
 */
#include "game/weapons/MagazineReload.h"

#include "engine/core/Component.h"
#include "game/weapons/RunningFlag.h"
#include "game/weapons/WeaponClips.h"

using namespace rm;

Routine MagazineReload::run(Component* weapon, Fields f, Look look, float seconds) {
    if (*f.reloading || inFlight) co_return;
    *f.reloading = true;
    if (*f.magazines <= 0 || *f.bulletsLeft >= *f.bulletsPerMag) {
        *f.reloading = false;
        co_return;
    }
    WeaponClips::setSpeed(look.model, look.clip, look.clipSpeed);
    WeaponClips::playAlone(look.model, look.clip);
    WeaponClips::playOneShotOnSource(*weapon, look.sound);
    RunningFlag waiting(inFlight);
    co_await waitSeconds(seconds);
    waiting.lower();
    // Both counts change only after the wait, so a reload cut short costs nothing: 3 of 8 rounds
    // with 2 magazines becomes 8 with 1.
    --*f.magazines;
    *f.bulletsLeft = *f.bulletsPerMag;
    *f.reloading = false;
}
