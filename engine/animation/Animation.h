#pragma once
// Animation of an object by named clips: a state per clip (time, speed, wrap mode, layer, weight),
// play, cross-fade, queued plays, rewind and stop. The animation system advances every state once
// a frame, right after the per-frame entries, and puts the object into the pose the playing clips'
// keys give, so late entries see this frame's pose.
//
// Timing: whatever a frame asks for takes effect as of that frame's start. A clip played in a
// per-frame entry, in a routine or in the GUI pass has run one frame's time by the next frame, and
// a cross-fade of 0.3 s asked for at game time t has finished in the frame that starts at t + 0.3.
// A queued play waits until every other clip playing in its layer has reached its end (a looping
// clip: the end of its current cycle; a clip fading out counts as done) and then starts at the end
// of that frame with its own cross-fade.
#include "engine/animation/AnimationState.h"
#include "engine/animation/WrapMode.h"
#include "engine/core/Component.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

class AnimationClip;

enum class PlayMode { StopSameLayer, StopAll };
enum class QueueMode { CompleteOthers, PlayNow };

class Animation : public Component {
    RM_COMPONENT_CLASS(Animation)

public:
    static constexpr float kDefaultFade = 0.3f;

    const AnimationClip* clip = nullptr;       // the default clip
    // Every clip; a state each, named by the clip. On the components' pool: each animated copy a
    // level spawns takes its template's list.
    std::vector<const AnimationClip*, ComponentStorage<const AnimationClip*>> clips;
    bool playAutomatically = true;             // play the default clip when the component starts

    // Each returns false (or nullptr) for an unknown name and says so in the log once per name.
    bool play(PlayMode mode = PlayMode::StopSameLayer);  // the default clip
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    bool crossFade(std::string_view name, float fadeLength = kDefaultFade, PlayMode mode = PlayMode::StopSameLayer);
    AnimationState* crossFadeQueued(std::string_view name, float fadeLength = kDefaultFade,
                                    QueueMode queue = QueueMode::CompleteOthers, PlayMode mode = PlayMode::StopSameLayer);
    AnimationState* playQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                               PlayMode mode = PlayMode::StopSameLayer);
    // Fades one state toward a weight without touching the others.
    void blend(std::string_view name, float targetWeight = 1, float fadeLength = kDefaultFade);
    void stop();                       // every state, and drops queued plays
    void stop(std::string_view name);  // that state and its queued copies
    void rewind();
    void rewind(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;  // queued copies that play count too

    AnimationState* state(std::string_view name);
    AnimationState* operator[](std::string_view name) { return state(name); }
    void addClip(const AnimationClip* newClip, std::string name = {});  // name defaults to the clip's
    void removeClip(std::string_view name);
    int clipCount() const;
    std::vector<std::string> playingNames() const;

    // The default wrap mode. Setting it sets every state's wrap mode too, so a state that should
    // differ is set after it.
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode);

    void awake() override;
    void start() override;
    void onDestroy() override;

    // The animation system's frame step: advance from the last sample to `sampleTime` (the end of
    // the current frame) and apply the pose. A paused animation (off, or on an inactive object)
    // only keeps its clock.
    void advance(double sampleTime, bool paused);

private:
    AnimationState* find(std::string_view name);
    AnimationState* findOrWarn(std::string_view name);
    void syncClips();
    WrapMode effectiveWrap(const AnimationState& s) const;
    float frameLead() const;
    void startState(AnimationState& s);
    void stopState(AnimationState& s);
    void fadeState(AnimationState& s, float to, float length, bool stopAtEnd);
    void stopOthers(const AnimationState& keep, PlayMode mode);
    void fadeOthers(const AnimationState& keep, float length, PlayMode mode);
    void crossFadeState(AnimationState& s, float fadeLength, PlayMode mode);
    bool othersDone(const AnimationState& queued) const;
    void applyPose();
    void dropStoppedClones();

    std::vector<std::unique_ptr<AnimationState>, ComponentStorage<std::unique_ptr<AnimationState>>> states_;
    std::vector<int, ComponentStorage<int>> poseLayers_;  // applyPose's, kept for its storage
    WrapMode wrapMode_ = WrapMode::Default;
    double lastSample_ = 0;
    bool advancing_ = false;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace rm
