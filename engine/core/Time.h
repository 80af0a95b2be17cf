#pragma once
#include <cstdint>

namespace rm {

// Game time advances by frame time x time scale. In a physics-step entry deltaTime is the step.
struct Time {
    double time = 0;                  // game seconds at the start of this frame (scaled)
    double unscaledTime = 0;
    float deltaTime = 0;              // scaled frame time, or the physics step inside physics entries
    float unscaledDeltaTime = 0;
    float frameTime = 1.0f / 60.0f;   // the fixed frame length of a headless run
    float fixedDeltaTime = 0.02f;     // physics step length, settable at run time
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // at most this much scaled time is simulated per frame
    std::uint64_t frameCount = 0;     // frames completed before this one
    bool inFixedStep = false;
};

}  // namespace rm
