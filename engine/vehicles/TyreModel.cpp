#include "engine/vehicles/TyreModel.h"

#include <algorithm>
#include <cmath>

namespace rm::tyre {

float frictionAt(const Params& p, float s) {
    float peak = std::max(p.peakSlip, 1e-4f);
    if (s <= peak) return p.peakFriction;
    float t = std::min((s - peak) / (2.0f * peak), 1.0f);
    return p.peakFriction + (p.slidingFriction - p.peakFriction) * t;
}

namespace {

// The tyre's force magnitude at slip speed s, with the saturation level given.
double magnitude(double stiffness, double saturation, double s) { return std::min(stiffness * s, saturation); }

double stiffnessOf(const Params& p, float load, float maxStiffness) {
    double peak = std::max(p.peakSlip, 1e-4f);
    double k = std::max(p.grip, 0.0f) * std::max(load, 0.0f) * std::max(p.peakFriction, 0.0f) / peak;
    return std::min(k, static_cast<double>(maxStiffness));
}

}  // namespace

float forceAt(const Params& p, float load, float s, float maxStiffness) {
    double sat = std::max(p.grip, 0.0f) * std::max(load, 0.0f) * std::max(frictionAt(p, s), 0.0f);
    return static_cast<float>(magnitude(stiffnessOf(p, load, maxStiffness), sat, s));
}

SpinResult solveSpin(const Params& p, const SpinInput& in) {
    const double r = p.radius;
    const double dt = in.dt > 0 ? in.dt : 0.02;
    const double inertia = std::max(in.inertia, 1e-3f);
    const double tb = std::max(in.brakeTorque, 0.0f);
    const double load = std::max(in.load, 0.0f);
    const double k = stiffnessOf(p, static_cast<float>(load), in.maxStiffness);
    const double sat = std::max(p.grip, 0.0f) * load * std::max(frictionAt(p, in.previousSlip), 0.0f);
    const double vx = in.vx, vy = in.vy;

    // The tyre's pull along the heading for a given end-of-step spin.
    auto fx = [&](double w) {
        double sx = vx - w * r;
        double s = std::sqrt(sx * sx + vy * vy);
        if (s <= 0) return 0.0;
        return -sx / s * magnitude(k, sat, s);
    };
    // The spin equation without the brake; increasing in w.
    auto residual = [&](double w) { return inertia * (w - in.omega) / dt - in.driveTorque + r * fx(w); };

    double w;
    double r0 = residual(0.0);
    if (std::abs(r0) <= tb) {
        w = 0.0;  // the brake holds the wheel
    } else {
        // The brake acts against the direction the wheel ends up turning, which is the side of zero
        // the equation's root lies on.
        double sign = r0 < 0 ? 1.0 : -1.0;
        // Within the tyre's linear part the equation is linear: solve it directly, and keep that
        // when the answer is on the side of zero it must be and still within the linear part.
        double denominator = inertia / dt + r * r * k;
        double linear = (inertia * in.omega / dt + in.driveTorque + r * k * vx - sign * tb) / denominator;
        double sx = vx - linear * r;
        if (linear * sign >= 0 && k * std::sqrt(sx * sx + vy * vy) <= sat) {
            w = linear;
        } else {
            double reach = dt * (std::abs(in.driveTorque) + tb + r * sat) / inertia + 1e-3;
            double lo = 0, hi = 0;
            if (sign > 0) hi = std::max(static_cast<double>(in.omega), 0.0) + reach;
            else lo = std::min(static_cast<double>(in.omega), 0.0) - reach;
            auto g = [&](double x) { return residual(x) + sign * tb; };
            for (int i = 0; i < 48; ++i) {
                double mid = 0.5 * (lo + hi);
                if (g(mid) > 0) hi = mid;
                else lo = mid;
            }
            w = 0.5 * (lo + hi);
        }
    }

    SpinResult out;
    out.omega = static_cast<float>(w);
    double sx = vx - w * r;
    double s = std::sqrt(sx * sx + vy * vy);
    out.slip = static_cast<float>(s);
    if (s > 0) {
        double m = magnitude(k, sat, s);
        out.fx = static_cast<float>(-sx / s * m);
        out.fy = static_cast<float>(-vy / s * m);
    }
    return out;
}

}  // namespace rm::tyre
