/*
 * Loads scenes from fixture files and from text built in place, then checks the resulting world,
 * or the exact diagnostics when a load must fail. The successful cases follow values, references,
 * templates and overrides into the finished objects, which are looked up by path. The round trip
 * dumps a world to text and loads that into a second world, which must dump the same. The failing
 * cases expect the message with its line and column, and a world left as empty as before.
 */
#include "TestComponents.h"

#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace rm;
using namespace rmtest;

namespace {

// Ends in a slash, so file names are simply appended. Texts built in a test are also given a name
// under this directory, which is how their includes find the fixture files.
const std::string kDir = std::string(RM_FIXTURE_DIR) + "/content/";

// Finds an object by its full path, such as "Player/WeaponHolder/Rifle", and returns its
// component. Null means either that no object has the path or that the object lacks the component.
// Of several objects with one path, the first listed counts.
template <class T>
T* component(World& w, const std::string& path) {
    for (auto* o : w.allObjects())
        if (o->path() == path) return o->getComponent<T>();
    return nullptr;
}

SceneObject* object(World& w, const std::string& path) {
    for (auto* o : w.allObjects())
        if (o->path() == path) return o;
    return nullptr;
}

}  // namespace

TEST(SceneLoader, ReadsEveryValueTypeAndReference) {
    World w;
    auto r = loadScene(w, kDir + "scene.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    EXPECT_EQ(r.sceneName, "test level");
    ASSERT_EQ(r.roots.size(), 5u);

    auto* rifle = component<TestProp>(w, "Player/WeaponHolder/Rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_TRUE(rifle->on);
    EXPECT_EQ(rifle->count, 30);
    EXPECT_FLOAT_EQ(rifle->speed, 0.1f);
    EXPECT_EQ(rifle->label, "AK");
    EXPECT_EQ(rifle->size, Vec2(3, 4));
    EXPECT_EQ(rifle->offset, Vec3(0.5f, -0.25f, 1));
    // Rotations are compared by the angle between them, because the quaternions may differ by
    // rounding, or in sign, and still mean the same turn.
    EXPECT_NEAR(math::angle(rifle->turn, math::euler(10, 20, 30)), 0.0f, 0.01f);
    EXPECT_EQ(rifle->tint, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(rifle->area, (Rect{0, 0, 64, 32}));
    EXPECT_EQ(rifle->mode, Mode::automatic);
    // The mask has one bit for each layer number, here layers 0, 8 and 12.
    EXPECT_EQ(rifle->mask.bits, (1u << 0) | (1u << 8) | (1u << 12));
    EXPECT_EQ(rifle->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_NE(rifle->clip, nullptr);
    EXPECT_FLOAT_EQ(rifle->clip->length, 0.25f);
    EXPECT_EQ(object(w, "Player/WeaponHolder/Rifle")->layer(), 9);

    // By path into a template instance, by id, by root name, to a template, and an empty slot.
    SceneObject* head = object(w, "zombie one/Hips/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(rifle->target.get(), head);
    // The scene names an object, but the field is typed as a component, so the reference ends at
    // that object's TestSphere.
    EXPECT_EQ(rifle->body.get(), head->getComponent<TestSphere>());
    ASSERT_EQ(rifle->targets.size(), 4u);
    EXPECT_EQ(rifle->targets[0].get(), object(w, "Player"));
    EXPECT_EQ(rifle->targets[1].get(), object(w, "Floor"));
    // A reference to a template gives the template object itself, not a copy placed in the scene.
    EXPECT_EQ(rifle->targets[2].get(), w.findTemplate("blood"));
    // An empty slot stays in the list as a null reference, so the entries after it would keep
    // their positions.
    EXPECT_FALSE(rifle->targets[3]);

    EXPECT_EQ(component<TestWatcher>(w, "Watcher")->watched.get(), rifle);
    EXPECT_FALSE(component<TestWatcher>(w, "Watcher")->enabled());
}

TEST(SceneLoader, TemplateInstancesTakeOverridesAndKeepTheirOwnReferences) {
    World w;
    auto r = loadScene(w, kDir + "scene.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();

    // The instance is looked up under the name it was given in the scene. The checks below tell
    // apart values it sets itself, values left from the template, and references, which resolve in
    // the scene or in the copy depending on who wrote them.
    SceneObject* z = object(w, "zombie one");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->tag(), "Enemy");
    EXPECT_EQ(z->layer(), 8);
    EXPECT_EQ(z->localPosition(), Vec3(3, 0, 8));
    auto* zp = z->getComponent<TestProp>();
    EXPECT_EQ(zp->count, 5);             // the instance's own value
    EXPECT_EQ(zp->label, "zombie");      // the template's value
    EXPECT_EQ(zp->target.get(), object(w, "Player"));       // an instance reference, in the scene
    EXPECT_EQ(zp->body.get(), object(w, "zombie one/Hips/Head")->getComponent<TestSphere>());  // the template's, in the copy
    EXPECT_FLOAT_EQ(object(w, "zombie one/Hips/Head")->getComponent<TestSphere>()->radius, 0.3f);
    ASSERT_NE(component<TestWatcher>(w, "zombie one/Hips/Head"), nullptr);  // added by the override

    // A template made from another: its changes on top, and what the instance adds.
    SceneObject* big = object(w, "Big Zombie");
    ASSERT_NE(big, nullptr);
    // The object was found although it is inactive, so the search by path covers inactive objects
    // too.
    EXPECT_FALSE(big->activeSelf());
    EXPECT_EQ(big->localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(big->getComponent<TestProp>()->count, 9);
    // The reference was written inside a template, so in this copy it points to this copy's own
    // head.
    EXPECT_EQ(big->getComponent<TestProp>()->target.get(), object(w, "Big Zombie/Hips/Head"));
    // The template's child Hips comes first and the added Hat second, so inherited children keep
    // their index.
    ASSERT_EQ(big->childCount(), 2u);
    EXPECT_EQ(big->child(1)->name(), "Hat");
    EXPECT_EQ(big->child(1)->getComponent<TestWatcher>()->watched.get(), big->getComponent<TestProp>());

    // Template objects are kept apart from the scene, and a spawned copy refers into itself.
    SceneObject* tz = w.findTemplate("zombie");
    ASSERT_NE(tz, nullptr);
    EXPECT_TRUE(tz->isTemplate());
    SceneObject* copy = w.spawn(tz, Vec3(0, 0, 30), math::identity());
    ASSERT_NE(copy, nullptr);
    // Had the reference been copied as it stood, it would still point at the template's head.
    EXPECT_EQ(copy->getComponent<TestProp>()->target.get(), copy->find("Hips/Head"));
}

TEST(SceneLoader, InstancesAddChildrenDeepInsideTheirTemplate) {
    // A template from a template that arms the zombie's hips, and an instance that adds more there,
    // changes what the inner template added and reaches into it; the scene refers into all of it.
    std::string text = R"({"include": ["armed-templates.json"], "objects": [
        {"name": "Boss"},
        {"template": "armedZombie", "name": "Arm", "overrides": {
          "Hips": {"components": [{"type": "TestSphere", "radius": 0.9}],
                   "children": [{"name": "Knife", "id": "knife",
                                 "components": [{"type": "TestProp", "label": "knife", "target": "Boss", "body": "Arm/Hips"}]}]},
          "Hips/Claw": {"components": [{"type": "TestProp", "count": 7}], "children": [{"name": "Tip"}]}}},
        {"name": "Watcher", "components": [{"type": "TestWatcher", "watched": "Arm/Hips/Knife"},
                                           {"type": "TestProp", "targets": ["knife", "Arm/Hips/Claw/Tip", "Arm/Hips/Claw"]}]}]})";
    World w;
    // The text has no file of its own here; the name supplies the directory for the include and
    // the prefix for diagnostics.
    auto r = loadSceneText(w, text, kDir + "armed.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();

    SceneObject* hips = object(w, "Arm/Hips");
    ASSERT_NE(hips, nullptr);
    ASSERT_EQ(hips->childCount(), 3u);  // the template's, the inner template's, then the instance's
    EXPECT_EQ(hips->child(0)->name(), "Head");
    EXPECT_EQ(hips->child(1)->name(), "Claw");
    EXPECT_EQ(hips->child(2)->name(), "Knife");
    ASSERT_EQ(hips->components().size(), 1u);  // the inner template's sphere, changed, not a second one
    // An override with a component type the object already has changes that component: the radius
    // becomes 0.9 and the count of components stays 1.
    EXPECT_FLOAT_EQ(hips->getComponent<TestSphere>()->radius, 0.9f);

    auto* claw = component<TestProp>(w, "Arm/Hips/Claw");
    ASSERT_NE(claw, nullptr);
    // The override sets only count, so the label from the template survives beside the new 7.
    // Overrides merge field by field and do not replace the component.
    EXPECT_EQ(claw->label, "claw");
    EXPECT_EQ(claw->count, 7);
    EXPECT_EQ(claw->target.get(), object(w, "Arm/Hips/Head"));  // the template's reference, in the copy
    EXPECT_NE(object(w, "Arm/Hips/Claw/Tip"), nullptr);

    auto* knife = component<TestProp>(w, "Arm/Hips/Knife");
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(knife->target.get(), object(w, "Boss"));  // the instance's references stay in the scene
    // "Arm/Hips" is a path from the scene's root, although it is written inside the instance that
    // creates Arm. It can only resolve once the whole instance stands.
    EXPECT_EQ(knife->body.get(), hips->getComponent<TestSphere>());

    EXPECT_EQ(component<TestWatcher>(w, "Watcher")->watched.get(), knife);
    // The list reaches the added objects once by id and twice by path, and both ways must lead
    // into the expanded instance.
    auto& targets = component<TestProp>(w, "Watcher")->targets;
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].get(), object(w, "Arm/Hips/Knife"));
    EXPECT_EQ(targets[1].get(), object(w, "Arm/Hips/Claw/Tip"));
    EXPECT_EQ(targets[2].get(), object(w, "Arm/Hips/Claw"));

    // The template itself holds only what it adds.
    SceneObject* copy = w.spawn(w.findTemplate("armedZombie"), Vec3(0), math::identity());
    ASSERT_NE(copy, nullptr);
    // Head and Claw, without Knife: the scene's additions went into its own instance and did not
    // change the shared template.
    EXPECT_EQ(copy->find("Hips")->childCount(), 2u);
    EXPECT_EQ(copy->find("Hips/Claw")->getComponent<TestProp>()->target.get(), copy->find("Hips/Head"));
}

TEST(SceneLoader, InstancesAddInsideAnInstanceTheirTemplateHolds) {
    // The squad's zombie is itself an instance that adds a hat at its root and a belt at its hips;
    // the squad's instance adds next to and under all of those.
    std::string text = R"({"include": ["squad-templates.json"], "objects": [
      {"template": "squad", "name": "S", "overrides": {
         "Z1": {"children": [{"name": "Extra"}]},
         "Z1/Hips": {"children": [{"name": "Knife", "components": [{"type": "TestProp", "body": "S/Z1/Hips/Head", "target": "S/Z1/Hips/Belt"}]}]},
         "Z1/Hips/Belt": {"children": [{"name": "Buckle"}]},
         "Z1/Hat": {"children": [{"name": "Feather"}]}}},
      {"name": "W", "components": [{"type": "TestProp", "targets": ["S/Z1/Extra", "S/Z1/Hips/Knife", "S/Z1/Hat/Feather", "S/Z1/Hips/Belt/Buckle"]}]}]})";
    World w;
    auto r = loadSceneText(w, text, kDir + "squad.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    // Lists the children's names in order. A null object gives an empty list, so a wrong path
    // shows up as a failed comparison, not as a crash.
    auto names = [](SceneObject* o) {
        std::vector<std::string> out;
        for (std::size_t i = 0; o && i < o->childCount(); ++i) out.push_back(o->child(i)->name());
        return out;
    };
    // The order follows the nesting: first what the zombie template holds, then what the squad's
    // instance of it adds, and last what the scene adds.
    EXPECT_EQ(names(object(w, "S/Z1")), (std::vector<std::string>{"Hips", "Hat", "Extra"}));
    EXPECT_EQ(names(object(w, "S/Z1/Hips")), (std::vector<std::string>{"Head", "Belt", "Knife"}));
    auto& targets = component<TestProp>(w, "W")->targets;
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].get(), object(w, "S/Z1/Extra"));
    EXPECT_EQ(targets[1].get(), object(w, "S/Z1/Hips/Knife"));
    EXPECT_EQ(targets[2].get(), object(w, "S/Z1/Hat/Feather"));
    EXPECT_EQ(targets[3].get(), object(w, "S/Z1/Hips/Belt/Buckle"));
    auto* knife = component<TestProp>(w, "S/Z1/Hips/Knife");
    ASSERT_NE(knife, nullptr);
    // Both references start at the scene's root and run through two levels of instances: one ends
    // at an object from the innermost template, the other at the belt the squad added.
    EXPECT_EQ(knife->body.get(), component<TestSphere>(w, "S/Z1/Hips/Head"));
    EXPECT_EQ(knife->target.get(), object(w, "S/Z1/Hips/Belt"));
}

