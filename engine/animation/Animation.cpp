/*
 * Plays named clips on an object by keeping one state per clip, plus a temporary copy for each
 * queued play. Play, cross-fade, blend and stop requests alter those states at once, but clip time
 * and running fades move in advance, once per frame. advance steps the states, writes the blended
 * pose, stops what has ended and then starts queued copies whose turn has come; each of these
 * steps relies on the one before. The list owns its states through unique pointers, so a state
 * keeps its address while the list grows. lastSample_ records how far time has been sampled, which
 * lets a late request recover its share of the frame.
 */
#include "engine/animation/Animation.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace rm {

RM_DESCRIBE(Animation, "Animation") {
    c.about("Plays its object's named animation clips: play, cross-fade, queue, with speed, wrap mode and layer.");
    c.field("clip", &Animation::clip).means("the default clip");
    c.field("clips", &Animation::clips).means("every clip it can play, each by its name");
    c.field("playAutomatically", &Animation::playAutomatically).means("plays the default clip when the component starts");
    // Writes go through setWrapMode rather than to the field, so setting this property also
    // overwrites the wrap mode of the states that exist by then.
    c.property<WrapMode>("wrapMode", [](const Animation& a) { return a.wrapMode(); },
                         [](Animation& a, WrapMode m) { a.setWrapMode(m); }).means("what a clip does at its end, unless the clip says");
    // What plays is state: a copy starts from the scene's settings, not mid-clip.
    c.property<std::vector<std::string>>("playing", [](const Animation& a) { return a.playingNames(); },
                                         [](Animation&, const std::vector<std::string>&) {}, false).means("the clips playing now");
}

// ---- states -------------------------------------------------------------------------------------

void* AnimationState::operator new(std::size_t size) { return Component::allocateStorage(size); }
void AnimationState::operator delete(void* p, std::size_t size) noexcept { Component::releaseStorage(p, size); }

float AnimationState::length() const { return clip_ ? clip_->length : 0.0f; }

// Exceeds 1 once a looping clip has gone round: 2.5 s into a 2 s clip gives 1.25. A state without
// a clip, or with a clip of zero length, gives 0 instead of dividing by zero.
float AnimationState::normalizedTime() const {
    float l = length();
    return l > 0 ? time / l : 0.0f;
}

void AnimationState::setNormalizedTime(float t) { time = t * length(); }

// ---- set-up -------------------------------------------------------------------------------------

void Animation::awake() {
    // The clock starts at the present game time, so the first advance does not count the time that
    // passed before this component existed.
    lastSample_ = world().time().time;
    syncClips();
    world().system<AnimationSystem>().add(*this);
}

void Animation::start() {
    if (playAutomatically && clip) play(clip->name);
}

void Animation::onDestroy() { world().system<AnimationSystem>().remove(*this); }

// Adds the missing states and leaves the others alone, so it can run again at any time without
// disturbing playback. Clones are skipped in the comparison because a queued copy does not stand
// for the clip's own state.
void Animation::syncClips() {
    auto ensure = [this](const AnimationClip* c) {
        if (!c) return;
        for (auto& s : states_)
            if (!s->clone_ && s->name_ == c->name) return;
        addClip(c);
    };
    ensure(clip);
    for (const AnimationClip* c : clips) ensure(c);
}

void Animation::addClip(const AnimationClip* newClip, std::string name) {
    if (!newClip) {
        log().warning("Animation on '" + object().path() + "': addClip without a clip");
        return;
    }
    if (name.empty()) name = newClip->name;
    // A known name gets the new clip in its existing state, so time, weight, fade and pointers
    // already handed out all survive the swap.
    if (AnimationState* s = find(name)) {
        s->clip_ = newClip;
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name_ = name;
    s->base_ = name;
    s->clip_ = newClip;
    states_.push_back(std::move(s));
}

// Matching the base name as well takes the queued copies along, even ones that are playing. The
// states are destroyed, so pointers to them obtained earlier must not be used afterwards.
void Animation::removeClip(std::string_view name) {
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name_ == name || s->base_ == name; });
}

