/*
 * Runs a callback after a delay as a coroutine on the given component, and remembers that
 * component in a slot shared through Device.
 */
#include "game/services/Timer.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

using namespace rm;

namespace {
struct TimerSlot {
    Ref<Component> behaviour;
};

// Parameters by value: the routine outlives the call.
Routine runLater(float delay, Timer::Task task) {
    co_await waitSeconds(delay);
    // Calling an empty std::function would throw, so an empty task just ends the routine.
    if (task) task();
}
}  // namespace

void Timer::Schedule(Component& behaviour, float delay, Task task) {
    behaviour.world().system<Device>().shared<TimerSlot>().behaviour = Ref<Component>(&behaviour);
    behaviour.startRoutine(runLater(delay, std::move(task)));
}

Component* Timer::behaviour(World& world) { return world.system<Device>().shared<TimerSlot>().behaviour.get(); }