TEST(SceneLoader, AwakeRunsOnlyOnceEveryReferenceIsWired) {
    World w;
    // seenAtAwake keeps what the watcher read from its target when it woke. If objects woke while
    // the file was still being read, it would miss a label that comes later in the file.
    ASSERT_TRUE(loadScene(w, kDir + "scene.json").ok);
    // The watcher on the zombie's head wakes after the rifle (later in the file) has its label.
    EXPECT_EQ(component<TestWatcher>(w, "zombie one/Hips/Head")->seenAtAwake, "AK");
    // Inactive objects do not wake.
    EXPECT_EQ(component<TestWatcher>(w, "Big Zombie/Hat")->seenAtAwake, "");
}

TEST(SceneLoader, DumpReadsBackToTheSameDump) {
    World w1;
    ASSERT_TRUE(loadScene(w1, kDir + "scene.json").ok);
    // A few frames are run first, so that the dump is taken from a world in motion and not from
    // one just loaded.
    w1.run(3);
    // hits is state, which an ordinary scene file is not allowed to set, as the state-field.json
    // case below shows. A dump has to carry it all the same.
    component<TestProp>(w1, "Player/WeaponHolder/Rifle")->hits = 4;
    // Read-outs of engine components (a camera's pixel rectangle) are dumped and read back too.
    w1.createObject("Eye").addComponent<Camera>()->rect = Rect{0, 0, 0.5f, 1};
    DumpOptions o;
    // The same directory is used in the name given to the second load, so that relative paths in
    // the dump lead back to the same files.
    o.relativeTo = kDir;
    std::string first = dumpWorld(w1, o);

    World w2;
    auto r = loadSceneText(w2, first, kDir + "dump.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text() << first;
    EXPECT_EQ(component<TestProp>(w2, "Player/WeaponHolder/Rifle")->hits, 4);  // state reads back
    // Comparing the texts finds a field that is lost or changed on the way; the failure then shows
    // where the two dumps differ.
    EXPECT_EQ(dumpWorld(w2, o), first);
    EXPECT_EQ(stateHash(w2), stateHash(w1));
}

TEST(SceneLoader, DumpGivesIdsToObjectsAPathCannotReach) {
    World w;
    // Three roots share one name, so the path "Twin" leads only to the first of them.
    auto& a = w.createObject("Twin");
    w.createObject("Twin");
    auto& b = w.createObject("Twin");
    auto* p = a.addComponent<TestProp>();
    p->target = ObjectRef(b);
    p->targets = {ObjectRef(a)};
    std::string text = dumpWorld(w);
    // The target is the third root, which its path cannot reach, so it is written with the id
    // "#2".
    EXPECT_NE(text.find("\"target\": \"#2\""), std::string::npos) << text;
    // The first twin can be reached by its path, so it is written as a plain name without an id.
    EXPECT_NE(text.find("\"targets\": [\"Twin\"]"), std::string::npos) << text;

    World w2;
    ASSERT_TRUE(loadSceneText(w2, text, "twins.json").ok);
    // Checked by position among the roots, because the names cannot tell the twins apart.
    EXPECT_EQ(w2.roots()[0]->getComponent<TestProp>()->target.get(), w2.roots()[2]);
}

TEST(SceneLoader, SceneFromOneFileReusesTemplatesAlreadyInTheWorld) {
    World w;
    ASSERT_TRUE(loadScene(w, kDir + "scene.json").ok);
    std::string second = R"({"include": ["test-templates.json"], "objects": [{"template": "zombie", "name": "late"}]})";
    // The include names a template file whose templates the world already holds. They must be
    // taken as they are and not be reported as duplicates.
    auto r = loadSceneText(w, second, kDir + "second.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    EXPECT_NE(object(w, "late/Hips/Head"), nullptr);
}

TEST(SceneLoader, AFailedLoadLeavesNothingBehind) {
    World w;
    // The first object is good and only the second has a fault, so this shows that a load is all
    // or nothing: the good zombie must not stay behind either.
    std::string bad = R"({"include": ["test-templates.json"], "objects": [
        {"template": "zombie"}, {"name": "x", "components": [{"type": "TestProp", "count": "many"}]}]})";
    auto r = loadSceneText(w, bad, kDir + "bad.json");
    EXPECT_FALSE(r.ok);
    // One fault gives one message; the good parts of the file add none.
    EXPECT_EQ(r.diagnostics.size(), 1u) << r.diagnostics.text();
    EXPECT_TRUE(w.allObjects().empty());
    // Templates from the included file are withdrawn too, and so is the asset store. If they
    // stayed, the failed load could affect the next one.
    EXPECT_EQ(w.findTemplate("zombie"), nullptr);
    EXPECT_EQ(w.findSystem<AssetStore>(), nullptr);
    // ... and the world takes a good scene afterwards.
    EXPECT_TRUE(loadScene(w, kDir + "scene.json").ok);
}

