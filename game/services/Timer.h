#pragma once
// A delayed task: Schedule starts, on the given component, a timed routine that waits `delay`
// seconds of game time and then runs the task, unless the component's object was destroyed or
// deactivated in the meantime (which ends the routine). The component last given is kept
// class-wide, for the run.
#include "engine/core/Component.h"

#include <functional>

class Timer {
public:
    using Task = std::function<void()>;
    static void Schedule(rm::Component& behaviour, float delay, Task task);
    static rm::Component* behaviour(rm::World& world);
};
