#pragma once
// The world: every scene object, the frame loop, time, the random source, input, timed routines,
// deferred calls and the subsystems.
//
// The frame (step), in this order:
//   1. input for the frame is sampled;
//   2. objects created since the last frame that are active get their start entries (parents
//      before children, in creation order);
//   3. zero or more physics steps by an accumulator of scaled time: physics-step entries, then
//      the physics subsystem steps and delivers its callbacks;
//   4. per-frame entries;
//   5. timed routines whose wait has ended resume, then deferred calls that are due run;
//   6. late per-frame entries;
//   7. the GUI pass;
//   8. objects marked for destruction are destroyed (their routines end); delayed destroys due.
// Then game time advances by frame time x time scale.
//
// Structural changes during a traversal are safe: destruction applies at step 8 (or at once with
// destroyNow, whose memory still lives until step 8); entry lists are walked by index and skip
// components that left; broadcasts walk a snapshot of the subtree.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/routines/Routine.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rm {

struct WorldOptions {
    std::uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    float fixedDeltaTime = 0.02f;
};

// One field of a trace event; `json` is already JSON text.
struct TraceField {
    std::string key;
    std::string json;
};
std::string jsonString(std::string_view s);
std::string jsonNumber(double v);

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ----
    SceneObject& createObject(std::string_view name, SceneObject* parent = nullptr);
    // Template objects live outside the scene: never updated, never found, only copied.
    SceneObject& createTemplateObject(std::string_view name, SceneObject* parent = nullptr);
    void registerTemplate(const std::string& name, SceneObject& root);
    SceneObject* findTemplate(std::string_view name) const;

    // A deep copy of `original` and its tree, with every component and field value; references
    // that pointed inside the original point at the copies. Awake entries run once the whole copy
    // is built. Logs an error and returns nullptr when the original is missing.
    SceneObject* spawn(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    SceneObject* spawn(const ObjectRef& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr) {
        return spawn(original.get(), position, rotation, parent, original.isSet());
    }
    SceneObject* spawn(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent, bool wasSet);
    SceneObject* spawnTemplate(std::string_view templateName, Vec3 position, Quat rotation);

    void destroy(SceneObject& obj, float delaySeconds = 0.0f);  // at the end of the frame, or later
    void destroyNow(SceneObject& obj);
    void destroy(Component& c);                                 // at the end of the frame

    SceneObject* find(std::string_view nameOrPath) const;      // active objects only
    SceneObject* findWithTag(std::string_view tag) const;      // the first in scene order
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    const std::vector<SceneObject*>& roots() const;  // live root objects, in scene order
    // Every live scene object (not templates), depth first in scene order.
    std::vector<SceneObject*> allObjects() const;
    // The first live component of class T (or derived from it) on an active object, from the
    // per-class index (see objectsOfType).
    template <class T>
    T* findObjectOfType() const;
    // The same as a new vector, in scene order (depth first): a walk of the whole scene, for
    // callers that need that order; per-frame searches use objectsOfType.
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    // Every live component of class T (or derived from it) on an active scene object, in the order
    // they were added, from the index the world keeps per class: no walk of the scene, no cast, no
    // allocation. Components added while the range is walked are met too.
    template <class T>
    class Components;
    template <class T>
    Components<T> objectsOfType() const;

    // Objects created between begin and end get their awake entries only at the end, after every
    // object of the batch exists and references are wired (scene loading, spawning). Nests.
    void beginAwakeBatch() { ++awakeBatch_; }
    void endAwakeBatch();

    // Room for the world to hold as many objects again as it holds now without the heap: shells
    // for new objects (with room for a few components and children each) and space in the world's
    // lists and tables. Scene loading calls it, so a level that fills with bodies, decals and
    // sounds as it is played makes them from storage it already has.
    void reserveForGrowth();

    // ---- messages ----
    // Every component of each reached active object that has a method of that name is called.
    // Returns the number of receivers reached.
    int sendMessage(SceneObject& target, MessageName name, const MessageArg& arg, SendOptions opt);
    int sendMessageUpwards(SceneObject& target, MessageName name, const MessageArg& arg, SendOptions opt);
    int broadcastMessage(SceneObject& target, MessageName name, const MessageArg& arg, SendOptions opt);

    // ---- routines and deferred calls ----
    RoutineScheduler& routines() { return *routines_; }
    void invoke(Component& c, std::string_view method, float delay);
    void cancelInvoke(const Component& c, std::string_view method);  // empty method: all of them
    bool isInvoking(const Component& c, std::string_view method) const;

    // ---- the frame ----
    void step();
    void run(std::uint64_t frames) {
        for (std::uint64_t i = 0; i < frames; ++i) step();
    }
    void runSeconds(double seconds);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
    void setFixedDeltaTime(float s) { time_.fixedDeltaTime = s > 0.0001f ? s : 0.0001f; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    // Bumped by every pose change of any object, so a subsystem can skip re-reading poses when
    // nothing moved since it last looked.
    std::uint64_t poseEpoch() const { return poseEpoch_; }
    // An object whose pose a subsystem watches is listed when its pose changes (once until the list
    // is taken), so the subsystem can look at just those rather than at everything it keeps. One
    // subsystem takes the list (physics); objects freed before that leave it.
    void watchPose(SceneObject& o);
    // The objects listed since the last take, swapped into out (its old contents are dropped).
    void takeMovedPoses(std::vector<SceneObject*>& out);
    const WorldOptions& options() const { return options_; }

    // ---- subsystems ----
    template <class S>
    S& system();  // created on first use with S(World&)
    template <class S>
    S* findSystem() const;
    void forEachSystem(const std::function<void(System&)>& fn);

    // ---- trace ----
    using TraceSink = std::function<void(const std::string& kind, const std::vector<TraceField>& fields)>;
    void setTraceSink(TraceSink sink) { trace_ = std::move(sink); }
    bool tracing() const { return static_cast<bool>(trace_); }
    void trace(const std::string& kind, std::vector<TraceField> fields);

    // A spawn's originals and their copies.
    using CopyMap = std::vector<std::pair<const SceneObject*, SceneObject*>>;

    // Handle tables (used by ObjectRef and Ref).
    const ObjectTable& objectTable() const { return objects_; }
    const ComponentTable& componentTable() const { return componentTable_; }

private:
    friend class SceneObject;
    friend class Component;

    SceneObject& newObject(std::string_view name, SceneObject* parent, bool isTemplate);
    void keepForReuse(std::unique_ptr<SceneObject> freed);
    // f(child) for each child of o as the list is now: f may re-parent or destroy. The copies are
    // kept per depth of nesting for their storage.
    template <class F>
    void forEachChildAsNow(const SceneObject& o, F&& f);
    void attachComponent(SceneObject& obj, std::unique_ptr<Component> c, const ClassInfo& info);
    void runAwake(SceneObject& obj);  // awake for every component of the subtree that is active
    void awakeComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void activationChanged(SceneObject& obj, bool nowActive);
    void markDestroyed(SceneObject& obj);  // handles invalid, routines ended, onDestroy called
    void freeObject(SceneObject* obj);
    void runStarts();
    void runEntryList(std::vector<Component*>& list, void (Component::*entry)());
    void runDeferred();
    void processDestroys();
    int deliver(SceneObject& obj, std::uint32_t messageId, const MessageArg& arg);
    // The objects a send upwards or a broadcast reaches, taken before the first delivery.
    struct SnapshotScratch {
        explicit SnapshotScratch(World& w);
        ~SnapshotScratch();
        World& world;
        std::vector<ObjectRef>& refs;
    };
    std::deque<std::vector<ObjectRef>> snapshots_;  // by depth of nested sends; grows in place
    std::size_t snapshotDepth_ = 0;
    [[gnu::cold]] void missingReceiver(SceneObject& target, MessageName name, const char* delivery);
    [[gnu::cold, gnu::noinline]] void traceMessage(const SceneObject& target, MessageName name, const char* delivery, int reached);
    SceneObject* cloneTree(const SceneObject& src, SceneObject* parent, CopyMap& map,
                           std::vector<std::pair<Component*, const Component*>>& comps);

    WorldOptions options_;
    Time time_;
    Random random_;
    Input input_;
    std::unique_ptr<RoutineScheduler> routines_;
    ObjectTable objects_;
    ComponentTable componentTable_;
    std::uint64_t nextId_ = 1;
    std::uint64_t poseEpoch_ = 0;
    std::vector<SceneObject*> movedPoses_;  // watched objects moved since the last take
    mutable std::vector<SceneObject*> roots_;  // may hold destroyed roots until compacted
    std::vector<std::unique_ptr<SceneObject>> owned_;  // every object, scene or template
    std::vector<SceneObject*> graveyard_;              // destroyed, freed at the end of the frame
    static constexpr std::size_t kReusableObjects = 1024;
    static constexpr std::size_t kShellComponents = 8, kShellChildren = 4;  // room in a reserved shell
    std::vector<std::unique_ptr<SceneObject>> reusable_;  // freed shells, for the next objects made
    std::vector<SceneObject*> toDestroy_;
    std::vector<Component*> componentsToDestroy_;
    std::vector<ObjectRef> lonelyDestroys_;  // objects that lost a component this frame
    struct DelayedDestroy {
        double time;
        std::uint64_t seq;
        ObjectRef obj;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<DelayedDestroy> dueDestroys_;  // the end of frame's, kept for its storage
    std::map<std::string, ObjectRef, std::less<>> templates_;

    std::vector<Component*> pendingStart_;
    std::vector<Component*> fixedList_, updateList_, lateList_, guiList_;
    bool listsDirty_ = false;
    mutable bool rootsDirty_ = false;
    int awakeBatch_ = 0;
    std::vector<Component*> awakeQueue_;
    std::vector<Component*> spareComponents_;  // storage for the component lists a walk takes whole
    std::vector<SceneObject*> spareObjects_;
    std::deque<std::vector<SceneObject*>> childLists_;  // forEachChildAsNow's copies, per depth
    std::size_t childListDepth_ = 0;
    CopyMap spawnMap_;
    std::vector<std::pair<Component*, const Component*>> spawnComponents_;

    struct Deferred {
        double time;
        std::uint64_t seq;
        Ref<Component> target;
        std::string method;
        bool operator>(const Deferred& o) const { return time != o.time ? time > o.time : seq > o.seq; }
    };
    std::vector<Deferred> deferred_;  // a min-heap
    std::uint64_t seq_ = 0;

    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemByType_;
    // Per class: every component of that class or a derived one on a scene object, in the order
    // added; destroyed ones leave at the end of the frame.
    std::unordered_map<const ClassInfo*, std::vector<Component*>> byClass_;
    bool byClassDirty_ = false;
    const std::vector<Component*>* indexOf(const ClassInfo& info) const {
        auto it = byClass_.find(&info);
        return it == byClass_.end() ? nullptr : &it->second;
    }
    double accumulator_ = 0;
    bool quit_ = false;
    bool inStep_ = false;
    TraceSink trace_;
};

template <class S>
S& World::system() {
    auto it = systemByType_.find(typeid(S));
    if (it != systemByType_.end()) return static_cast<S&>(*it->second);
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    systemByType_[typeid(S)] = s.get();
    // Keep systems ordered by their order(), ties in creation order.
    auto pos = systems_.begin();
    while (pos != systems_.end() && (*pos)->order() <= ref.order()) ++pos;
    systems_.insert(pos, std::move(s));
    return ref;
}

template <class S>
S* World::findSystem() const {
    auto it = systemByType_.find(typeid(S));
    return it == systemByType_.end() ? nullptr : static_cast<S*>(it->second);
}

template <class T>
class World::Components {
public:
    class iterator {
    public:
        iterator(const std::vector<Component*>* list, std::size_t i) : list_(list), i_(i) { skip(); }
        T* operator*() const { return static_cast<T*>((*list_)[i_]); }
        iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        bool operator!=(const iterator&) const { return list_ && i_ < list_->size(); }
        bool operator==(const iterator& o) const { return !(*this != o); }

    private:
        void skip() {
            while (list_ && i_ < list_->size()) {
                Component* c = (*list_)[i_];
                if (!c->destroyed() && c->object().activeInHierarchy()) return;
                ++i_;
            }
        }
        const std::vector<Component*>* list_;
        std::size_t i_;
    };
    explicit Components(const std::vector<Component*>* list) : list_(list) {}
    iterator begin() const { return iterator(list_, 0); }
    iterator end() const { return iterator(nullptr, 0); }
    bool empty() const { return !(begin() != end()); }

private:
    const std::vector<Component*>* list_;
};

template <class T>
World::Components<T> World::objectsOfType() const {
    return Components<T>(indexOf(T::staticClass()));
}

template <class F>
void World::forEachChildAsNow(const SceneObject& o, F&& f) {
    if (childListDepth_ == childLists_.size()) childLists_.emplace_back();
    std::vector<SceneObject*>& list = childLists_[childListDepth_++];
    list.assign(o.children_.begin(), o.children_.end());
    for (SceneObject* ch : list) f(*ch);
    list.clear();
    --childListDepth_;
}

template <class T>
T* World::findObjectOfType() const {
    for (T* c : objectsOfType<T>())
        if (c->enabled()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
    std::vector<T*> out;
    for (auto* o : allObjects())
        if (o->activeInHierarchy())
            for (auto* c : o->getComponents<T>()) out.push_back(c);
    return out;
}

}  // namespace rm