TEST(SceneLoader, EnumerationsAndLayerMasks) {
    struct Case {
        const char* value;
        const char* field;
        bool ok;
        // Only one of the last two columns counts in a case, chosen by field; the other is filler,
        // and both are filler when ok is false.
        std::uint32_t bits;  // for masks
        Mode mode;           // for modes
    };
    // A mode is given by its exact name or its number: 2 is automatic, while "Auto" fails on its
    // capital letter and 4 lies past the last one. A mask is a list of layer numbers or names:
    // [31, 0] sets the top and bottom bits, 0x80000001, and Default with Enemy sets bits 0 and 8,
    // 0x101. Layer 32 does not exist in 32 bits, and a bare 8 is refused because it could mean a
    // layer or a set of bits.
    const Case cases[] = {
        {R"("none")", "mode", true, 0, Mode::none},
        {R"("burst")", "mode", true, 0, Mode::burst},
        {R"(2)", "mode", true, 0, Mode::automatic},
        {R"("Auto")", "mode", false, 0, Mode::semi},
        {R"(4)", "mode", false, 0, Mode::semi},
        {R"([])", "mask", true, 0, Mode::semi},
        {R"([31, 0])", "mask", true, 0x80000001u, Mode::semi},
        {R"(["Default", "Enemy"])", "mask", true, 0x101u, Mode::semi},
        {R"([32])", "mask", false, 0, Mode::semi},
        {R"(["Enmy"])", "mask", false, 0, Mode::semi},
        {R"(8)", "mask", false, 0, Mode::semi},
    };
    for (auto& c : cases) {
        World w;
        std::string text = std::string(R"({"include": ["test-assets.json"], "objects": [{"name": "o", "components": [{"type": "TestProp", ")") +
                           c.field + "\": " + c.value + "}]}]}";
        auto r = loadSceneText(w, text, kDir + "case.json");
        // Stops the test on a wrong outcome, since the lines below need the object to exist.
        ASSERT_EQ(r.ok, c.ok) << c.field << " = " << c.value << "\n" << r.diagnostics.text();
        if (!c.ok) continue;
        auto* p = w.roots()[0]->getComponent<TestProp>();
        if (std::string(c.field) == "mask") EXPECT_EQ(p->mask.bits, c.bits) << c.value;
        else EXPECT_EQ(p->mode, c.mode) << c.value;
    }
}
TEST(SceneLoader, ReportsEachFaultWhereItIs) {
    // Each fixture holds one fault; "{dir}" stands for the fixtures' directory.
    const std::pair<const char*, const char*> cases[] = {
        {"syntax.json", "4:5: error: syntax: Missing ',' or ']' in array declaration"},
        {"unknown-key.json", R"(3:19: error: object "a": unknown key "postion" (did you mean "position"?))"},
        {"unknown-component.json",
         R"(3:47: error: object "Crate": unknown component type "TestPorp" (did you mean "TestProp"?))"},
        {"unknown-field.json",
         R"(4:28: error: object "Crate", component "TestProp": unknown field "cuont" (did you mean "count"?))"},
        {"state-field.json",
         R"(5:8: error: object "Crate", component "TestProp", field "hits": is state that the component sets itself; a scene cannot set it)"},
        {"wrong-type.json",
         R"(4:68: error: object "Crate/Lid", component "TestProp", field "speed": expected a number, got the string "fast")"},
        {"wrong-enum.json",
         R"(3:65: error: object "Gun", component "TestProp", field "mode": expected one of "none", "semi", "auto", "burst", got the string "brust" (did you mean "burst"?))"},
        {"dangling.json",
         R"(4:69: error: object "Enemy", component "TestProp", field "target": no object with id or path "Player/Gnu" (did you mean "Player/Gun"?))"},
        {"wrong-class.json",
         R"(4:65: error: object "Bat", component "TestProp", field "body": the object "Ball" has no "TestSphere" component)"},
        {"duplicate-id.json", R"(4:25: error: object "b": duplicate id "door" (first used at 3:25))"},
        {"unknown-template.json", R"(4:18: error: unknown template "zombi" (did you mean "zombie"?))"},
        {"unknown-asset.json",
         R"(4:65: error: object "Gun", component "TestProp", field "clip": unknown TestClip "shoot" (did you mean "shot"?))"},
        {"bad-asset.json", R"(3:44: error: asset "shot", "length": expected a length in seconds, 0 or more)"},
        {"cycle.templates.json", R"(4:50: error: template instances form a cycle: "a" -> "b" -> "a")"},
        {"class-check.json", R"(3:70: error: object "Ball", component "TestSphere", field "radius": must be greater than 0)"},
        {"missing-include.json", R"(2:15: error: "include": cannot read "{dir}nowhere.json")"},
        {"added-child.json",
         R"(3:66: error: object "z/Hips/Bad", component "TestProp", field "count": expected a whole number, got the string "many")"},
    };
    // The fixtures with faults sit in their own directory, and includes inside them are resolved
    // from there.
    const std::string dir = kDir + "errors/";
    for (auto& [file, expected] : cases) {
        World w;
        auto r = loadScene(w, dir + file);
        // The whole text is compared, so a second message caused by the same fault would fail the
        // case as well.
        std::string want = dir + file + ":" + expected + "\n";
        // Puts the real directory in place of the marker, which only the missing include's message
        // contains. The search starts over after each replacement.
        for (auto at = want.find("{dir}"); at != std::string::npos; at = want.find("{dir}")) want.replace(at, 5, dir);
        EXPECT_FALSE(r.ok) << file;
        EXPECT_EQ(r.diagnostics.text(), want) << file;
        EXPECT_TRUE(w.allObjects().empty()) << file;
    }
}

