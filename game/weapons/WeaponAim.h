#pragma once
// The aim steps every hand-held gun shares: the linear glide between hip and sights, the zoom of the
// two cameras, the per-frame spread with its bounds, the recoil kick on the pivot, and the player's
// speed that widens the spread. Each weapon calls them from its own per-frame entry with its own
// fields and decides for itself when to go to the sights and what to do when it gets there.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <vector>

namespace rm {
struct FieldProblem;
class Random;
class SceneObject;
}  // namespace rm

struct WeaponAim {
    // What a frame's glide did, for the weapons that react to it (the scope, the renderers).
    struct Turn {
        bool leftSights = false;     // `aiming` was cleared this frame
        bool startedToSights = false;  // `aiming` was set this frame
        bool arrivedAtSights = false;  // the weapon snapped onto the aim position this frame
    };

    // One frame of the glide: linear, `aimSpeed` seconds from wherever it began; a reversal starts
    // a new glide from the current position.
    static Turn glide(rm::SceneObject& weapon, bool toSights, rm::Vec3 hipPosition, rm::Vec3 aimPosition,
                      rm::Vec3& curVect, bool& aiming, float aimSpeed, float frameTime);

    // The glide and the zoom divide by these; zero would put the weapon at an undefined place.
    static void checkSpeeds(float aimSpeed, float zoomSpeed, std::vector<rm::FieldProblem>& out);

    // Moves a camera's field of view at `rate` degrees per second toward `limit`.
    static void zoom(const rm::ObjectRef& cameraObj, float rate, float limit, bool narrowing, float frameTime);
    // The main camera toward `FOV` and the weapon camera toward 40 while aimed; back to 60 and 50 at
    // the given rates otherwise.
    static void zoomCameras(const rm::ObjectRef& mainCamera, const rm::ObjectRef& weaponCamera, bool aimed, int FOV,
                            float zoomSpeed, float mainBackRate, float weaponBackRate, float frameTime);

    // One frame of the spread, in whole steps (not scaled by the frame time); the lower bound wins
    // when the bounds cross.
    static void updateSpread(float& triggerTime, bool isFiring, float playerSpeed, float baseInaccuracy,
                             float maximumInaccuracy, float increase, float decrease);
    // Metres per second of the player object: its rigid body, or the character capsule it walks by.
    static float playerSpeed(const rm::ObjectRef& player);

    // Tips the pivot up by `kickUpside` degrees and sideways by a random amount; kicks accumulate.
    static void kickBack(const rm::ObjectRef& kickGO, float kickUpside, float kickSideways, rm::Random& random);

    // Switches the renderers under a weapon on or off; `muzzleFlashToo` false leaves those on objects
    // named "muzzle_flash" alone, which the muzzle flash drives.
    static void showRenderers(rm::SceneObject& weapon, bool on, bool muzzleFlashToo);
};
