#pragma once
// Writing JSON text the way our dumps and traces want it: floats in their shortest form that reads
// back to the same bits, angles rounded so a dump read back and dumped again is the same text.
#include <json/json.h>

#include <string>

namespace rm {

// The shortest text that reads back as the same float; "-0" is written "0". Not finite: the
// strings "nan", "inf", "-inf", which show the fault; the scene reader refuses them, so a dump
// holding one does not load back.
std::string jsonFloat(float f);
std::string jsonDouble(double d);
// Degrees rounded to a thousandth, in 0..360 (360 itself written as 0).
std::string jsonAngle(float degrees);
// Pretty JSON for any jsoncpp value, indented by `indent` spaces per level, starting at `depth`.
void writeJson(std::string& out, const Json::Value& v, int depth = 0, int indent = 2);

}  // namespace rm