TEST(SceneLoader, CollectsEveryErrorInFileOrder) {
    World w;
    std::string text = R"({"objects": [
  {"name": "a", "components": [{"type": "TestProp", "count": 1.5, "speed": true}]},
  {"name": "b", "layer": 40, "components": [{"type": "Nope"}]}
]})";
    auto r = loadSceneText(w, text, "many.json");
    ASSERT_EQ(r.diagnostics.size(), 4u) << r.diagnostics.text();
    EXPECT_EQ(r.diagnostics[0].column, 62);  // count
    EXPECT_EQ(r.diagnostics[1].column, 76);  // speed
    EXPECT_EQ(r.diagnostics[2].line, 3);     // layer
    // The layer stands before the components of "b", so its error comes first and this one last.
    EXPECT_EQ(r.diagnostics[3].message, R"(object "b": unknown component type "Nope")");
}

TEST(SceneLoader, AnUnreadableFileIsSaidSo) {
    World w;
    auto r = loadScene(w, kDir + "no-such-scene.json");
    // The flag lets a caller tell a file that could not be read from one that was read and found
    // wrong.
    EXPECT_TRUE(r.unreadable);
    // Nothing was read, so the message has no line or column.
    EXPECT_EQ(r.diagnostics.text(), kDir + "no-such-scene.json: error: cannot read the file\n");
}

