#pragma once
// The UI system: lays out every active canvas, builds the frame's draw list
// for the renderer, and turns pointer input into presses, clicks, slider
// moves and scroll drags.
//
// Each frame: OnInput (after Input's own OnInput) hit-tests the pointer
// against what was drawn last frame, the rects the player actually saw;
// OnRender lays out and builds the list. The renderer calls Build() before
// it reads `drawList`; Build runs at most once a frame, so the order of the
// two systems does not matter.
//
// Coordinates: "UI pixels" are window pixels with the origin at the
// bottom-left and y up (an overlay canvas's world units); the draw list and
// Input use window pixels with y down.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextRasterizer.h"
#include "platform/ui/UiDraw.h"

namespace hb {

class Button;
class Camera;
class Canvas;
class ScrollList;
class Slider;

class UiSystem : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;
  static UiSystem& Get() { return Engine::Get().System<UiSystem>(); }

  // ---- screen ----
  Vec2 screenSize() const;
  float screenHeight() const { return screenSize().y; }
  // A world point through the main camera into UI pixels (y up); z is the
  // camera's depth (negative behind it). No camera: (0, 0, -1), logged once.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec2 WindowToUi(Vec2 window) const { return {window.x, screenSize().y - window.y}; }
  Vec2 UiToWindow(Vec2 ui) const { return {ui.x, screenSize().y - ui.y}; }

  // ---- text ----
  void SetTextRasterizer(std::unique_ptr<TextRasterizer> r);
  TextRasterizer* textRasterizer() const { return rasterizer_.get(); }
  // Cached rasterisation (null headless); re-rasterised only when a key part changes.
  UiImagePtr RasterizeText(const std::string& text, const FontPtr& font, float pixelSize, Color color,
                           TextAlign align = TextAlign::Center);
  // Pixel size of a text: measured when a rasteriser exists, estimated otherwise.
  Vec2 MeasureText(const std::string& text, const FontPtr& font, float pixelSize);
  size_t textCacheSize() const { return textCache_.size(); }
  int textRasterCount = 0;  // rasterisations done (tests check the cache)

  // ---- sprites ----
  // Room for every icon of the game and its HUD (the page grows to at most
  // 2048², as far as the icons need).
  SpriteAtlas atlas{2048};

  // ---- frame ----
  // Lays out every active canvas (positions, rects, scroll content).
  void Layout();
  // Layout plus the draw list and the hit list; at most once a frame.
  const UiDrawList& Build();
  UiDrawList drawList;
  // A node whose inputs and parent came out as in the last pass keeps the
  // rects and matrix worked out then; off, every node is worked out afresh
  // (the same to the bit).
  bool reuseLayout = true;

  // ---- pointer ----
  // The topmost element that takes a press at a window point (y down): a
  // button, slider or scroll list, or an image that blocks presses. Null when
  // the point is over no UI.
  Component* Raycast(Vec2 window) const;
  bool IsPointerOverUi(Vec2 window) const { return Raycast(window) != nullptr; }

  void OnInput() override;
  void OnRender() override;

 private:
  struct HitEntry {
    Ref<Component> target;
    Vec2 min, max;  // window pixels, clipped
  };
  struct CachedText {
    UiImagePtr image;
    int lastFrame = 0;
  };
  struct DrawState;
  void LayoutCanvas(Canvas& canvas, bool draw);
  // The parent a node is laid out under: its pass before this one, and
  // whether it hands on the same rect and matrix as then.
  struct Above {
    const SceneObject* obj = nullptr;
    uint64_t pastPass = 0;
    bool same = false;
  };
  void LayoutNode(SceneObject* obj, const UiRect& parentRect, const Mat4& parentWorld, DrawState& st, bool draw,
                  Above above);
  // `placed`: the node's own rect as the layout already projected it (the
  // picture reuses it unless fitting its aspect changes the rect).
  struct Projected {
    Vec2 min, max;
    float angle = 0;
  };
  void EmitImage(class Image& img, RectTransform& rt, const Mat4& world, DrawState& st,
                 const Projected* placed = nullptr);
  void EmitText(class Text& txt, RectTransform& rt, const Mat4& world, DrawState& st, bool draw);
  bool ProjectRect(const UiRect& local, const Mat4& world, const DrawState& st, Vec2& min, Vec2& max,
                   float& angle) const;
  void AddHit(Component* c, Vec2 min, Vec2 max, const DrawState& st);
  void HandlePointer();
  void EvictTexts();

  std::unique_ptr<TextRasterizer> rasterizer_;
  std::unordered_map<std::string, CachedText> textCache_;
  std::vector<HitEntry> hits_, buildingHits_;
  int builtFrame_ = -1;
  uint64_t layoutPass_ = 0;  // counts the layout passes (a node's memo names one)
  // The main camera and its view, found once per layout pass.
  bool passCamera_ = false;
  Camera* passCam_ = nullptr;
  Mat4 passViewProjection_;
  mutable bool warnedNoCamera_ = false;
  std::unordered_map<std::string, bool> warnedSprites_;

  // Pointer state between frames.
  Ref<Button> pressedButton_;
  Ref<Slider> draggedSlider_;
  Ref<ScrollList> scrollCandidate_;
  Vec2 pressStart_, lastPointer_;
  bool pointerWasHeld_ = false;
  bool scrollDragging_ = false;
};

}  // namespace hb