int Animation::clipCount() const {
    return static_cast<int>(std::count_if(states_.begin(), states_.end(), [](auto& s) { return !s->clone_; }));
}

AnimationState* Animation::find(std::string_view name) {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

// A miss triggers a sync before the second look, so a clip put into the public clip list after
// awake is found the first time it is asked for by name.
AnimationState* Animation::state(std::string_view name) {
    if (AnimationState* s = find(name)) return s;
    syncClips();
    return find(name);
}

AnimationState* Animation::findOrWarn(std::string_view name) {
    if (AnimationState* s = state(name)) return s;
    // insert reports true only when the name was not in the set yet, which limits the warning to
    // one per name even if a script asks every frame.
    if (warned_.insert(std::string(name)).second)
        log().warning("Animation on '" + object().path() + "': no clip named '" + std::string(name) + "'");
    return nullptr;
}

// The first setting that is not Default wins: the state's, then the clip's, then the component's,
// and Once if none is set. A clip marked Loop under a component set to ClampForever therefore
// loops, as long as its state is still Default.
WrapMode Animation::effectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (s.clip_ && s.clip_->wrapMode != WrapMode::Default) return s.clip_->wrapMode;
    if (wrapMode_ != WrapMode::Default) return wrapMode_;
    return WrapMode::Once;
}

// The mode is written into the states as well, where it outranks the clip's own. A state added
// later starts at Default, so for that one the clip's mode comes before this one.
void Animation::setWrapMode(WrapMode mode) {
    wrapMode_ = mode;
    for (auto& s : states_) s->wrapMode = mode;
}

// ---- state changes --------------------------------------------------------------------------------

// A request made after this frame's advance already sampled part of the frame gets that part back
// at the next advance, so every request counts from the start of the frame it was made in.
float Animation::frameLead() const {
    if (advancing_) return 0.0f;
    return static_cast<float>(std::max(0.0, lastSample_ - world().time().time));
}

// A state that is already enabled is left as it is, so playing a clip again while it runs does not
// restart it. A stopped state begins at whatever time it holds: 0 after stopState, or a value the
// game has set since.
void Animation::startState(AnimationState& s) {
    if (s.enabled) return;
    s.enabled = true;
    s.lead_ = frameLead();
    s.reachedEnd_ = false;
    s.stopNow_ = false;
    if (s.speed < 0 && s.time <= 0) s.time = s.length();  // backwards from the end
}

// Clears playback only; speed, wrap mode and layer stay for the next play. Clearing the pending
// flag also cancels a queued copy, which dropStoppedClones can then remove. Nothing is erased
// here, so callers may use this while looping over the states.
void Animation::stopState(AnimationState& s) {
    s.enabled = false;
    s.pending_ = false;
    s.time = 0;
    s.weight = 0;
    s.lead_ = 0;
    s.fade_ = {};
    s.reachedEnd_ = false;
    s.stopNow_ = false;
}

void Animation::fadeState(AnimationState& s, float to, float length, bool stopAtEnd) {
    // Written as a negated test so that a NaN length also takes the immediate path, along with
    // zero and negative ones, and never reaches the division below.
    if (!(length > 0)) {
        s.fade_ = {};
        s.weight = to;
        if (stopAtEnd && to <= 0) stopState(s);
        return;
    }
    s.fade_.active = true;
    s.fade_.to = to;
    // The rate is in weight per second for a full change from 0 to 1. A length of 0.3 s gives
    // about 3.33, so a state at weight 0.5 fades out in 0.15 s, not 0.3 s.
    s.fade_.rate = 1 / length;
    s.fade_.lead = frameLead();
    s.fade_.stopAtEnd = stopAtEnd;
}

// A pending queued copy is not enabled, so neither a play nor a cross-fade of another clip cancels
// it, even with StopAll.
static bool affected(const AnimationState& o, const AnimationState& keep, PlayMode mode) {
    return &o != &keep && o.enabled && (mode == PlayMode::StopAll || o.layer == keep.layer);
}

void Animation::stopOthers(const AnimationState& keep, PlayMode mode) {
    for (auto& o : states_)
        if (affected(*o, keep, mode)) stopState(*o);
}

