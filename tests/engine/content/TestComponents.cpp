/*
 * Ties the names used in scene data to the members of the test components, and supplies the loader
 * for the clip asset kind. Values take one of two routes, registered as fields or as state, and a
 * class can add a check that reports problems by field name.
 */
#include "TestComponents.h"

namespace rmtest {

RM_DESCRIBE(TestSphere, "TestSphere") {
    c.field("radius", &TestSphere::radius);
    c.field("mass", &TestSphere::mass);
    // A radius of exactly 0 is refused too; mass goes unchecked.
    c.validate([](const TestSphere& b, std::vector<rm::FieldProblem>& out) {
        if (b.radius <= 0) out.push_back({"radius", "must be greater than 0"});
    });
}

RM_DESCRIBE(TestProp, "TestProp") {
    c.field("on", &TestProp::on);
    c.field("count", &TestProp::count);
    c.field("speed", &TestProp::speed);
    c.field("label", &TestProp::label);
    c.field("size", &TestProp::size);
    c.field("offset", &TestProp::offset);
    c.field("turn", &TestProp::turn);
    c.field("tint", &TestProp::tint);
    c.field("area", &TestProp::area);
    c.field("mode", &TestProp::mode);
    c.field("mask", &TestProp::mask);
    c.field("target", &TestProp::target);
    c.field("targets", &TestProp::targets);
    c.field("numbers", &TestProp::numbers);
    c.field("body", &TestProp::body);
    c.field("clip", &TestProp::clip);
    c.state("hits", &TestProp::hits);
    c.state("timer", &TestProp::timer);
}

// "(none)" tells a reference not yet wired from a wired target whose label is empty.
void TestWatcher::awake() { seenAtAwake = watched ? watched->label : "(none)"; }

RM_DESCRIBE(TestWatcher, "TestWatcher") {
    c.field("watched", &TestWatcher::watched);
    c.state("seenAtAwake", &TestWatcher::seenAtAwake);
}

namespace {
std::unique_ptr<rm::Asset> loadClip(const std::string&, const Json::Value& e, std::vector<rm::AssetProblem>& problems) {
    auto clip = std::make_unique<TestClip>();
    // The type is tested before asFloat, so text or a missing length becomes a reported problem
    // and a null result; 0 passes.
    if (!e["length"].isNumeric() || e["length"].asFloat() < 0) {
        problems.push_back({"length", "expected a length in seconds, 0 or more"});
        return nullptr;
    }
    clip->length = e["length"].asFloat();
    return clip;
}
}  // namespace
RM_ASSET_KIND("TestClip", &loadClip);

}  // namespace rmtest
