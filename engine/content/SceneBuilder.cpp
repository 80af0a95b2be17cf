/*
 * Makes the world's objects from checked plans, in stages that depend on their order. buildNode
 * creates each tree and sets plain values at once, while addComponent queues reference fields in
 * pending_; build wires that queue once the last tree exists, because a reference may point at an
 * object made later. If nothing has failed, checkBuilt then visits the finished trees. A failure
 * sets failed_ and lets the work go on, so one run can report several problems before build undoes
 * the result. pending_ and places_ point into the plans, which must stay unchanged until build
 * returns.
 */
#include "engine/content/SceneBuilder.h"

#include "engine/core/World.h"

#include <cmath>
#include <cstdio>

namespace rm::content {

void SceneBuilder::fail(const std::string& message) {
    failed_ = true;
    out_.error(file_, 0, 0, message);
}

void SceneBuilder::failAt(const SceneObject& o, const std::string& message) {
    auto it = places_.find(&o);
    if (it == places_.end()) return fail(message);
    failed_ = true;
    out_.error(*it->second.file, it->second.at.line, it->second.at.column, message);
}

void SceneBuilder::setField(Component& c, const FieldInfo& f, const Value& v) {
    if (!f.set(c, v))
        fail("internal: component " + c.classInfo().name + " of object \"" + c.object().path() + "\" refused field \"" +
             f.name + "\"");
}

// A negative index adds a new component; any other index changes the component already at that
// position, and the class is compared first so that a shifted list cannot send values to the wrong
// one.
void SceneBuilder::addComponent(SceneObject& o, const ComponentPlan& plan, int index, SceneObject* scopeRoot) {
    Component* c = nullptr;
    if (index >= 0) {
        if (static_cast<std::size_t>(index) < o.components().size()) c = o.components()[static_cast<std::size_t>(index)].get();
        if (!c || &c->classInfo() != plan.cls) {
            fail("internal: object \"" + o.path() + "\" has no component " + plan.cls->name + " to change");
            return;
        }
    } else {
        c = o.addComponent(*plan.cls);
        if (!c) return fail("internal: cannot add " + plan.cls->name + " to \"" + o.path() + "\"");
    }
    if (plan.enabled >= 0) c->setEnabled(plan.enabled == 1);
    for (auto& f : plan.fields) {
        // References wait until every object exists; so does any later value for the same field,
        // so an instance's change always lands after the template's own value.
        if (f.reference) pending_.push_back({c, &f, scopeRoot});
        else setField(*c, *f.field, f.value);
    }
}

void SceneBuilder::applyPose(SceneObject& o, const NodeOverride& ov) {
    if (ov.tag) o.setTag(*ov.tag);
    if (ov.layer) o.setLayer(*ov.layer);
    if (ov.position) o.setLocalPosition(*ov.position);
    if (ov.rotation) o.setLocalRotation(*ov.rotation);
    if (ov.scale) o.setLocalScale(*ov.scale);
    if (ov.active) o.setActive(*ov.active);
}

SceneObject* SceneBuilder::buildNode(const NodePlan& n, SceneObject* parent, SceneObject* scopeRoot, bool isScopeRoot) {
    if (n.instanceOf) {
        // The template's tree with its own references, then what the instance changes and adds.
        const std::string* outerFile = nodeFile_;
        nodeFile_ = &n.instanceOf->file;
        // A null scope root with isScopeRoot set makes the template's own object the scope, so the
        // inner references of each instance stay inside that instance.
        SceneObject* o = buildNode(n.instanceOf->root, parent, nullptr, true);
        nodeFile_ = outerFile;
        o->setName(n.name);
        // References in the instance's changes belong to the scope the instance is written in. If
        // the instance is itself a template's root, that scope starts at the new object; otherwise
        // the caller's scopeRoot holds, null for the scene.
        SceneObject* outer = isScopeRoot ? o : scopeRoot;
        for (auto& ov : n.overrides) {
            SceneObject* target = o;
            for (std::uint32_t i : ov.path) target = target ? target->child(i) : nullptr;
            if (!target) {
                fail("internal: an override of \"" + o->path() + "\" lost its object");
                continue;
            }
            applyPose(*target, ov);
            // A bad pose should be reported at the override that last changed it, not in the
            // template.
            if (ov.position || ov.scale || ov.rotation) places_[target] = {nodeFile_, ov.at};
            for (auto& c : ov.components) addComponent(*target, c.plan, c.index, outer);
            for (auto& ch : ov.children) buildNode(ch, target, outer, false);
        }
        // These follow the template's children, as the compiler counted them: with two template
        // children, the first one here has index 2.
        for (auto& ch : n.children) buildNode(ch, o, outer, false);
        return o;
    }
    SceneObject& o = templateSpace_ ? world_.createTemplateObject(n.name, parent) : world_.createObject(n.name, parent);
    if (!templateSpace_) ++sceneObjects_;
    places_[&o] = {nodeFile_, n.at};
    if (isScopeRoot) scopeRoot = &o;
    if (n.tag != "Untagged") o.setTag(n.tag);
    if (n.layer != 0) o.setLayer(n.layer);
    o.setLocalPosition(n.position);
    o.setLocalRotation(n.rotation);
    o.setLocalScale(n.scale);
    for (auto& c : n.components) addComponent(o, c, -1, scopeRoot);
    for (auto& ch : n.children) buildNode(ch, &o, scopeRoot, false);
    if (!n.active) o.setActive(false);
    return &o;
}

// Turns a path of child indices into an object. Inside a template or instance, path[0] must be 0
// and means the scope root; in the scene it picks a root, so [3, 1] is the second child of the
// fourth root. A template target names its root, and its path starts below it.
SceneObject* SceneBuilder::resolve(const RefTarget& t, SceneObject* scopeRoot) const {
    SceneObject* o = nullptr;
    std::size_t from = 0;
    if (t.kind == RefTarget::Kind::Template) {
        o = world_.findTemplate(t.templateName);
    } else if (t.kind == RefTarget::Kind::Local && !t.path.empty()) {
        if (scopeRoot) o = t.path[0] == 0 ? scopeRoot : nullptr;
        else o = t.path[0] < sceneRoots_.size() ? sceneRoots_[t.path[0]] : nullptr;
        from = 1;
    }
    for (std::size_t i = from; o && i < t.path.size(); ++i) o = o->child(t.path[i]);
    return o;
}

bool SceneBuilder::build(const std::vector<std::shared_ptr<TemplatePlan>>& templates, const std::vector<NodePlan>& roots,
                         const std::string& sceneFile) {
    templateSpace_ = true;
    for (auto& t : templates) {
        file_ = t->file;
        nodeFile_ = &t->file;
        SceneObject* root = buildNode(t->root, nullptr, nullptr, true);
        world_.registerTemplate(t->name, *root);
        made_.push_back(root);
    }
    templateSpace_ = false;
    file_ = sceneFile;
    nodeFile_ = &file_;
    for (auto& r : roots) {
        SceneObject* o = buildNode(r, nullptr, nullptr, false);
        sceneRoots_.push_back(o);
        made_.push_back(o);
    }
    for (auto& p : pending_) {
        Value v = p.field->value;
        for (auto& slot : p.field->refs) {
            SceneObject* target = resolve(slot.target, p.scopeRoot);
            if (!target) {
                fail("internal: a reference of \"" + p.component->object().path() + "\" lost its object");
                continue;
            }
            // A negative element means that the field itself is the reference; otherwise only that
            // entry of the list is replaced.
            if (slot.element < 0) v = ObjectRef(target);
            else if (auto* list = std::get_if<ValueList>(&v.v); list && static_cast<std::size_t>(slot.element) < list->size())
                (*list)[static_cast<std::size_t>(slot.element)] = ObjectRef(target);
        }
        setField(*p.component, *p.field->field, v);
    }
    // Checks that need the built objects: what a component's object or its ancestors carry.
    if (!failed_) {
        // Both levels are pushed in reverse, so objects are checked, and their problems reported,
        // in the order they were made.
        std::vector<SceneObject*> stack(made_.rbegin(), made_.rend());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            checkBuilt(*o);
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
    // Undo: nothing of a scene that could not be wired stays in the world.
    if (failed_) undo();
    return !failed_;
}

static std::string numbers(Vec3 v) {
    char b[96];
    // %g prints at most 13 characters, as in -1.23457e+308, so three numbers and the punctuation
    // take 45 and fit.
    std::snprintf(b, sizeof b, "[%g, %g, %g]", v.x, v.y, v.z);
    return b;
}

void SceneBuilder::checkBuilt(SceneObject& o) {
    // Each value was finite on its own; together (a parent's scale times a child's position) they
    // may not be, and physics would turn that into NaN poses.
    Vec3 p = o.position(), k = o.lossyScale();
    Quat q = o.rotation();
    // Adding carries any infinity or NaN into the sum, so one test covers all the parts.
    if (!std::isfinite(p.x + p.y + p.z) || !std::isfinite(k.x + k.y + k.z) || !std::isfinite(q.w + q.x + q.y + q.z)) {
        failAt(o, "object \"" + o.path() + "\": its place in the world is not finite (position " + numbers(p) + ", scale " +
                      numbers(k) + "): positions and scales multiply down the tree");
        return;
    }
    for (auto& c : o.components()) {
        const ClassInfo& info = c->classInfo();
        if (!info.validateAttached) continue;
        std::vector<FieldProblem> problems;
        info.validateAttached(*c, problems);
        for (auto& pr : problems)
            failAt(o, "object \"" + o.path() + "\", component \"" + info.name + "\"" +
                          (pr.field.empty() ? std::string() : ", field \"" + pr.field + "\"") + ": " + pr.message);
    }
}

// Destroys in reverse order of making, so the scene's roots go before the templates.
void SceneBuilder::undo() {
    places_.clear();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) world_.destroyNow(**it);
    made_.clear();
    sceneRoots_.clear();
    sceneObjects_ = 0;
}

}  // namespace rm::content
