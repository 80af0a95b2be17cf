/*
 * Runs a scene's objects from creation to removal, and the frame loop, messages and deferred calls
 * that drive them. A component enters through attachComponent, is woken at once or when an awake
 * batch ends, waits in pendingStart_ for runStarts, and from there joins the per-frame lists that
 * step walks. Destruction has two halves: markDestroyed runs the exit entries and sets flags, and
 * processDestroys frees the memory near the end of a frame. Raw pointers in the lists therefore
 * stay readable in between, and walks test destroyed_ rather than expect dead entries to be gone.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace rm {

// Returns the text with its quotes included. Bytes are read as unsigned so that those from 0x80 up
// (UTF-8 sequences) are not taken for negative numbers below 0x20; they pass through unchanged.
std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (ch < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", ch);
                    out += b;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    return out + "\"";
}

// JSON has no NaN or infinity, hence null for them. Nine significant digits are enough to get a
// float back exactly: 0.1f is written as 0.100000001. A double is rounded to those nine digits.
std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

World::World(WorldOptions options) : options_(options), random_(options.seed) {
    time_.frameTime = options.frameTime;
    time_.fixedDeltaTime = options.fixedDeltaTime;
    routines_ = std::make_unique<RoutineScheduler>();
    routines_->onError = [](const std::string& text) { log().error(text); };
}

World::~World() {
    // End every routine first: their locals may refer to components.
    for (auto& o : owned_) routines_->killAll(o->routines_);
    // byClass_ holds raw component pointers, so it is emptied before owned_ frees what they point
    // at.
    systems_.clear();
    systemByType_.clear();
    byClass_.clear();
    // Components are destroyed with their objects; no entries run now.
    owned_.clear();
    reusable_.clear();
}

// ---------------------------------------------------------------------------------------------
// objects

SceneObject& World::newObject(std::string_view name, SceneObject* parent, bool isTemplate) {
    // Takes a kept shell if there is one. Either way the object gets a new id and a new key below,
    // so a reused shell is not mistaken for the object that lived in it before.
    std::unique_ptr<SceneObject> up;
    if (reusable_.empty()) {
        up.reset(new SceneObject(*this));
    } else {
        up = std::move(reusable_.back());
        reusable_.pop_back();
    }
    SceneObject& o = *up;
    o.id_ = nextId_++;
    o.name_.assign(name);
    o.template_ = isTemplate;
    o.key_ = objects_.add(&o);
    o.parent_ = parent;
    if (parent) {
        // A child starts with its parent's activity. A template without a parent goes into no list
        // of roots, which keeps it out of the walks, look-ups by name or tag and broadcasts that
        // begin there.
        parent->children_.push_back(&o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    } else if (!isTemplate) {
        roots_.push_back(&o);
    }
    // The object's own position in owned_, kept right by processDestroys so that freeing an object
    // needs no search.
    o.ownedIndex_ = owned_.size();
    owned_.push_back(std::move(up));
    return o;
}

// A destroyed parent counts as none, so the object becomes a root. A child made under a template
// is itself part of the template.
SceneObject& World::createObject(std::string_view name, SceneObject* parent) {
    if (parent && parent->destroyed()) parent = nullptr;
    return newObject(name, parent, parent ? parent->template_ : false);
}

SceneObject& World::createTemplateObject(std::string_view name, SceneObject* parent) {
    return newObject(name, parent, true);
}

// A freed object's shell is kept for the next one made: its components go now (their storage back
// to the components' pool), and it is made new in place but for the storage of its lists and name,
// so objects that come and go every few frames (one-shot sounds, effects, enemies) need no heap.
void World::keepForReuse(std::unique_ptr<SceneObject> freed) {
    SceneObject& o = *freed;
    // Done before the limit is tested, so the components go even when the shell is not kept. On
    // the early return `freed` goes out of scope and deletes the object.
    o.components_.clear();
    if (reusable_.size() >= kReusableObjects) return;
    // The lists and the name are carried round the rebuild for their capacity; their contents are
    // dropped or overwritten when the shell is used again.
    std::vector<std::unique_ptr<Component>> components = std::move(o.components_);
    std::vector<SceneObject*> children = std::move(o.children_);
    std::string name = std::move(o.name_);
    children.clear();
    // Ending the object and constructing it again at the same address puts the other fields back
    // to their defaults, flags such as destroyed_ and poseListed_ among them, while the unique_ptr
    // goes on owning the same memory.
    o.~SceneObject();
    new (&o) SceneObject(*this);
    o.components_ = std::move(components);
    o.children_ = std::move(children);
    o.name_ = std::move(name);
    reusable_.push_back(std::move(freed));
}

// Makes room for about twice what the scene holds now, so that later spawning seldom has to grow a
// list: with 300 objects, owned_ gets room for 600. It changes capacities and the stock of shells,
// not the scene itself.
void World::reserveForGrowth() {
    constexpr std::size_t kShellName = 31;  // characters a reserved shell's name holds
    const std::size_t objects = owned_.size();
    reusable_.reserve(kReusableObjects);
    // No more shells than there are objects, and no more than keepForReuse would keep.
    const std::size_t shells = std::min(objects, kReusableObjects);
    while (reusable_.size() < shells) {
        std::unique_ptr<SceneObject> o(new SceneObject(*this));
        o->components_.reserve(kShellComponents);
        o->children_.reserve(kShellChildren);
        o->name_.reserve(kShellName);
        reusable_.push_back(std::move(o));
    }
    owned_.reserve(2 * objects);
    roots_.reserve(2 * roots_.size());
    objects_.reserve(2 * objects_.slots());
    componentTable_.reserve(2 * componentTable_.slots());
    // The per-frame entry lists fill as components start, after this: sized by who will join them.
    std::size_t fixed = 0, update = 0, late = 0, gui = 0;
    for (auto& o : owned_)
        if (!o->template_)
            for (auto& c : o->components_) {
                const EntryFlags& f = c->info_->entries;
                fixed += f.fixedUpdate, update += f.update, late += f.lateUpdate, gui += f.onGUI;
            }
    // Takes the larger of the expected and the present size: 40 components with an update entry
    // and a list still empty give room for 80. Components of templates were left out of the count
    // because they are not woken or started.
    fixedList_.reserve(2 * std::max(fixed, fixedList_.size()));
    updateList_.reserve(2 * std::max(update, updateList_.size()));
    lateList_.reserve(2 * std::max(late, lateList_.size()));
    guiList_.reserve(2 * std::max(gui, guiList_.size()));
    for (auto& [info, list] : byClass_) list.reserve(2 * list.size());
}

// A name registered again replaces the earlier template. The entry is a handle, not ownership, so
// it does not keep the object alive.
void World::registerTemplate(const std::string& name, SceneObject& root) { templates_[name] = ObjectRef(root); }

// Null for an unknown name and also for a template that has been destroyed since it was
// registered.
SceneObject* World::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

// Ties a component to its object and class and hands it to the object's list, which owns it from
// then on. The class's method table is kept on the component so that deliver can index it by
// message id. For a component of a template the work ends there.
void World::attachComponent(SceneObject& obj, std::unique_ptr<Component> c, const ClassInfo& info) {
    Component* raw = c.get();
    raw->object_ = &obj;
    raw->info_ = &info;
    raw->methods_ = info.methodTable();
    raw->methodCount_ = info.methodTableSize();
    raw->key_ = componentTable_.add(raw);
    obj.components_.push_back(std::move(c));
    if (obj.template_) return;
    // Listed under its own class and its bases, so a look-up by base class finds it too: a class
    // two levels below its topmost base puts the component in three lists.
    for (const ClassInfo* k = &info; k; k = k->base) byClass_[k].push_back(raw);
    // While a batch is open, waking waits for endAwakeBatch. On an inactive object outside a batch
    // nothing is woken here; activationChanged does it when the object becomes active.
    if (awakeBatch_ > 0) {
        awakeQueue_.push_back(raw);
        return;
    }
    if (obj.activeInHierarchy_) awakeComponent(*raw);
}

namespace {
// A list taken whole for a walk, while what is added meanwhile gathers in the member again. The
// member gets the spare's storage and the walked list's goes back to the spare, so once the frames
// are warm neither side needs the heap (a nested take finds the spare empty and may).
template <class T>
struct TakenList {
    // Two swaps: with five entries in the list and an empty spare of capacity 100, items ends up
    // with the five and the list is empty with room for 100. The spare must be empty on entry, or
    // its contents would land in the list.
    TakenList(std::vector<T>& list, std::vector<T>& spare) : spare(spare) {
        items.swap(spare);
        items.swap(list);
    }
    // The larger storage is kept as the spare, since a nested take may already have left its own
    // there. Whichever side stays in the spare is empty, as the next take needs.
    ~TakenList() {
        items.clear();
        if (spare.capacity() < items.capacity()) spare.swap(items);
    }
    std::vector<T>& spare;
    std::vector<T> items;
};
}  // namespace

// Batches nest by count, and the outermost end does the waking; an end without an open batch does
// nothing. The count is already 0 during the walk, so components attached by an awake entry are
// woken on the spot. Those on inactive objects are dropped from the queue and wake on activation.
void World::endAwakeBatch() {
    if (awakeBatch_ == 0 || --awakeBatch_ > 0) return;
    TakenList<Component*> taken(awakeQueue_, spareComponents_);
    for (Component* c : taken.items)
        if (!c->destroyed_ && c->object_->activeInHierarchy_) awakeComponent(*c);
}

// Runs awake once in a component's life, even if the component is disabled. The flag is set before
// the call so that an awake entry which enables or activates things cannot bring the component
// round again.
void World::awakeComponent(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    c.awake();
    // The conditions are tested after awake because that entry may have disabled or destroyed the
    // component or deactivated its object.
    if (c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy_) enableComponent(c);
}

// Does nothing for templates, inactive objects and destroyed components. One that has not been
// woken goes through awakeComponent first, which comes back here afterwards; during a batch it is
// left for later.
void World::enableComponent(Component& c) {
    if (c.object_->template_ || !c.object_->activeInHierarchy_ || c.destroyed_) return;
    if (!c.awoken_) {
        if (awakeBatch_ == 0) awakeComponent(c);
        return;
    }
    if (c.enabledCalled_) return;
    // Set before the call, and cleared in disableComponent, so onEnable and onDisable alternate
    // however often enabling is asked for.
    c.enabledCalled_ = true;
    c.onEnable();
    // A flag, not a search of the list: a scene wakes thousands of components in one go.
    if (!c.started_ && !c.awaitingStart_) {
        // True while the component sits in pendingStart_; enabling, disabling and enabling again
        // before the next runStarts lists it once.
        c.awaitingStart_ = true;
        pendingStart_.push_back(&c);
    }
}

// Leaves the component in the per-frame lists, where walks skip it while it is disabled. Enabling
// it later therefore resumes its entries without a second start.
void World::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.onDisable();
}

void World::activationChanged(SceneObject& obj, bool nowActive) {
    if (nowActive) {
        if (awakeBatch_ == 0) {
            // The count is taken first and the list walked by index because awake and enable
            // entries may add components, which can move the list's storage. Those added are woken
            // by attachComponent and need no visit here.
            std::size_t n = obj.components_.size();
            for (std::size_t i = 0; i < n; ++i) {
                Component& c = *obj.components_[i];
                if (c.destroyed_) continue;
                // A component that is disabled still gets its awake on first activation; onEnable
                // depends on enabled_.
                if (!c.awoken_) awakeComponent(c);
                else if (c.enabled_) enableComponent(c);
            }
        }
    } else {
        // Deactivation ends the object's routines; disabling a component would not.
        routines_->killAll(obj.routines_);
        std::size_t n = obj.components_.size();
        for (std::size_t i = 0; i < n; ++i) disableComponent(*obj.components_[i]);
    }
    for (auto& s : systems_) s->objectActivationChanged(obj);
}

// Copies the structure of a tree, parent before children, and notes which copy belongs to which
// original. Component fields are left for spawn, because a reference may point at a part of the
// tree not copied yet. The copies are ordinary objects even when the source is a template;
// destroyed parts are left out.
SceneObject* World::cloneTree(const SceneObject& src, SceneObject* parent, CopyMap& map,
                              std::vector<std::pair<Component*, const Component*>>& comps) {
    SceneObject& o = newObject(src.name_, parent, false);
    o.tag_ = src.tag_;
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    o.activeInHierarchy_ = src.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    o.localPosition_ = src.localPosition_;
    o.localRotation_ = src.localRotation_;
    o.localScale_ = src.localScale_;
    map.emplace_back(&src, &o);
    for (auto& sc : src.components_) {
        if (sc->destroyed_ || !sc->info_->create) continue;
        auto nc = sc->info_->create();
        Component* raw = nc.get();
        raw->enabled_ = sc->enabled_;
        // Must run inside an awake batch, as spawn sees to: otherwise the component would be woken
        // here with its fields still at their defaults.
        attachComponent(o, std::move(nc), *sc->info_);
        comps.emplace_back(raw, sc.get());
    }
    for (auto* ch : src.children_)
        if (!ch->destroyed_) cloneTree(*ch, &o, map, comps);
    return &o;
}

// map is sorted by original: the look-up is a binary search.
static void remapValue(Value& v, const World::CopyMap& map) {
    // A reference into the copied tree is turned to the matching copy; one to an object outside it
    // stays as it is. If a turret's field names its own barrel, the copy's field names the copied
    // barrel, while a field naming some object elsewhere in the scene is shared by both. Lists are
    // handled element by element, to any depth.
    if (auto r = std::get_if<ObjectRef>(&v.v)) {
        const SceneObject* from = r->get();
        auto it = std::lower_bound(map.begin(), map.end(), from, [](const auto& e, const SceneObject* k) { return e.first < k; });
        if (from && it != map.end() && it->first == from) *r = ObjectRef(it->second);
    } else if (auto l = std::get_if<ValueList>(&v.v)) {
        for (auto& e : *l) remapValue(e, map);
    }
}

SceneObject* World::spawn(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent) {
    return spawn(original, position, rotation, parent, original != nullptr);
}

// Clones the tree, fills in the fields, places the root and then lets the awake entries run, so
// these see finished values. Returns null with an error when there is no living original; wasSet
// picks the wording.
SceneObject* World::spawn(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent, bool wasSet) {
    if (!original || original->destroyed()) {
        log().error(wasSet ? "Cannot spawn a copy: the template object no longer exists"
                           : "Cannot spawn a copy: no template object is set");
        return nullptr;
    }
    // Kept between spawns for their storage; a spawn made by an awake entry of this one comes
    // after both are done with.
    CopyMap& map = spawnMap_;
    std::vector<std::pair<Component*, const Component*>>& comps = spawnComponents_;
    map.clear();
    comps.clear();
    beginAwakeBatch();
    SceneObject* root = cloneTree(*original, nullptr, map, comps);
    // Sorts by the original's address, which remapValue's binary search relies on. It has to wait
    // until the whole tree is cloned.
    std::sort(map.begin(), map.end());
    for (auto& [dst, src] : comps) {
        for (auto& f : src->info_->fields) {
            // A field with its own copy function goes straight across and does not pass through
            // remapValue.
            if (f.copy) {
                f.copy(*dst, *src);
                continue;
            }
            Value v = f.get(*src);
            remapValue(v, map);
            f.set(*dst, v);
        }
    }
    if (parent && !parent->destroyed()) root->setParent(parent, false);
    root->setPosition(position);
    root->setRotation(rotation);
    if (tracing()) {
        Vec3 e = math::eulerAngles(rotation);
        trace("spawn", {{"template", jsonString(original->name())},
                        {"object", jsonString(root->path())},
                        {"id", std::to_string(root->id())},
                        {"position", "[" + jsonNumber(position.x) + "," + jsonNumber(position.y) + "," + jsonNumber(position.z) + "]"},
                        {"rotation", "[" + jsonNumber(e.x) + "," + jsonNumber(e.y) + "," + jsonNumber(e.z) + "]"}});
    }
    // The copy's awake entries run here, unless an outer batch is open; then they wait for that
    // one. An awake entry may already have destroyed the root when it is returned, but its memory
    // lasts until processDestroys.
    endAwakeBatch();
    return root;
}

SceneObject* World::spawnTemplate(std::string_view name, Vec3 position, Quat rotation) {
    SceneObject* t = findTemplate(name);
    if (!t) {
        log().error("Cannot spawn template '" + std::string(name) + "': no such template");
        return nullptr;
    }
    return spawn(t, position, rotation);
}

// With a delay, the object is queued by game time counted from the start of this frame: at 10 with
// a delay of 2 it is due at 12. Without one it is listed for the end of the frame and goes on
// running until then; pendingDestroy_ keeps it from being listed twice.
void World::destroy(SceneObject& obj, float delay) {
    if (obj.destroyed_) return;
    if (delay > 0.0f) {
        delayedDestroys_.push_back({time_.time + delay, seq_++, ObjectRef(obj)});
        return;
    }
    if (obj.pendingDestroy_) return;
    obj.pendingDestroy_ = true;
    toDestroy_.push_back(&obj);
}

// Runs the exit entries and marks the object at once, but the memory is still freed by
// processDestroys.
void World::destroyNow(SceneObject& obj) { markDestroyed(obj); }

// May list a component more than once; processDestroys skips the repeats by destroyed_.
void World::destroy(Component& c) {
    if (c.destroyed_) return;
    componentsToDestroy_.push_back(&c);
}

// Takes down an object and what is below it, children first. The order matters to the entries:
// routines end, then the components are disabled, then onDestroy runs on those that were awake,
// then the systems are told. During all this destroyed_ is still false, so the entries can still
// use the object.
void World::markDestroyed(SceneObject& obj) {
    if (obj.destroyed_) return;
    obj.pendingDestroy_ = true;
    obj.routines_.closed = true;  // no routine may start on it from here on
    // A dying child erases itself from this object's children_, so a plain loop over that list
    // would skip siblings.
    forEachChildAsNow(obj, [this](SceneObject& ch) { markDestroyed(ch); });
    routines_->killAll(obj.routines_);
    if (!obj.template_) {
        for (auto& c : obj.components_) disableComponent(*c);
        for (auto& c : obj.components_)
            if (c->awoken_ && !c->destroyed_) c->onDestroy();
        for (auto& s : systems_) s->objectDestroyed(obj);
    }
    // onDestroy may have started routines on this object; end those too.
    routines_->killAll(obj.routines_);
    for (auto& c : obj.components_) {
        c->destroyed_ = true;
        componentTable_.remove(c->key_);
    }
    if (!obj.template_ && !obj.components_.empty()) byClassDirty_ = true;
    // Traced while parent_ is still set, before the object is unlinked below.
    if (tracing() && !obj.template_) trace("destroy", {{"object", jsonString(obj.path())}, {"id", std::to_string(obj.id())}});
    obj.destroyed_ = true;
    objects_.remove(obj.key_);
    if (obj.parent_) {
        auto& v = obj.parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), &obj), v.end());
        obj.parent_ = nullptr;
    } else if (!obj.template_) {
        // Short-lived root objects (one-shot sounds, impact effects) come and go every frame:
        // the list of roots is compacted once at the end of the frame; walks skip the dead.
        rootsDirty_ = true;
    }
    // Comes after the removal from objects_, so a name that stood for this object no longer
    // resolves and is dropped.
    if (obj.template_)
        for (auto it = templates_.begin(); it != templates_.end();) {
            if (!it->second) it = templates_.erase(it);
            else ++it;
        }
    // The object is freed later, from this list, because walks now under way may still hold its
    // address.
    graveyard_.push_back(&obj);
    listsDirty_ = true;
}

// Collects the delayed destroys that are due, runs exit entries until no more are asked for,
// clears dead pointers out of the lists, and then frees. Freeing comes last because the clearing
// reads destroyed_ through those pointers.
void World::processDestroys() {
    // Delayed destroys that are due join the end-of-frame list.
    if (!delayedDestroys_.empty()) {
        std::vector<DelayedDestroy>& due = dueDestroys_;
        due.clear();
        // Entries that stay are moved down in place. With A due and B and C later, B goes to slot
        // 0 and C to slot 1, kept ends at 2, and the tail is erased. Entries whose object is
        // already gone are dropped.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < delayedDestroys_.size(); ++i) {
            DelayedDestroy& d = delayedDestroys_[i];
            if (!d.obj) continue;
            // The time is that of this frame's start, as step advances it afterwards. A delay of
            // 0.5 asked for at 10 with frames of 0.25 is met by the frame that starts at 10.5. The
            // small margin absorbs rounding in the summed times.
            if (d.time <= time_.time + 1e-9) due.push_back(d);
            else if (kept++ != i) delayedDestroys_[kept - 1] = d;
        }
        delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(kept), delayedDestroys_.end());
        // Earliest first, and in the order of the calls when the times are equal, so a run repeats
        // exactly.
        std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.time != b.time ? a.time < b.time : a.seq < b.seq; });
        for (auto& d : due)
            if (auto* o = d.obj.get()) destroy(*o);
    }
    // onDestroy entries may destroy more: repeat until nothing is left.
    while (!toDestroy_.empty() || !componentsToDestroy_.empty()) {
        {
            // The list is taken whole, so what an onDestroy adds lands in toDestroy_ and is met on
            // the next round of the loop.
            TakenList<SceneObject*> objs(toDestroy_, spareObjects_);
            for (auto* o : objs.items) markDestroyed(*o);
        }
        TakenList<Component*> comps(componentsToDestroy_, spareComponents_);
        for (auto* c : comps.items) {
            if (c->destroyed_) continue;
            disableComponent(*c);
            if (c->awoken_) c->onDestroy();
            c->destroyed_ = true;
            byClassDirty_ = true;
            componentTable_.remove(c->key_);
            // Kept as a handle because the object may itself be destroyed before its component
            // list is tidied below.
            lonelyDestroys_.emplace_back(c->object_);
            listsDirty_ = true;
        }
    }
    if (byClassDirty_) {
        for (auto& [info, list] : byClass_) std::erase_if(list, [](Component* c) { return c->destroyed_; });
        byClassDirty_ = false;
    }
    if (listsDirty_) {
        auto gone = [](Component* c) { return c == nullptr || c->destroyed_; };
        // These hold raw pointers and must lose their dead entries before the components are
        // freed.
        for (auto* l : {&fixedList_, &updateList_, &lateList_, &guiList_, &pendingStart_})
            l->erase(std::remove_if(l->begin(), l->end(), gone), l->end());
        awakeQueue_.erase(std::remove_if(awakeQueue_.begin(), awakeQueue_.end(), gone), awakeQueue_.end());
        listsDirty_ = false;
    }
    roots();  // compacts before the destroyed roots are freed
    // Free what was destroyed during this frame.
    for (auto* o : graveyard_) {
        std::size_t i = o->ownedIndex_;
        // poseListed_ spares the search of movedPoses_ for objects that are not in it.
        if (o->poseListed_) std::erase(movedPoses_, o);
        if (i < owned_.size() && owned_[i].get() == o) {
            // The last object fills the gap, which avoids shifting the rest: with A, B, C, D and B
            // freed, owned_ becomes A, D, C, and D's index must change from 3 to 1 or its own
            // freeing would look in the wrong slot.
            std::swap(owned_[i], owned_.back());
            owned_[i]->ownedIndex_ = i;
            std::unique_ptr<SceneObject> freed = std::move(owned_.back());
            owned_.pop_back();
            keepForReuse(std::move(freed));
        }
    }
    graveyard_.clear();
    // Components destroyed alone leave their object's list.
    for (auto& r : lonelyDestroys_) {
        // Null if the object went too, in which case its components went with it. Otherwise the
        // erase below is what frees the component.
        SceneObject* o = r.get();
        if (!o) continue;
        auto& v = o->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [](auto& c) { return c->destroyed_; }), v.end());
    }
    lonelyDestroys_.clear();
}

template <class Out>
static void dfs(const std::vector<SceneObject*>& level, Out& out, bool activeOnly) {
    for (auto* o : level) {
        // Skipping an object skips its whole subtree. Those taken come out parent first, siblings
        // in list order.
        if (o->destroyed() || (activeOnly && !o->activeInHierarchy())) continue;
        out.push_back(o);
        dfs(o->children(), out, activeOnly);
    }
}

void World::watchPose(SceneObject& o) { o.poseWatched_ = true; }

// Hands over the gathered list and takes the caller's storage in exchange, so a caller that passes
// the same vector each time saves the heap. The flags are cleared because the objects are no
// longer in movedPoses_. The pointers are raw and should be used before processDestroys next frees
// objects.
void World::takeMovedPoses(std::vector<SceneObject*>& out) {
    out.clear();
    out.swap(movedPoses_);
    for (SceneObject* o : out) o->poseListed_ = false;
}

// The first active object in the order of a depth-first walk that matches, stopping there: a look-up
// by name or tag made as enemies spawn walks no further than it must and gathers nothing.
template <class Match>
static SceneObject* firstActive(const std::vector<SceneObject*>& level, const Match& match) {
    for (auto* o : level) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        // An object is tested before its children, and its subtree before the next sibling: with
        // roots A and X, where A has a child also called X, a search for X returns the child.
        if (match(*o)) return o;
        if (SceneObject* found = firstActive(o->children(), match)) return found;
    }
    return nullptr;
}

// Compacts on demand, though const, and keeps the order of the rest. The reference is to the live
// list, so calling this again in the middle of a walk can shift the entries being walked.
const std::vector<SceneObject*>& World::roots() const {
    if (rootsDirty_) {
        std::erase_if(roots_, [](SceneObject* o) { return o->destroyed_; });
        rootsDirty_ = false;
    }
    return roots_;
}

// Includes inactive objects but not templates, since these are not among the roots.
std::vector<SceneObject*> World::allObjects() const {
    std::vector<SceneObject*> out;
    dfs(roots_, out, false);
    return out;
}

// A name without a slash matches an active object at any depth. With a slash it is a path whose
// first part must be a root, whether or not it begins with a slash. Null if nothing active
// matches.
SceneObject* World::find(std::string_view name) const {
    if (name.empty()) return nullptr;
    if (name.find('/') != std::string_view::npos) {
        bool rooted = name.front() == '/';
        if (rooted) name.remove_prefix(1);
        // "Base/Gate/Lamp" gives first "Base" and rest "Gate/Lamp", which is looked up from the
        // root.
        auto slash = name.find('/');
        std::string_view first = name.substr(0, slash);
        std::string_view rest = name.substr(slash + 1);
        for (auto* r : roots_) {
            if (r->destroyed() || r->name() != first) continue;
            SceneObject* o = r->find(rest);
            // Several roots may share a name; if this one has no such child, or an inactive one,
            // the next is tried.
            if (o && o->activeInHierarchy()) return o;
        }
        return nullptr;
    }
    return firstActive(roots_, [name](const SceneObject& o) { return o.name() == name; });
}

SceneObject* World::findWithTag(std::string_view tag) const {
    return firstActive(roots_, [tag](const SceneObject& o) { return o.tag() == tag; });
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> all, out;
    dfs(roots_, all, true);
    for (auto* o : all)
        if (o->tag() == tag) out.push_back(o);
    return out;
}

// ---------------------------------------------------------------------------------------------
// messages

[[gnu::noinline, gnu::cold]] static void badArgument(const SceneObject& obj, const Component& c, const MethodInfo& m,
                                                    const MessageArg& arg) {
    log().error("Message '" + m.name + "' to '" + obj.name() + "': " + c.classInfo().name + "." + m.name + " takes " +
                (m.takesArgument ? m.parameter : "no argument") + ", not " + arg.describe());
}

// Calls the method on each component of one object that has it and returns how many took the
// message. Destroyed, template and inactive objects give 0. enabled_ is not looked at, so disabled
// components receive messages too.
[[gnu::always_inline]] inline int World::deliver(SceneObject& obj, std::uint32_t id, const MessageArg& arg) {
    if (obj.destroyed_ || obj.template_ || !obj.activeInHierarchy_) return 0;
    int reached = 0;
    // Components added while delivering do not receive this message.
    const std::size_t n = obj.components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = obj.components_[i].get();
        // The message id is an index into the class's table: with a table of 12 entries, id 40 is
        // past the end and counts as no such method.
        const MethodInfo* m = id < c->methodCount_ ? c->methods_[id] : nullptr;
        if (!m || c->destroyed_) continue;
        // A wrong argument is logged and not counted as received, but the remaining components
        // still get their turn.
        if (m->invoke(*c, arg) == CallResult::BadArgument) [[unlikely]] {
            badArgument(obj, *c, *m, arg);
            continue;
        }
        ++reached;
        // A receiver may destroy or deactivate the object. Components only leave the list at the
        // end of the frame, so indices stay valid; added ones sit past n.
        if (obj.destroyed_ || !obj.activeInHierarchy_) [[unlikely]]
            break;
    }
    return reached;
}

void World::missingReceiver(SceneObject& target, MessageName name, const char* delivery) {
    log().error("Message '" + name.str() + "' (" + delivery + ") to '" + target.path() + "' has no receiver");
}

void World::traceMessage(const SceneObject& target, MessageName name, const char* delivery, int reached) {
    trace("message", {{"name", jsonString(name.str())},
                      {"target", jsonString(target.path())},
                      {"delivery", jsonString(delivery)},
                      {"receivers", std::to_string(reached)}});
}

// Sends nest (a receiver sends on), so each depth has its own list, kept for its storage.
World::SnapshotScratch::SnapshotScratch(World& w) : world(w), refs(w.snapshots_.size() == w.snapshotDepth_ ? w.snapshots_.emplace_back() : w.snapshots_[w.snapshotDepth_]) {
    // The list was picked by the depth before this step: the outermost send uses list 0, a send
    // made by its receiver list 1. An outer send still holds its list while an inner one may add
    // another, so growing snapshots_ must leave references to its elements valid.
    ++world.snapshotDepth_;
    refs.clear();
}

World::SnapshotScratch::~SnapshotScratch() {
    refs.clear();
    --world.snapshotDepth_;
}

// Reaches the target alone and returns the number of receivers. An inactive target counts as
// having none, so with RequireReceiver it is reported as an error.
int World::sendMessage(SceneObject& target, MessageName name, const MessageArg& arg, SendOptions opt) {
    int reached = 0;
    if (!name.valid()) {
        log().error("Message with an empty name sent to '" + target.path() + "'");
        return 0;
    }
    reached = deliver(target, name.id(), arg);
    if (tracing()) [[unlikely]]
        traceMessage(target, name, "send", reached);
    if (reached == 0 && opt == SendOptions::RequireReceiver) missingReceiver(target, name, "send");
    return reached;
}

int World::sendMessageUpwards(SceneObject& target, MessageName name, const MessageArg& arg, SendOptions opt) {
    int reached = 0;
    if (!name.valid()) {
        log().error("Message with an empty name sent upwards from '" + target.path() + "'");
        return 0;
    }
    SnapshotScratch scratch(*this);
    std::vector<ObjectRef>& chain = scratch.refs;
    // The chain is noted before the first delivery because a receiver may move or destroy objects
    // on the way; handles let the loop pass over those gone. An inactive target does not stop the
    // message: its active ancestors still get it.
    for (SceneObject* o = &target; o; o = o->parent_) chain.emplace_back(o);
    for (auto& r : chain)
        if (SceneObject* o = r.get()) reached += deliver(*o, name.id(), arg);
    if (tracing()) [[unlikely]]
        traceMessage(target, name, "upwards", reached);
    if (reached == 0 && opt == SendOptions::RequireReceiver) missingReceiver(target, name, "upwards");
    return reached;
}

int World::broadcastMessage(SceneObject& target, MessageName name, const MessageArg& arg, SendOptions opt) {
    int reached = 0;
    if (!name.valid()) {
        log().error("Message with an empty name broadcast into '" + target.path() + "'");
        return 0;
    }
    SnapshotScratch scratch(*this);
    std::vector<ObjectRef>& refs = scratch.refs;
    // The active part of the tree is noted first, the target at its head, so objects added by a
    // receiver are not reached. One deactivated meanwhile is still in the list, but deliver turns
    // it away.
    if (target.activeInHierarchy_ && !target.destroyed_) {
        refs.emplace_back(&target);
        dfs(target.children_, refs, true);
    }
    for (auto& r : refs)
        if (SceneObject* o = r.get()) reached += deliver(*o, name.id(), arg);
    if (tracing()) [[unlikely]]
        traceMessage(target, name, "broadcast", reached);
    if (reached == 0 && opt == SendOptions::RequireReceiver) missingReceiver(target, name, "broadcast");
    return reached;
}

// ---------------------------------------------------------------------------------------------
// deferred calls

void World::invoke(Component& c, std::string_view method, float delay) {
    // Looked up here to report a bad name at the time of the call; runDeferred looks it up again
    // from the stored name.
    const MethodInfo* m = c.info_->findMethod(method);
    if (!m) {
        log().error("Deferred call of '" + std::string(method) + "': no such method on " + c.info_->name + " of '" +
                    c.object_->name() + "'");
        return;
    }
    if (m->takesArgument) {
        log().error("Deferred call of '" + std::string(method) + "' on " + c.info_->name + ": the method takes an argument");
        return;
    }
    // Game time from the start of this frame, a negative delay counting as 0. The name is copied
    // because the caller's text may be gone when the call is due. With std::greater the heap keeps
    // the soonest call at the front.
    deferred_.push_back({time_.time + std::max(0.0f, delay), seq_++, Ref<Component>(&c), std::string(method)});
    std::push_heap(deferred_.begin(), deferred_.end(), std::greater<>());
}

// An empty method name cancels every deferred call of the component. Erasing from the middle
// breaks the heap order, so the heap is built anew.
void World::cancelInvoke(const Component& c, std::string_view method) {
    std::erase_if(deferred_, [&](const Deferred& d) {
        return d.target.get() == &c && (method.empty() || d.method == method);
    });
    std::make_heap(deferred_.begin(), deferred_.end(), std::greater<>());
}

// An empty method name asks whether any call is waiting.
bool World::isInvoking(const Component& c, std::string_view method) const {
    return std::any_of(deferred_.begin(), deferred_.end(), [&](const Deferred& d) {
        return d.target.get() == &c && (method.empty() || d.method == method);
    });
}

void World::runDeferred() {
    // Calls scheduled by a deferred call for "now" run next frame, like every other wait.
    double now = time_.time + 1e-9;
    // The due calls are kept for the list's storage (one frame loop: this never nests).
    static std::vector<Deferred> due;
    due.clear();
    // Due calls are moved out before the first one runs, so a call that schedules another with
    // delay 0 does not see it run in the same pass. Popping the heap yields them soonest first.
    while (!deferred_.empty() && deferred_.front().time <= now) {
        std::pop_heap(deferred_.begin(), deferred_.end(), std::greater<>());
        due.push_back(std::move(deferred_.back()));
        deferred_.pop_back();
    }
    for (auto& d : due) {
        // An earlier call in this pass may have destroyed the target. A disabled component still
        // gets its call, as enabled_ is not tested.
        Component* c = d.target.get();
        if (!c || c->destroyed_) continue;
        if (const MethodInfo* m = c->info_->findMethod(d.method)) m->invoke(*c, {});
    }
    due.clear();
}

// ---------------------------------------------------------------------------------------------
// the frame

void World::runStarts() {
    if (pendingStart_.empty()) return;
    // Components enabled by a start entry gather in pendingStart_ again and start in the next
    // frame.
    TakenList<Component*> taken(pendingStart_, spareComponents_);
    const std::vector<Component*>& pending = taken.items;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i];
        // Cleared before the tests so that a component passed over here can be listed again when
        // it is next enabled.
        c->awaitingStart_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // back in the list when it is enabled again
        c->started_ = true;
        const EntryFlags& f = c->info_->entries;
        // Joins the lists before start runs. As starts come first in the frame, the component's
        // update follows in the same frame.
        if (f.fixedUpdate) fixedList_.push_back(c);
        if (f.update) updateList_.push_back(c);
        if (f.lateUpdate) lateList_.push_back(c);
        if (f.onGUI) guiList_.push_back(c);
        c->start();
    }
}

void World::runEntryList(std::vector<Component*>& list, void (Component::*entry)()) {
    // Entries beyond this count are not visited in this walk. Dead and disabled components stay in
    // the list and are skipped, so indices hold.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
        (c->*entry)();
    }
}

// Runs one frame in a fixed order of phases. Game time moves on at the very end, so the entries of
// a frame agree on the time. With a timeScale of 0 they still run, with a deltaTime of 0.
void World::step() {
    inStep_ = true;
    float scaled = time_.frameTime * time_.timeScale;
    time_.unscaledDeltaTime = time_.frameTime;
    // The cap bounds the physics work of a slow frame: half a second at scale 1 is cut to a third,
    // or about 16 steps of 0.02.
    time_.deltaTime = std::min(scaled, time_.maximumDeltaTime);

    // 1. input (and the routines' frame opens: waits issued from here on end in a later frame)
    routines_->beginFrame(time_.time);
    input_.beginFrame(time_.frameCount, time_.time);
    for (auto& s : systems_) s->beginFrame();
    // 2. start entries
    runStarts();
    // 3. physics steps
    accumulator_ += time_.deltaTime;
    float frameDelta = time_.deltaTime;
    // Time left over carries into the next frame: frames of 1/60 with steps of 0.02 give no step
    // in the first frame and one in each of the next five. The margin lets that last step count
    // although the sum may fall a hair short. A step length of 0 would loop without end, hence the
    // first test.
    while (time_.fixedDeltaTime > 0 && accumulator_ + 1e-7 >= time_.fixedDeltaTime) {
        // Held in a local because a fixedUpdate entry may change fixedDeltaTime; the time taken
        // off must be the time simulated.
        float stepLen = time_.fixedDeltaTime;
        time_.inFixedStep = true;
        time_.deltaTime = stepLen;
        runEntryList(fixedList_, &Component::fixedUpdate);
        for (auto& s : systems_) s->physicsStep(stepLen);
        time_.inFixedStep = false;
        // Put back so the per-frame entries see the frame's length, not the step's.
        time_.deltaTime = frameDelta;
        accumulator_ -= stepLen;
    }
    // The margin above can leave the remainder slightly negative.
    if (accumulator_ < 0) accumulator_ = 0;
    // 4. per-frame entries
    runEntryList(updateList_, &Component::update);
    for (auto& s : systems_) s->afterUpdate();
    // 5. routines, then deferred calls
    routines_->resumeFrame();
    runDeferred();
    for (auto& s : systems_) s->afterRoutines();
    // 6. late entries
    runEntryList(lateList_, &Component::lateUpdate);
    // 7. the GUI pass
    for (auto& s : systems_) s->beginGUI();
    {
        // Each GUI entry starts from a clean GUI state, so the GUI system hears of every one.
        std::size_t n = guiList_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = guiList_[i];
            if (c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
            for (auto& s : systems_) s->beforeGUIEntry(*c);
            c->onGUI();
        }
    }
    for (auto& s : systems_) s->endGUI();
    // 8. destruction
    processDestroys();
    // The systems hear of the frame's end after freed objects are gone, while time and frameCount
    // are still this frame's.
    for (auto& s : systems_) s->endFrame();

    time_.time += frameDelta;
    time_.unscaledTime += time_.frameTime;
    ++time_.frameCount;
    inStep_ = false;
}

// Counts unscaled seconds. Rounding matters: 1/60 as a float is slightly too large, so one second
// divided by it gives 59.999997, which truncation would make 59 frames instead of 60. A quit takes
// effect between frames.
void World::runSeconds(double seconds) {
    auto frames = static_cast<std::uint64_t>(std::llround(seconds / time_.frameTime));
    for (std::uint64_t i = 0; i < frames && !quit_; ++i) step();
}

void World::forEachSystem(const std::function<void(System&)>& fn) {
    for (auto& s : systems_) fn(*s);
}

void World::trace(const std::string& kind, std::vector<TraceField> fields) {
    if (!trace_) return;
    // Frame and time go in front of the caller's fields; the time is that of the frame's start.
    fields.insert(fields.begin(), {{"frame", std::to_string(time_.frameCount)}, {"time", jsonNumber(time_.time)}});
    trace_(kind, fields);
}

}  // namespace rm
