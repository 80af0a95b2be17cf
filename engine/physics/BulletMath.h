#pragma once
// Conversions between our math types and Bullet's. Bullet's formulas do not care about handedness,
// so vectors and quaternions map component by component. Internal to engine/physics.
#include "engine/core/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace rm::bt {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform transform(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }
inline btTransform translation(Vec3 p) { return btTransform(btQuaternion::getIdentity(), toBt(p)); }

}  // namespace rm::bt
