#pragma once
// What LeakSanitizer is told to leave alone in a program that opens a window: the GL driver
// (Mesa, LLVM), SDL's video start-up and what it brings up under X (D-Bus, Xlib) keep
// allocations for the life of the process and never free them, which is theirs to answer for,
// not ours. A program defines the hook once:
//
//   extern "C" const char* __lsan_default_suppressions() { return rm::kWindowLeakSuppressions; }
namespace rm {

inline constexpr const char* kWindowLeakSuppressions =
    "leak:libSDL2-2.0.so\n"
    "leak:libLLVM\n"
    "leak:swrast_dri.so\n"
    "leak:libEGL_mesa.so\n"
    "leak:libGLX_mesa.so\n"
    "leak:libfontconfig.so\n"
    "leak:libdbus-1.so\n"
    "leak:libX11.so\n"
    "leak:__pthread_once_slow\n";

}  // namespace rm
