#include "GuiTestSupport.h"

namespace rmtest {
RM_DESCRIBE(GuiProbe, "GuiProbe") {}
}  // namespace rmtest
