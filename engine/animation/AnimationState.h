#pragma once
// One named clip on an animated object, with its own playback state. The game reads and writes
// these directly (`animation.state("Fire")->speed = 2`).
#include "engine/animation/WrapMode.h"

#include <cstddef>
#include <string>

namespace rm {

class AnimationClip;

class AnimationState {
public:
    // From the components' pool: every animated copy a level spawns makes its states anew.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    const std::string& name() const { return name_; }
    const AnimationClip* clip() const { return clip_; }
    float length() const;  // the clip's length in seconds

    float speed = 1;                        // negative plays backwards
    WrapMode wrapMode = WrapMode::Default;  // see WrapMode.h
    int layer = 0;                          // higher layers override lower ones
    float weight = 0;                       // share in the pose; 1 once fully faded in
    float time = 0;                         // seconds into the clip; loops count on past the length
    bool enabled = false;                   // playing (or held by ClampForever)

    float normalizedTime() const;
    void setNormalizedTime(float t);
    // A copy made by a queued play; it goes away when it stops.
    bool isQueuedClone() const { return clone_; }
    const std::string& clipName() const { return base_; }  // the name the clone was queued under

private:
    friend class Animation;
    // A fade moves the weight toward `to` at a whole weight per fade length, so a fade asked for
    // again every frame (the usual way to keep a clip faded in) does not slow down.
    struct Fade {
        bool active = false;
        float to = 0, rate = 0, lead = 0;
        bool stopAtEnd = false;
    };
    std::string name_, base_;
    const AnimationClip* clip_ = nullptr;
    float lead_ = 0;          // time of the current frame already sampled before this state started
    bool clone_ = false;
    bool pending_ = false;    // a queued clone waiting for its turn
    bool queueCompleteOthers_ = true;
    bool queueStopAll_ = false;
    float queueFade_ = 0;
    bool reachedEnd_ = false; // this frame's advance reached the end of the clip (or of a cycle)
    bool stopNow_ = false;
    Fade fade_;
};

}  // namespace rm
