// A sanitizer build of the game leaves the GL driver's and SDL's own leaks alone.
#include "engine/window/LeakSuppressions.h"

extern "C" const char* __lsan_default_suppressions() { return rm::kWindowLeakSuppressions; }
