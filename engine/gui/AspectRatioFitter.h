#pragma once
// Keeps its object's UIRect at a width-to-height ratio. The retained UI applies it once per frame,
// before the GUI pass, after grid layouts have placed their cells.
//   widthControlsHeight: height = width / ratio, the centre stays;
//   heightControlsWidth: width = height x ratio, the centre stays;
//   fitInParent:     the largest rectangle of the ratio inside the parent's UIRect (or the
//                    screen when the parent has none), centred in it;
//   envelopeParent:  the smallest rectangle of the ratio that covers the parent, centred on it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

}  // namespace rm

RM_ENUM(rm::AspectMode, "none", "widthControlsHeight", "heightControlsWidth", "fitInParent", "envelopeParent")

namespace rm {

class UIRect;

class AspectRatioFitter : public Component {
    RM_COMPONENT_CLASS(AspectRatioFitter)
public:
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    void awake() override;
    // `parent` is the rectangle fitInParent and envelopeParent work in. A ratio that is not above
    // zero (a camera picture that has no size yet) leaves the rectangle as it is.
    static Rect fit(Rect own, Rect parent, AspectMode mode, float ratio);
};

}  // namespace rm