void Animation::fadeOthers(const AnimationState& keep, float length, PlayMode mode) {
    for (auto& o : states_)
        if (affected(*o, keep, mode)) fadeState(*o, 0, length, true);
}

// Common path of play, cross-fade and queued starts. In both branches the state's old fade is
// replaced, so a clip that was fading out toward a stop is caught and kept playing when it is
// asked for again.
void Animation::crossFadeState(AnimationState& s, float fadeLength, PlayMode mode) {
    if (!(fadeLength > 0)) {
        stopOthers(s, mode);
        startState(s);
        s.weight = 1;
        s.fade_ = {};
        return;
    }
    fadeOthers(s, fadeLength, mode);
    // Must be read before startState sets the flag. A state that was off fades in from 0, while
    // one already playing goes on from its present weight, which avoids a jump in the pose.
    bool wasOn = s.enabled;
    startState(s);
    if (!wasOn) s.weight = 0;
    fadeState(s, 1, fadeLength, false);
}

// Destroys finished copies, so a pointer returned by a queued play is valid only until that copy
// stops and this runs. It must not be called inside a loop over the states, since it erases from
// the list.
void Animation::dropStoppedClones() {
    std::erase_if(states_, [](const std::unique_ptr<AnimationState>& s) { return s->clone_ && !s->enabled && !s->pending_; });
}

bool Animation::play(PlayMode mode) {
    if (!clip) return false;
    return play(clip->name, mode);
}

bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* s = findOrWarn(name);
    if (!s) return false;
    crossFadeState(*s, 0, mode);
    dropStoppedClones();
    return true;
}

bool Animation::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
    AnimationState* s = findOrWarn(name);
    if (!s) return false;
    crossFadeState(*s, fadeLength, mode);
    dropStoppedClones();
    return true;
}

// The copy takes speed, wrap mode and layer from the original as they are now; later changes to
// the original do not reach it. It has its own time and weight, so a clip can be queued behind
// itself.
AnimationState* Animation::crossFadeQueued(std::string_view name, float fadeLength, QueueMode queue, PlayMode mode) {
    AnimationState* original = findOrWarn(name);
    if (!original) return nullptr;
    auto copy = std::make_unique<AnimationState>();
    AnimationState& q = *copy;
    q.name_ = original->base_ + " - Queued Clone";
    q.base_ = original->base_;
    q.clip_ = original->clip_;
    q.speed = original->speed;
    q.wrapMode = original->wrapMode;
    q.layer = original->layer;
    q.clone_ = true;
    q.pending_ = true;
    q.queueFade_ = fadeLength;
    q.queueStopAll_ = mode == PlayMode::StopAll;
    states_.push_back(std::move(copy));
    // Pending copies do not make the layer busy. On an idle layer the first queued play therefore
    // starts at once, and a second one then finds it playing and waits.
    bool layerBusy = std::any_of(states_.begin(), states_.end(), [&](auto& o) {
        return o.get() != &q && o->enabled && !o->pending_ && o->layer == q.layer;
    });
    if (queue == QueueMode::PlayNow || !layerBusy) {
        q.pending_ = false;
        crossFadeState(q, fadeLength, mode);
    }
    dropStoppedClones();
    return &q;
}

AnimationState* Animation::playQueued(std::string_view name, QueueMode queue, PlayMode mode) {
    return crossFadeQueued(name, 0, queue, mode);
}

void Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = findOrWarn(name);
    if (!s) return;
    if (!s->enabled) {
        // A state that is off has no weight to fade away, so a target of 0 must not start it.
        if (targetWeight <= 0) return;
        startState(*s);
        s->weight = 0;
    }
    // The last argument keeps the state enabled when it arrives at 0: it goes on running unseen in
    // the pose and can be blended back in without losing its place.
    fadeState(*s, targetWeight, fadeLength, false);
}

void Animation::stop() {
    for (auto& s : states_) stopState(*s);
    dropStoppedClones();
}

void Animation::stop(std::string_view name) {
    for (auto& s : states_)
        if (s->name_ == name || s->base_ == name) stopState(*s);
    dropStoppedClones();
}

void Animation::rewind() {
    for (auto& s : states_) s->time = 0;
}