TEST(SceneLoader, RefusesExplosionsDeepNestingAndNulBytes) {
    // Ten templates, each holding ten copies of the next: ten billion objects on paper.
    std::string t = R"({"templates": {)";
    // The templates are t0 to t9, and each but the last lists ten copies of the next. The inner
    // loop adds nothing when i is 9, so the chain ends there, and t0 expands to 1 + 10 + ... up to
    // 10^9, which is 1,111,111,111 objects.
    for (int i = 0; i < 10; ++i) {
        t += (i ? "," : "") + std::string("\"t") + std::to_string(i) + "\": {\"name\": \"n\", \"children\": [";
        for (int k = 0; k < 10 && i < 9; ++k) t += (k ? "," : "") + std::string("{\"template\": \"t") + std::to_string(i + 1) + "\"}";
        t += "]}";
    }
    t += "}}";
    World w;
    auto r = loadSceneText(w, t, "boom.json");
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.diagnostics.empty());
    // The text has templates but no "objects", so the limit must hold for the templates
    // themselves, before a scene uses one.
    EXPECT_NE(r.diagnostics.text().find("expands to more than 1000000 objects"), std::string::npos) << r.diagnostics.text();

    std::string deep = R"({"objects": [)";
    // Each round opens an object and a list, so 300 rounds with the outer pair nest 602 deep, past
    // the limit of 400. The brackets are all closed again, so depth is the only fault.
    for (int i = 0; i < 300; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 300; ++i) deep += "]}";
    deep += "]}";
    r = loadSceneText(w, deep, "deep.json");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.diagnostics.text(), "deep.json:1:1: error: syntax: the file nests lists and objects more than 400 deep\n");
    r = loadSceneText(w, std::string("{\"objects\": []}\n\0{}", 19), "nul.json");
    EXPECT_EQ(r.diagnostics.text(), "nul.json:2:1: error: syntax: a NUL byte; a JSON file is text\n");
    // The three refused texts went into the same world, and none of them left an object.
    EXPECT_TRUE(w.allObjects().empty());
}

