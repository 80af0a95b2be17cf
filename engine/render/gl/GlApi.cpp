/*
 * Looks up the listed functions in order and stops at the first one not found.
 */
#include "engine/render/gl/GlApi.h"

namespace rm::gl {

bool Api::load(void* (*getProc)(const char*), const char** missing) {
#define RM_GL_LOAD(type, member, name)                      \
    member = reinterpret_cast<type>(getProc(#name));        \
    if (!member) {                                          \
        if (missing) *missing = #name;                      \
        return false;                                       \
    }
    // Entries loaded before a failure stay set; missing may be null.
    RM_GL_FUNCTIONS(RM_GL_LOAD)
#undef RM_GL_LOAD
    return true;
}

}  // namespace rm::gl