// Finds the state by its exact name, so queued copies keep their time, unlike stop by name, which
// also matches the base name.
void Animation::rewind(std::string_view name) {
    if (AnimationState* s = findOrWarn(name)) s->time = 0;
}

// A clip held at its end by ClampForever stays enabled and so still counts; a queued copy that is
// waiting does not.
bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::isPlaying(std::string_view name) const {
    return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->enabled && s->base_ == name; });
}

std::vector<std::string> Animation::playingNames() const {
    std::vector<std::string> out;
    for (auto& s : states_)
        if (s->enabled) out.push_back(s->name_);
    return out;
}

// ---- the frame ----------------------------------------------------------------------------------

static float sampleTime(const AnimationState& s, WrapMode wrap) {
    // Looping states let their time run on past the length, so it is folded into the clip only
    // here, for sampling. A clip of zero length yields 0 and never reaches the folding.
    float l = s.length();
    if (!(l > 0)) return 0.0f;
    switch (wrap) {
        case WrapMode::Loop: return math::repeat(s.time, l);
        case WrapMode::PingPong: return math::pingPong(s.time, l);
        default: return std::clamp(s.time, 0.0f, l);
    }
}

// Frame times do not add up exactly in floats: ten frames of 0.1 s must still end a 1 s clip.
static bool atEnd(const AnimationState& s) {
    constexpr float kSlack = 1e-5f;
    return s.speed >= 0 ? s.time >= s.length() - kSlack : s.time <= kSlack;
}

void Animation::advance(double sample, bool paused) {
    float elapsed = static_cast<float>(std::max(0.0, sample - lastSample_));
    // Updated before the paused return, so time spent switched off is dropped and the clip does
    // not leap ahead when it is switched on again.
    lastSample_ = sample;
    if (paused) {
        // Nothing runs while the component is off; what was asked for meanwhile starts fresh.
        for (auto& s : states_) s->lead_ = 0, s->fade_.lead = 0;
        return;
    }
    advancing_ = true;
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled || s.pending_) continue;
        // The lead is used once and then cleared. A clip started late in a 0.02 s frame moves by
        // 0.04 s at the next advance if that frame is equally long.
        float e = elapsed + s.lead_;
        s.lead_ = 0;
        float l = s.length();
        float before = s.time;
        s.time += e * s.speed;
        s.reachedEnd_ = false;
        switch (effectiveWrap(s)) {
            case WrapMode::Loop:
            case WrapMode::PingPong:
                // A cycle ends when the whole number of lengths passed changes: with a 2 s clip,
                // going from 1.9 to 2.05 moves it from 0 to 1. For PingPong each single leg
                // counts. The length test comes first so that an empty clip ends every frame
                // without a division by zero.
                s.reachedEnd_ = !(l > 0) || std::floor(before / l) != std::floor(s.time / l);
                break;
            case WrapMode::ClampForever:
                s.time = std::clamp(s.time, 0.0f, l);
                s.reachedEnd_ = atEnd(s);
                break;
            default:  // once
                if (atEnd(s)) {
                    s.time = std::clamp(s.time, 0.0f, l);
                    s.reachedEnd_ = true;
                    s.stopNow_ = true;  // after this frame's pose shows its last key
                }
        }
        if (s.fade_.active) {
            // The fade has its own lead because a clip that has long been running may be given a
            // new fade late in a frame, which must shift the fade but not the clip's time.
            float step = (elapsed + s.fade_.lead) * s.fade_.rate;
            s.fade_.lead = 0;
            float gap = s.fade_.to - s.weight;
            // Once the rest is no larger than one step the weight lands exactly on the target, so
            // it neither overshoots nor swings around it. A 0.3 s fade in 0.1 s frames gives about
            // 0.33, 0.67 and 1.
            bool arrived = std::fabs(gap) <= step + 1e-5f;  // float frame times do not add up exactly
            s.weight = arrived ? s.fade_.to : s.weight + (gap > 0 ? step : -step);
            if (arrived) {
                s.fade_.active = false;
                if (s.fade_.stopAtEnd && s.fade_.to <= 0) s.stopNow_ = true;
            }
        }
    }
    // Has to come before the stops, because stopState sets time and weight to 0 and the final pose
    // would be lost.
    applyPose();
    for (auto& s : states_)
        if (s->stopNow_) stopState(*s);
    // Runs after the stops, so clips that ended this frame no longer hold the queue. A copy
    // started here has not reached its end, so a second copy waiting in the same layer is held
    // back and they play one after another.
    for (auto& s : states_)
        if (s->pending_ && othersDone(*s)) {
            s->pending_ = false;
            crossFadeState(*s, s->queueFade_, s->queueStopAll_ ? PlayMode::StopAll : PlayMode::StopSameLayer);
        }
    advancing_ = false;
    dropStoppedClones();
}

