/*
 * Stateless helpers that work out one frame of aiming, zoom, spread and recoil. Whatever must last
 * between frames lives with the caller: glide keeps its direction in curVect and its side in
 * aiming, and updateSpread keeps its value in triggerTime, so a weapon has to pass the same
 * variables each frame. playerSpeed supplies the speed that updateSpread compares with its
 * threshold. The zoom state is the camera's own field of view.
 */
#include "game/weapons/WeaponAim.h"

#include "engine/core/ClassInfo.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <limits>

using namespace rm;

WeaponAim::Turn WeaponAim::glide(SceneObject& weapon, bool toSights, Vec3 hipPosition, Vec3 aimPosition,
                                 Vec3& curVect, bool& aiming, float aimSpeed, float frameTime) {
    // curVect is set only when the direction changes and holds the whole way to go, so the speed
    // stays constant. A 0.5 unit path with aimSpeed 0.25 moves 0.04 units in a 0.02 s frame.
    Turn turn;
    Vec3 pos = weapon.localPosition();
    if (!toSights) {
        if (aiming) {
            aiming = false;
            turn.leftSights = true;
            curVect = hipPosition - pos;
        }
        // No glide time (a weapon whose scene allows it) means no glide: straight to the target.
        if (!(aimSpeed > 0.0f) || math::distance(pos, hipPosition) < math::length(curVect) / aimSpeed * frameTime)
            weapon.setLocalPosition(hipPosition);
        else
            weapon.setLocalPosition(pos + curVect / aimSpeed * frameTime);
        return turn;
    }
    if (!aiming) {
        aiming = true;
        turn.startedToSights = true;
        curVect = aimPosition - pos;
    }
    if (pos != aimPosition) {
        // When less than one step is left the weapon snaps to the target instead of overshooting.
        // The position then equals aimPosition, so arrivedAtSights is not raised again while the
        // weapon stays there.
        if (aimSpeed > 0.0f && math::distance(pos, aimPosition) >= math::length(curVect) / aimSpeed * frameTime) {
            weapon.setLocalPosition(pos + curVect / aimSpeed * frameTime);
        } else {
            weapon.setLocalPosition(aimPosition);
            turn.arrivedAtSights = true;
        }
    }
    return turn;
}

void WeaponAim::checkSpeeds(float aimSpeed, float zoomSpeed, std::vector<FieldProblem>& out) {
    // The negated comparison also rejects NaN, which a plain `<= 0` test would let through.
    if (!(aimSpeed > 0.0f)) out.push_back({"aimSpeed", "must be greater than 0 (seconds one glide takes)"});
    if (!(zoomSpeed > 0.0f)) out.push_back({"zoomSpeed", "must be greater than 0 (it divides the zoom rates)"});
}

void WeaponAim::zoom(const ObjectRef& cameraObj, float rate, float limit, bool narrowing, float frameTime) {
    SceneObject* o = cameraObj.get();
    Camera* cam = o ? o->getComponent<Camera>() : nullptr;
    if (!cam) return;
    // The limit is a floor when narrowing and a ceiling when widening, so a large step cannot pass
    // it.
    cam->fieldOfView = narrowing ? std::max(cam->fieldOfView - rate * frameTime, limit)
                                 : std::min(cam->fieldOfView + rate * frameTime, limit);
}

void WeaponAim::zoomCameras(const ObjectRef& mainCamera, const ObjectRef& weaponCamera, bool aimed, int FOV,
                            float zoomSpeed, float mainBackRate, float weaponBackRate, float frameTime) {
    if (aimed) {
        // No zoom time: the fields of view jump to the aim values.
        const float fov = static_cast<float>(FOV);
        const float jump = std::numeric_limits<float>::infinity();
        // FOV 40 with zoomSpeed 0.5 gives 80 degrees per second, so going from 60 to 40 takes 0.25
        // s.
        zoom(mainCamera, zoomSpeed > 0.0f ? fov / zoomSpeed : jump, fov, true, frameTime);
        zoom(weaponCamera, zoomSpeed > 0.0f ? 40.0f / zoomSpeed : jump, 40.0f, true, frameTime);
    } else {
        zoom(mainCamera, mainBackRate, 60.0f, false, frameTime);
        zoom(weaponCamera, weaponBackRate, 50.0f, false, frameTime);
    }
}

void WeaponAim::updateSpread(float& triggerTime, bool isFiring, float v, float baseInaccuracy, float maximumInaccuracy,
                             float increase, float decrease) {
    // Moving and firing add up in the same frame. At exactly 3 without firing the spread stays as
    // it is.
    if (v > 3.0f) triggerTime += decrease;
    if (isFiring) triggerTime += increase;
    else if (v < 3.0f) triggerTime -= decrease;
    if (triggerTime >= maximumInaccuracy) triggerTime = maximumInaccuracy;
    if (triggerTime <= baseInaccuracy) triggerTime = baseInaccuracy;
}

float WeaponAim::playerSpeed(const ObjectRef& player) {
    SceneObject* p = player.get();
    // A missing player counts as standing still, so the spread can still shrink.
    if (!p) return 0.0f;
    if (auto* body = p->getComponent<RigidBody>()) return math::length(body->velocity());
    // A player walking by the character capsule has no rigid body; its capsule knows the speed.
    if (auto* capsule = p->getComponent<CharacterCapsule>()) return math::length(capsule->velocity());
    return 0.0f;
}

void WeaponAim::kickBack(const ObjectRef& kickGO, float kickUpside, float kickSideways, Random& random) {
    SceneObject* kick = kickGO.get();
    if (!kick) return;
    Vec3 e = kick->localEulerAngles();
    e.x -= kickUpside;
    // The sideways kick is drawn evenly around zero, so it can go either way, while the upward
    // kick is the same each time.
    e.y -= random.range(-kickSideways, kickSideways);
    kick->setLocalEulerAngles(e);
}

void WeaponAim::showRenderers(SceneObject& weapon, bool on, bool muzzleFlashToo) {
    for (Renderer* r : weapon.getComponentsInChildren<Renderer>(true))
        if (muzzleFlashToo || r->object().name() != "muzzle_flash") r->setEnabled(on);
}
