/*
 * Polls the screen size and orientation in a routine and reports changes to subscribers. The last
 * seen values, the delay, the alive flag and the two events sit in one ClassState shared through
 * the Device, so the OrientationChange objects of a world work on the same data. start() launches
 * the routine; onDestroy() clears the flag, which ends the loops of the others too.
 */
#include "game/mobile/OrientationChange.h"

#include "engine/core/World.h"

using namespace rm;

namespace {
// Flat and unknown poses do not count, so a phone laid down and picked up again in the same pose
// causes no report.
bool isReal(DeviceOrientation o) {
    return o != DeviceOrientation::Unknown && o != DeviceOrientation::FaceUp && o != DeviceOrientation::FaceDown;
}
}  // namespace

RM_DESCRIBE(OrientationChange, "OrientationChange") {
    c.about("Checks the screen size and the device orientation every CheckDelay seconds and tells its subscribers of changes.");
    // The class-wide values, shown on every OrientationChange of the dump.
    c.property<float>("CheckDelay", [](const OrientationChange& o) { return OrientationChange::of(o.world()).CheckDelay; },
                      [](OrientationChange& o, float v) { OrientationChange::of(o.world()).CheckDelay = v; }, false)
        .means("seconds between two checks; one value for the whole class");
    // The setter is empty because the value is measured: CheckForChange() writes it.
    c.property<Vec2>("resolution", [](const OrientationChange& o) { return OrientationChange::of(o.world()).resolution; },
                     [](OrientationChange&, Vec2) {}, false).means("the screen size last seen, pixels");
    c.property<DeviceOrientation>("orientation", [](const OrientationChange& o) { return OrientationChange::of(o.world()).orientation; },
                                  [](OrientationChange&, DeviceOrientation) {}, false)
        .means("the device orientation last seen; lying flat does not count");
    c.property<bool>("isAlive", [](const OrientationChange& o) { return OrientationChange::of(o.world()).isAlive; },
                     [](OrientationChange&, bool) {}, false)
        .means("checks go on; false for the rest of the run once an OrientationChange is destroyed");
}

OrientationChange::ClassState& OrientationChange::of(World& world) { return world.system<Device>().shared<ClassState>(); }

void OrientationChange::start() { startRoutine(CheckForChange()); }

void OrientationChange::onDestroy() { of(world()).isAlive = false; }

Routine OrientationChange::CheckForChange() {
    Device& device = world().system<Device>();
    {
        // Takes a first reading so that the start itself is not reported as a change. The
        // orientation is stored unfiltered here, so a phone that starts flat gives a report at its
        // first real pose.
        ClassState& s = of(world());
        s.resolution = Vec2(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
        s.orientation = device.orientation();
    }
    // Tested again after each wait, so a flag cleared meanwhile ends the routine without another
    // check.
    while (of(world()).isAlive) {
        ClassState& s = of(world());
        if (static_cast<float>(device.screenWidth()) != s.resolution.x || static_cast<float>(device.screenHeight()) != s.resolution.y) {
            // Stored before the report, so a subscriber that reads the shared state finds the new
            // size there.
            s.resolution = Vec2(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
            s.OnResolutionChange.report(s.resolution);
        }
        DeviceOrientation now = device.orientation();
        if (isReal(now) && now != s.orientation) {
            s.orientation = now;
            s.OnOrientationChange.report(now);
        }
        // The delay is read anew each round: a changed CheckDelay counts from the next wait, not
        // the one under way.
        co_await waitSeconds(s.CheckDelay);
    }
}
