#pragma once
// The immediate-mode GUI. Components call it from their GUI-pass entry (onGUI); each call adds one
// item to the frame's draw list and controls answer the frame's pointer at once:
//
//   void onGUI() override {
//       auto& gui = world().system<Gui>();
//       gui.setSkin(mySkin);
//       gui.label({40, H - 80, 100, 60}, " SCORE :");
//       gui.label({100, H - 80, 160, 60}, std::to_string(currentScore), gui.customStyle(0));
//       if (gui.button({490, 335, 300, 50}, "New Game", Buttonz)) ...
//   }
//
// Rectangles are pixels with the origin at the top left (x, y, width, height). Every GUI entry
// starts with the built-in skin, white GUI colour and no open layout area, whatever the entry
// before it left behind; what it sets lasts until its own end.
//
// Pointer (see Pointer.h): a button returns true in the frame in which a press that began on it is
// released on it, once; a press that began elsewhere, or that is released outside or cancelled,
// returns false. The first control drawn under a new press takes it, so overlapping controls never
// both fire. A slider takes a press that begins on it, jumps to the pointer and follows the drag:
// the pointer's x across the slider's rectangle maps linearly onto left..right. Calls made outside
// the GUI pass draw nothing that lasts: the pass clears the list when it begins.
//
// Who gets a press first: the GUI is drawn over the retained UI, so a press that begins on a
// button or slider of the last GUI draw list is left to the GUI pass; any other press is offered
// to the retained UI first (RetainedUi.h), in the frame it begins, before the GUI pass of that
// frame runs. Screen textures take no part: their hit tests see every touch.
#include "engine/core/System.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GuiDrawList.h"
#include "engine/gui/Pointer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

class Texture;
class Component;

// Sizes of an element in a layout group; 0 means "as the layout gives": the group's full width,
// and the style's fixed height or else kDefaultLayoutHeight.
struct GuiLayoutOptions {
    float width = 0;
    float height = 0;
};

class Gui : public System {
public:
    static constexpr float kDefaultLayoutHeight = 20;

    explicit Gui(World& world) : System(world) {}

    // The screen the GUI is laid out on (the device keeps this in step; 1280 x 720 until told).
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // Screen pixels (origin bottom left, as touches) to GUI pixels (origin top left), and back.
    Vec2 toGui(Vec2 screenPoint) const { return {screenPoint.x, static_cast<float>(screenHeight_) - screenPoint.y}; }
    Vec2 toScreen(Vec2 guiPoint) const { return toGui(guiPoint); }

    // ---- state of the current GUI entry ----
    void setSkin(const GUISkin* skin) { skin_ = skin ? skin : &GUISkin::builtIn(); }
    const GUISkin& skin() const { return *skin_; }
    void setColor(Color c) { color_ = c; }
    Color color() const { return color_; }
    // Styles of the current skin; nullptr when it has none of that name or number.
    const GUIStyle* style(std::string_view name) const { return skin_->findStyle(name); }
    const GUIStyle* customStyle(std::size_t i) const { return skin_->customStyle(i); }

    // ---- drawing and controls; a null style means the skin's own style for the call ----
    void label(Rect r, std::string_view text, const GUIStyle* style = nullptr);
    void box(Rect r, std::string_view text, const GUIStyle* style = nullptr);
    bool button(Rect r, std::string_view text, const GUIStyle* style = nullptr);
    bool button(Rect r, const Texture* image, const GUIStyle* style = nullptr);
    float horizontalSlider(Rect r, float value, float left, float right, const GUIStyle* slider = nullptr,
                           const GUIStyle* thumb = nullptr);
    // A null texture draws nothing (an unset picture shows an empty image).
    void drawTexture(Rect r, const Texture* texture);

    // ---- layout ----
    // An area is a rectangle in the enclosing area's pixels; plain calls inside it take rectangles
    // relative to its top-left corner, and layout calls stack top to bottom in it, each as wide as
    // the group and as high as its options say, without gaps.
    void beginArea(Rect r);
    void endArea();
    void beginVertical();
    void endVertical();
    void space(float pixels);
    void layoutLabel(std::string_view text, const GUIStyle* style = nullptr, GuiLayoutOptions options = {});
    bool layoutButton(std::string_view text, const GUIStyle* style = nullptr, GuiLayoutOptions options = {});
    float layoutHorizontalSlider(float value, float left, float right, GuiLayoutOptions options = {});

    // ---- results ----
    // The draw list of the last finished GUI pass (empty before the first one).
    const GuiDrawList& drawList() const { return last_; }
    Json::Value drawListJson() const { return toJson(last_); }
    // The pointer of this frame, shared with the retained UI.
    Pointer& pointer() { return pointer_; }
    const Pointer& pointer() const { return pointer_; }
    // True when a screen point (origin bottom left) lies on a button or slider of the last pass.
    bool controlAt(Vec2 screenPoint) const;

    // ---- frame hooks ----
    void beginFrame() override;
    void beginGUI() override;
    void beforeGUIEntry(Component& entry) override;
    void endGUI() override;

private:
    struct Group {
        Rect rect;          // GUI pixels, absolute
        float cursor = 0;   // used height, from the group's top
        bool area = false;  // beginArea (true) or beginVertical (false)
    };
    struct ControlKey {
        GuiItemKind kind;
        Rect rect;
        std::string text;
        const Texture* texture;
    };

    void ensurePass();
    void closeOpenGroups(const char* where);
    Rect place(Rect r) const;  // into the innermost area
    Rect nextLayoutRect(const GUIStyle& style, GuiLayoutOptions options);
    GuiDrawItem& add(GuiItemKind kind, Rect placed, std::string_view text, const GUIStyle* style, const GUIStyle& fallback);
    // Press handling of a control item; true when the current press belongs to it.
    bool track(GuiDrawItem& item);
    bool clickedBy(GuiDrawItem& item);
    float sliderAt(Rect placed, float value, float left, float right, const GUIStyle* slider);

    int screenWidth_ = 1280, screenHeight_ = 720;
    const GUISkin* skin_ = &GUISkin::builtIn();
    Color color_{1, 1, 1, 1};
    std::vector<Group> groups_;
    float screenCursor_ = 0;  // layout calls made outside any area
    std::string owner_;
    bool inPass_ = false;
    GuiDrawList current_, last_;
    Pointer pointer_;
    std::optional<ControlKey> hot_;
    std::uint64_t hotPress_ = 0;
};

}  // namespace rm