bool Animation::othersDone(const AnimationState& q) const {
    for (auto& o : states_) {
        if (o.get() == &q || !o->enabled || o->pending_ || o->layer != q.layer) continue;
        // Only a fade that ends in a stop counts as leaving; a state blended down to 0 still holds
        // up the queue until it reaches its end.
        bool leaving = o->fade_.active && o->fade_.stopAtEnd;
        if (!o->reachedEnd_ && !leaving) return false;
    }
    return true;
}

void Animation::applyPose() {
    // Higher layers first; within a layer weights above 1 in sum are scaled down; what the layers
    // leave over keeps the object's own pose (a clip fading in from nothing eases the object in).
    auto& layers = poseLayers_;
    layers.clear();
    // Clips without keys are left out, so those that only time something never take a share of the
    // pose. If no clip has keys, the object's transform is not touched at all.
    for (auto& s : states_)
        if (s->enabled && s->weight > 0 && s->clip_ && (s->clip_->hasPositions() || s->clip_->hasRotations()))
            layers.push_back(s->layer);
    if (layers.empty()) return;
    std::sort(layers.begin(), layers.end(), std::greater<>());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());

    SceneObject& o = object();
    // Positions and rotations are blended in separate passes because a clip may have only one
    // kind. A rotation clip on a high layer then leaves the position to the layers below.
    for (int track = 0; track < 2; ++track) {
        bool positions = track == 0;
        float remaining = 1, total = 0;
        Vec3 pos(0.0f);
        Quat rot = math::identity();
        for (int layer : layers) {
            float sum = 0;
            for (auto& s : states_)
                if (s->enabled && s->layer == layer && s->weight > 0 && s->clip_ &&
                    (positions ? s->clip_->hasPositions() : s->clip_->hasRotations()))
                    sum += s->weight;
            if (sum <= 0) continue;
            float norm = sum > 1 ? 1 / sum : 1;
            for (auto& s : states_) {
                if (!s->enabled || s->layer != layer || s->weight <= 0 || !s->clip_) continue;
                if (!(positions ? s->clip_->hasPositions() : s->clip_->hasRotations())) continue;
                // Say layer 1 holds one clip at weight 0.75 and layer 0 two at weight 1. The first
                // gets 0.75 and leaves 0.25; the lower sum of 2 is scaled by 0.5, so each of those
                // gets 0.125 and the total is 1.
                float c = remaining * s->weight * norm;
                float t = sampleTime(*s, effectiveWrap(*s));
                // Rotations cannot be summed like positions, so each is mixed into the running
                // result by its share of the total so far. Three equal shares use factors of 1,
                // 1/2 and 1/3.
                if (positions) pos += s->clip_->positionAt(t) * c;
                else rot = total <= 0 ? s->clip_->rotationAt(t) : math::slerp(rot, s->clip_->rotationAt(t), c / (total + c));
                total += c;
            }
            remaining *= 1 - std::min(sum, 1.0f);
            if (remaining <= 0) break;
        }
        if (total <= 0) continue;
        // The position sum already carries its weights, so only the object's own position is
        // scaled, by what is left. The rotation is a complete one, so the total serves as its
        // blend factor instead.
        if (positions) o.setLocalPosition(pos + o.localPosition() * (1 - total));
        else o.setLocalRotation(total >= 1 ? rot : math::slerp(o.localRotation(), rot, total));
    }
}

}  // namespace rm
