#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animation.h"
#include "engine/core/World.h"

#include <algorithm>

namespace rm {

void AnimationSystem::add(Animation& a) {
    if (std::find(animations_.begin(), animations_.end(), &a) == animations_.end()) animations_.push_back(&a);
}

void AnimationSystem::remove(Animation& a) { std::erase(animations_, &a); }

void AnimationSystem::afterUpdate() {
    const Time& t = world_.time();
    double sample = t.time + t.deltaTime;
    // By index: a pose change never creates animations, but a test's hook might.
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        Animation* a = animations_[i];
        a->advance(sample, !a->isActiveAndEnabled());
    }
}

}  // namespace rm
