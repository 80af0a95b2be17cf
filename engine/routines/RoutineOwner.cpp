#include "engine/routines/RoutineOwner.h"

#include "engine/routines/RoutineScheduler.h"

namespace rm {

RoutineOwner::~RoutineOwner() {
    closed = true;  // destructors of the routines' locals must not start new ones here
    if (scheduler_) scheduler_->killAll(*this);
}

}  // namespace rm