TEST(SceneLoader, NumbersAreFiniteNumbersWhereverTheyStand) {
    // Each case is one object on line 2 of a scene; a string never stands for a number.
    auto prop = [](const char* field, const char* value) {
        // Builds one object on one line, so the column in each expected message can be counted
        // from the start of that line.
        return std::string(R"({"name": "p", "components": [{"type": "TestProp", ")") + field + "\": " + value + "}]}";
    };
    // The two sizes of number fail at different places. 1e400 does not fit a double, so the JSON
    // reader refuses it; 1e39 does, but is beyond a float's largest value of about 3.4e38, so the
    // field refuses it. The last cases use values a float can hold whose results overflow: 3e38 +
    // 3e38 for nested positions, and the products of a scaled side or radius for inertia and
    // volume.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"name": "a", "position": ["nan", 0, 0]})", R"(2:28: error: object "a": "position": expected a number, got the string "nan")"},
        {R"({"name": "a", "rotation": [0, "inf", 0]})", R"(2:31: error: object "a": "rotation": expected a number, got the string "inf")"},
        {R"({"name": "a", "scale": [1, 1, "-inf"]})", R"(2:31: error: object "a": "scale": expected a number, got the string "-inf")"},
        {R"({"name": "a", "position": [1e400, 0, 0]})", R"(2:28: error: syntax: '1e400' is not a number.)"},
        {prop("speed", R"("1.5")"), R"(2:60: error: object "p", component "TestProp", field "speed": expected a number, got the string "1.5")"},
        {prop("speed", "1e39"), R"(2:60: error: object "p", component "TestProp", field "speed": the number is out of range)"},
        {prop("size", R"([1, "nan"])"), R"(2:63: error: object "p", component "TestProp", field "size": expected a number, got the string "nan")"},
        {prop("offset", R"([0, 0, "1"])"), R"(2:68: error: object "p", component "TestProp", field "offset": expected a number, got the string "1")"},
        {prop("tint", R"([1, 1, "inf"])"), R"(2:66: error: object "p", component "TestProp", field "tint": expected a number, got the string "inf")"},
        {prop("area", "[0, 0, 1e39, 1]"), R"(2:66: error: object "p", component "TestProp", field "area": the number is out of range)"},
        {prop("numbers", R"([1, "2"])"), R"(2:66: error: object "p", component "TestProp", field "numbers": expected a whole number, got the string "2")"},
        // Each value finite, but not what physics makes of them: at the scale that did it.
        {R"({"name": "box", "scale": [1e30, 1, 1], "components": [{"type": "BoxCollider"}]})",
         R"(2:26: error: object "box", component "BoxCollider": its size after the object's scale gives an inertia that is not finite; make the scale or the size smaller)"},
        {R"({"name": "ball", "scale": [2e19, 1, 1], "components": [{"type": "SphereCollider", "radius": 1}]})",
         R"(2:27: error: object "ball", component "SphereCollider": its size after the object's scale gives a volume that is not finite; make the scale or the size smaller)"},
        {R"({"name": "far", "position": [3e38, 0, 0], "children": [{"name": "farther", "position": [3e38, 0, 0]}]})",
         R"(2:88: error: object "far/farther": its place in the world is not finite (position [inf, 0, 0], scale [1, 1, 1]): positions and scales multiply down the tree)"},
    };
    for (const auto& [object, expected] : cases) {
        SCOPED_TRACE(object);
        World w;
        auto r = loadSceneText(w, "{\"include\": [\"test-assets.json\"], \"objects\": [\n" + object + "\n]}", kDir + "case.json");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.diagnostics.text(), kDir + "case.json:" + expected + "\n");
        EXPECT_TRUE(w.allObjects().empty());
    }
    // Large but finite is fine.
    World w;
    // Sides of 1e6 multiply to about 1e12, far below the limit of a float, so a merely large floor
    // must load without complaint.
    auto r = loadSceneText(w, R"({"objects": [{"name": "wide", "scale": [1e6, 1, 1e6], "components": [{"type": "BoxCollider"}]}]})",
                           kDir + "case.json");
    EXPECT_TRUE(r.ok) << r.diagnostics.text();
}
