// `ravenmoor components` and `ravenmoor schema`: what a level designer may write, read off the
// classes' own descriptions, so a new class shows up in both without a second list anywhere.
#include "app/Commands.h"

#include "engine/content/AssetStore.h"
#include "engine/content/JsonText.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/World.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sysexits.h>

namespace rm::app {

namespace {

// The registry's order is not relied on: sorting by name keeps the listing, the JSON and the
// schema in one repeatable order. The pointers belong to the registry.
std::vector<const ClassInfo*> sortedClasses() {
    std::vector<const ClassInfo*> all;
    for (const ClassInfo* c : ClassRegistry::instance().all())
        if (c->create) all.push_back(c);  // abstract bases cannot be placed
    std::sort(all.begin(), all.end(), [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
    return all;
}

// Walks from the class towards its bases and takes the first summary that is not empty, so a class
// without one shows its nearest described ancestor's. When none in the chain has one the result is
// empty, and callers test for that before printing a separator or a description.
std::string summaryOf(const ClassInfo& c) {
    for (const ClassInfo* k = &c; k; k = k->base)
        if (!k->summary.empty()) return k->summary;
    return {};
}

// A float default as the shortest decimal that reads back as the same float (0.34, never
// 0.34000000357627869); the writers below print doubles with 15 digits, which keeps that decimal.
Json::Value decimal(float f) { return std::strtod(jsonFloat(f).c_str(), nullptr); }

// A default as a scene file would write it; references and assets start out empty.
Json::Value defaultJson(const Value& v, const FieldType& t) {
    // One overload for each type a Value can hold. The value's own type picks the overload; the
    // field type t only supplies enum names and list element types.
    struct V {
        const FieldType& t;
        Json::Value vec(std::initializer_list<float> xs) const {
            Json::Value a(Json::arrayValue);
            for (float x : xs) a.append(decimal(x));
            return a;
        }
        Json::Value operator()(std::monostate) const { return Json::nullValue; }
        Json::Value operator()(bool b) const { return b; }
        Json::Value operator()(int i) const { return i; }
        Json::Value operator()(float f) const { return decimal(f); }
        Json::Value operator()(const std::string& s) const { return s; }
        Json::Value operator()(Vec2 v) const { return vec({v.x, v.y}); }
        Json::Value operator()(Vec3 v) const { return vec({v.x, v.y, v.z}); }
        // Rotations are written as three Euler angles, the same shape fieldSchema asks for.
        Json::Value operator()(Quat q) const {
            Vec3 e = math::eulerAngles(q);
            // Converting back from a quaternion leaves noise around a full turn: 359.99995 and
            // -0.00002 both become 0, while 90.00001 is left as it is.
            auto round = [](float a) { return std::abs(a) < 1e-4f || std::abs(a - 360) < 1e-4f ? 0.0f : a; };
            return vec({round(e.x), round(e.y), round(e.z)});
        }
        Json::Value operator()(Color c) const { return vec({c.r, c.g, c.b, c.a}); }
        Json::Value operator()(Rect r) const { return vec({r.x, r.y, r.width, r.height}); }
        // The value is an index into the enum's names: with three names, 1 gives the second name.
        // An index outside the list, such as 3 or -1, or an enum without info, is written as the
        // bare number, which the schema accepts too.
        Json::Value operator()(EnumValue e) const {
            if (t.enumInfo && e.value >= 0 && e.value < static_cast<int>(t.enumInfo->values.size()))
                return t.enumInfo->values[static_cast<std::size_t>(e.value)];
            return e.value;
        }
        // Lists the layers in the mask in ascending order, so a mask of layers 0 and 3 becomes [0,
        // 3] and an empty mask becomes [].
        Json::Value operator()(LayerMask m) const {
            Json::Value a(Json::arrayValue);
            for (int l = 0; l < 32; ++l)
                if (m.contains(l)) a.append(l);
            return a;
        }
        Json::Value operator()(const ObjectRef&) const { return Json::nullValue; }
        Json::Value operator()(const Asset*) const { return Json::nullValue; }
        // Elements are converted with the element type, so a list of enums gets its names from the
        // element's enumInfo. An empty list gives [] and not null, so componentSchema still shows
        // it as a default.
        Json::Value operator()(const ValueList& l) const {
            Json::Value a(Json::arrayValue);
            const FieldType& e = t.element ? *t.element : t;
            for (const auto& x : l) a.append(defaultJson(x, e));
            return a;
        }
    };
    return std::visit(V{t}, v.v);
}

// The empty indentation puts the value on one line, as the text listing needs.
std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder w;
    w["precision"] = 15;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

// Field defaults come from a fresh component; read-outs need an object and are left out.
struct Described {
    const ClassInfo* info;
    // Owned here and destroyed with the Described, so defaults must be read while it lives. Null
    // for a class that has no create function.
    std::unique_ptr<Component> fresh;
    Json::Value defaultOf(const FieldInfo& f) const {
        // The test comes before f.get, because a read-out's getter must not run on a component
        // that belongs to no object. Null here means that there is no default to show.
        if (!fresh || f.readOut) return Json::nullValue;
        return defaultJson(f.get(*fresh), f.type);
    }
};

Described describe(const ClassInfo& c) { return {&c, c.create ? c.create() : nullptr}; }

// A field of a plain record is named "record.field"; a scene sets it so or with its record's
// other fields, as "record": {"field": ...}. Empty for a field of the component's own.
std::string recordOf(const FieldInfo& f) {
    // Splits at the first dot only: "grip.angle" gives "grip", and "grip.curve.x" also gives
    // "grip". Callers take the rest with substr(r.size() + 1), which skips the dot.
    auto dot = f.name.find('.');
    return dot == std::string::npos ? std::string() : f.name.substr(0, dot);
}

Json::Value classJson(const ClassInfo& c) {
    Described d = describe(c);
    Json::Value out(Json::objectValue);
    out["name"] = c.name;
    out["summary"] = summaryOf(c);
    out["engine"] = !c.script;
    Json::Value fields(Json::arrayValue);
    for (const FieldInfo& f : c.fields) {
        Json::Value j(Json::objectValue);
        j["name"] = f.name;
        j["type"] = f.type.describe();
        // Null for read-outs, references and assets alike; "state" and "type" tell a reader which
        // case it is.
        j["default"] = d.defaultOf(f);
        j["state"] = !f.settable;
        j["meaning"] = f.doc;
        // The two record keys appear only on fields of a record: "grip.angle" gets record "grip"
        // and recordField "angle", while "name" keeps the full dotted form.
        if (std::string r = recordOf(f); !r.empty()) {
            j["record"] = r;
            j["recordField"] = f.name.substr(r.size() + 1);
        }
        fields.append(j);
    }
    out["fields"] = fields;
    Json::Value methods(Json::arrayValue);
    for (const MethodInfo& m : c.methods) methods.append(m.name);
    out["receivers"] = methods;
    return out;
}

// ---- schema ----------------------------------------------------------------------------------

Json::Value numbers(int from, int to) {
    // Both bounds are inclusive, so numbers(2, 3) accepts [1, 2] and [1, 2, 3] but not [1].
    Json::Value s(Json::objectValue);
    s["type"] = "array";
    s["items"]["type"] = "number";
    s["minItems"] = from;
    s["maxItems"] = to;
    return s;
}

// Builds anyOf, not JSON Schema's oneOf: a value that fits several options still passes, where
// oneOf would refuse it.
Json::Value oneOfTypes(std::initializer_list<Json::Value> options) {
    Json::Value s(Json::objectValue);
    for (const auto& o : options) s["anyOf"].append(o);
    return s;
}

Json::Value typed(const char* t) {
    Json::Value s(Json::objectValue);
    s["type"] = t;
    return s;
}

// The name must be one that schemaJson puts under $defs. Referring instead of copying is also what
// lets an object contain children that are objects.
Json::Value refSchema(const char* def) {
    Json::Value s(Json::objectValue);
    s["$ref"] = std::string("#/$defs/") + def;
    return s;
}

// Maps a field's kind to the JSON shapes a file may use for it. Keep it in step with defaultJson,
// whose output should fit the schema made here.
Json::Value fieldSchema(const FieldType& t) {
    switch (t.kind) {
        case FieldKind::Bool: return typed("boolean");
        case FieldKind::Int: return typed("integer");
        case FieldKind::Float: return typed("number");
        case FieldKind::String: return typed("string");
        case FieldKind::Vec2: return numbers(2, 2);
        // Two numbers are enough in a file, though defaults are written with all three.
        case FieldKind::Vec3: return numbers(2, 3);
        case FieldKind::Quat: return numbers(3, 3);
        case FieldKind::Color: {
            Json::Value hex = typed("string");
            // Exactly six or eight hex digits after the #: "#ff8800" and "#ff8800cc" match, "#f80"
            // does not.
            hex["pattern"] = "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$";
            return oneOfTypes({numbers(3, 4), hex});
        }
        case FieldKind::Rect: return numbers(4, 4);
        case FieldKind::Enum: {
            Json::Value names(Json::objectValue);
            // Without enum info this option stays an empty schema, which accepts every value.
            if (t.enumInfo)
                for (const auto& v : t.enumInfo->values) names["enum"].append(v);
            return oneOfTypes({names, typed("integer")});
        }
        case FieldKind::LayerMask: return refSchema("layerMask");
        case FieldKind::Object:
        case FieldKind::Component: return refSchema("reference");
        case FieldKind::Asset: return oneOfTypes({typed("string"), typed("null")});
        case FieldKind::List: {
            Json::Value s = typed("array");
            // Recurses, so a list of lists works too. An unknown element type gives an empty
            // schema, and then any item passes.
            s["items"] = t.element ? fieldSchema(*t.element) : Json::Value(Json::objectValue);
            return s;
        }
    }
    // Reached only by a kind the switch does not handle; the empty schema accepts anything. A new
    // FieldKind needs its own case to be checked.
    return Json::Value(Json::objectValue);
}

Json::Value componentSchema(const ClassInfo& c) {
    Described d = describe(c);
    Json::Value s(Json::objectValue);
    s["type"] = "object";
    std::string summary = summaryOf(c);
    if (!summary.empty()) s["description"] = summary;
    // A reference into s, so everything added to props below lands in the result directly.
    Json::Value& props = s["properties"];
    // Declared here although the "component" definition checks the type as well:
    // additionalProperties sees only the properties of its own schema, and would otherwise refuse
    // "type".
    props["type"]["const"] = c.name;
    props["enabled"] = typed("boolean");
    props["enabled"]["description"] = "false: the component starts switched off";
    Json::Value state = typed("object");
    state["description"] = "state written by a dump; restored when the dump is read back";
    for (const FieldInfo& f : c.fields) {
        Json::Value fs = fieldSchema(f.type);
        std::string text = f.doc.empty() ? f.type.describe() : f.doc + " (" + f.type.describe() + ")";
        fs["description"] = text;
        Json::Value def = d.defaultOf(f);
        // A null default means none is known, so the key is left out and an editor does not offer
        // null as a value.
        if (!def.isNull()) fs["default"] = def;
        // Settable fields go in under their full name, dotted ones included; the others are
        // accepted only inside "state".
        if (f.settable) props[f.name] = fs;
        else state["properties"][f.name] = fs;
        // A settable record field is entered a second time inside its record, so both
        // "grip.angle": 5 and "grip": {"angle": 5} validate.
        if (std::string r = recordOf(f); f.settable && !r.empty()) {
            Json::Value& rec = props[r];
            // The record's first field sets up the object; later fields find "type" there and only
            // add their own property.
            if (!rec.isMember("type")) {
                rec["type"] = "object";
                rec["description"] = "the record's fields set together; each may also be set alone as \"" + r + ".FIELD\"";
                rec["additionalProperties"] = false;
            }
            rec["properties"][f.name.substr(r.size() + 1)] = fs;
        }
    }
    state["additionalProperties"] = false;
    // A class with a field of that name (the rigid walker's posture) keeps no state of its own.
    if (!props.isMember("state")) props["state"] = state;
    s["required"].append("type");
    s["additionalProperties"] = false;
    return s;
}

// Nothing is required, so an object may be as small as {}. Unknown keys are refused, so a new
// object key has to be added here as well.
Json::Value objectSchema() {
    Json::Value s = typed("object");
    Json::Value& p = s["properties"];
    p["name"] = typed("string");
    p["id"] = oneOfTypes({typed("string"), typed("integer")});
    p["tag"] = typed("string");
    p["layer"] = oneOfTypes({typed("integer"), typed("string")});
    p["active"] = typed("boolean");
    p["position"] = numbers(3, 3);
    p["rotation"] = numbers(3, 3);
    p["scale"] = numbers(3, 3);
    p["template"] = typed("string");
    p["template"]["description"] = "places a copy of this template";
    p["components"] = typed("array");
    p["components"]["items"] = refSchema("component");
    p["children"] = typed("array");
    p["children"]["items"] = refSchema("object");
    p["overrides"] = typed("object");
    p["overrides"]["description"] = "changes to objects inside the template, by path from its root";
    // The keys are free paths, so only the values are checked, each against the full object
    // schema.
    p["overrides"]["additionalProperties"] = refSchema("object");
    s["additionalProperties"] = false;
    return s;
}

// Only "type" is checked, against the known asset kinds. The schema is left open, so an asset's
// other keys pass without a check.
Json::Value assetSchema() {
    Json::Value s = typed("object");
    s["required"].append("type");
    Json::Value kinds(Json::arrayValue);
    for (const auto& k : AssetKinds::names()) kinds.append(k);
    s["properties"]["type"]["enum"] = kinds;
    return s;
}

Json::Value schemaJson() {
    Json::Value s(Json::objectValue);
    s["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    s["$id"] = "ravenmoor-content.schema.json";
    s["title"] = "Ravenmoor scene, template and asset manifest files";
    s["type"] = "object";
    Json::Value& p = s["properties"];
    p["name"] = typed("string");
    p["include"] = typed("array");
    p["include"]["items"] = typed("string");
    p["layers"] = typed("object");
    p["layers"]["additionalProperties"]["type"] = "integer";
    p["layers"]["additionalProperties"]["minimum"] = 0;
    // Layers run from 0 to 31, the same range defaultJson walks for a mask.
    p["layers"]["additionalProperties"]["maximum"] = 31;
    p["objects"] = typed("array");
    p["objects"]["items"] = refSchema("object");
    p["templates"] = typed("object");
    p["templates"]["additionalProperties"] = refSchema("object");
    p["assets"] = typed("object");
    p["assets"]["additionalProperties"] = refSchema("asset");
    p["state"] = typed("object");
    s["additionalProperties"] = false;

    Json::Value& defs = s["$defs"];
    defs["object"] = objectSchema();
    defs["asset"] = assetSchema();
    Json::Value ref = oneOfTypes({typed("string"), typed("integer"), typed("null")});
    Json::Value tmpl = typed("object");
    tmpl["properties"]["template"] = typed("string");
    tmpl["properties"]["path"] = typed("string");
    tmpl["required"].append("template");
    tmpl["additionalProperties"] = false;
    // Adds a fourth form, {"template": ..., "path": ...} with the path optional. It has to be
    // appended before the next line, which stores a copy of ref.
    ref["anyOf"].append(tmpl);
    defs["reference"] = ref;
    Json::Value layer = typed("array");
    layer["items"] = oneOfTypes({typed("integer"), typed("string")});
    defs["layerMask"] = oneOfTypes({layer, typed("integer")});

    // This reference is used across the loop while definitions are added beside it; that works
    // because jsoncpp keeps object members in a std::map, whose entries do not move.
    Json::Value& component = defs["component"];
    component = typed("object");
    component["required"].append("type");
    Json::Value names(Json::arrayValue);
    for (const ClassInfo* c : sortedClasses()) {
        names.append(c->name);
        std::string key = "component." + c->name;
        defs[key] = componentSchema(*c);
        // One rule for each class: if "type" is that name, the entry must fit "component." plus
        // the name.
        Json::Value rule(Json::objectValue);
        rule["if"]["properties"]["type"]["const"] = c->name;
        // Without this an entry lacking "type" would satisfy every "if", and so be held to every
        // class's schema at once.
        rule["if"]["required"].append("type");
        rule["then"]["$ref"] = "#/$defs/" + key;
        component["allOf"].append(rule);
    }
    // An unknown type matches no rule above, so this list of names is what refuses it.
    component["properties"]["type"]["enum"] = names;
    return s;
}

}  // namespace

int listComponents(const std::vector<std::string>& types, bool json) {
    std::vector<const ClassInfo*> chosen;
    if (types.empty()) {
        chosen = sortedClasses();
    } else {
        for (const auto& t : types) {
            const ClassInfo* c = ClassRegistry::instance().find(t);
            // An abstract class is in the registry but cannot be placed, so it is refused like an
            // unknown name.
            if (!c || !c->create) {
                std::string near = ClassRegistry::instance().nearest(t);
                std::fprintf(stderr, "ravenmoor: components: no component type \"%s\"%s\n", t.c_str(),
                             near.empty() ? "" : (" (did you mean \"" + near + "\"?)").c_str());
                // All names are resolved before anything is printed, so one bad name leaves
                // standard output empty.
                return EX_USAGE;
            }
            // Named types keep the order they were asked for, and a repeated name is shown twice.
            chosen.push_back(c);
        }
    }
    // Always an array, even for a single type.
    if (json) {
        Json::Value all(Json::arrayValue);
        for (const ClassInfo* c : chosen) all.append(classJson(*c));
        Json::StreamWriterBuilder w;
        w["precision"] = 15;
        w["indentation"] = "  ";
        std::cout << Json::writeString(w, all) << "\n";
        return EX_OK;
    }
    if (types.empty()) {
        // The longest name sets the column: with names of 4 and 9 letters the short one is padded
        // to 9, and the summaries line up.
        std::size_t width = 0;
        for (const ClassInfo* c : chosen) width = std::max(width, c->name.size());
        for (const ClassInfo* c : chosen)
            std::printf("%-*s  %s\n", static_cast<int>(width), c->name.c_str(), summaryOf(*c).c_str());
        std::printf("\n%zu component types; `ravenmoor components TYPE` lists a type's fields.\n", chosen.size());
        return EX_OK;
    }
    for (const ClassInfo* c : chosen) {
        Described d = describe(*c);
        std::printf("%s%s%s\n", c->name.c_str(), summaryOf(*c).empty() ? "" : " — ", summaryOf(*c).c_str());
        // The record of the previous field. The heading is printed when it changes, so a record's
        // fields must stand together in the class's list, or the heading appears again.
        std::string record;
        for (const FieldInfo& f : c->fields) {
            Json::Value def = d.defaultOf(f);
            std::string r = recordOf(f), name = f.name;
            if (r != record && !r.empty())
                std::printf("  %s: a record, set as \"%s\": {\"FIELD\": ...} or field by field as \"%s.FIELD\"\n", r.c_str(), r.c_str(),
                            r.c_str());
            // Set for plain fields too, where it becomes empty and ends the record.
            record = r;
            // Under its heading "grip.angle" is shown as "angle", indented two spaces more.
            if (!r.empty()) name = "  " + name.substr(r.size() + 1);
            std::printf("  %s%s: %s, default %s%s%s\n", name.c_str(), f.settable ? "" : " (state)", f.type.describe().c_str(),
                        compact(def).c_str(), f.doc.empty() ? "" : " — ", f.doc.c_str());
        }
        if (!c->methods.empty()) {
            std::printf("  receives:");
            for (const MethodInfo& m : c->methods) std::printf(" %s", m.name.c_str());
            std::printf("\n");
        }
    }
    return EX_OK;
}

int printSchema() {
    Json::StreamWriterBuilder w;
    // The schema carries float defaults too, so it needs the same 15 digits as the catalogue.
    w["precision"] = 15;
    w["indentation"] = "  ";
    std::cout << Json::writeString(w, schemaJson()) << "\n";
    return EX_OK;
}

}  // namespace rm::app
