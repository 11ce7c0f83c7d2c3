/*
 * Lays out the canvases of the scene, turns them into a flat list of quads and feeds the pointer
 * back to the controls. Build runs once a frame: it walks each root canvas depth first through
 * LayoutNode, which places a node, emits its image and text, records where it can be pressed, then
 * goes on to its children. Placements are kept in a memo on each RectTransform and reused while
 * the pass numbers and inputs match. HandlePointer tests against the press areas of the last
 * finished Build, so input acts on what was last laid out for drawing.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>

#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Slider.h"

namespace hb {

// What a node hands down to its descendants during one canvas walk. It is passed by reference, so
// LayoutNode must restore tint and clip before it returns. hasClip with the clip bounds also holds
// when nothing is drawn; clip is an index that exists only once a clip was pushed to the draw
// list.
struct UiSystem::DrawState {
  Canvas* canvas = nullptr;
  bool overlay = true;
  Vec2 screen;
  Color tint{1, 1, 1, 1};
  int clip = -1;
  bool hasClip = false;
  Vec2 clipMin, clipMax;  // window pixels
  float rasterScale = 1;  // text pixels per canvas unit
  Camera* cam = nullptr;
  Mat4 viewProjection;  // of `cam` for the screen
  bool quads = true;    // images go into the draw list (someone draws it)
};

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool NearlyZero(Vec2 v) { return std::fabs(v.x) < 1e-4f && std::fabs(v.y) < 1e-4f; }

// The UI parts of one node, found in one pass over its components. The layout
// asks every node for six kinds every frame; a dynamic cast per kind and
// component was most of its time with a few hundred nodes (reward icons in
// flight). Which kinds a component's type is, is worked out once per type.
struct NodeParts {
  RectTransform* rt = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  Image* img = nullptr;
  Text* txt = nullptr;
  ScrollList* list = nullptr;
};

// Bit flags, so that a type deriving from several of these can carry more than one.
enum : uint8_t { kRect = 1, kButton = 2, kSlider = 4, kImage = 8, kText = 16, kList = 32 };

uint8_t KindsOf(Component* c) {
  // A game has a few dozen component types: a flat table searched from the
  // front beats hashing, and the common UI types are found first. In front of
  // it, a slot per type picked by the type's address answers again what it
  // answered last (the layout asks for every component of every node).
  struct Recent {
    const std::type_info* type;
    uint8_t kinds;
  };
  static Recent recent[64];
  const std::type_info* t = &typeid(*c);
  // The low four address bits are dropped and the next six pick the slot: 0x1230 gives slot 35.
  // Two types sharing a slot merely overwrite each other and are found in the table below.
  Recent& slot = recent[(reinterpret_cast<uintptr_t>(t) >> 4) & 63];
  if (slot.type == t) return slot.kinds;
  static std::vector<std::pair<const std::type_info*, uint8_t>> kinds;
  for (const auto& [type, k] : kinds)
    if (type == t) {
      slot = {t, k};
      return k;
    }
  uint8_t k = 0;
  if (dynamic_cast<RectTransform*>(c)) k |= kRect;
  if (dynamic_cast<Button*>(c)) k |= kButton;
  if (dynamic_cast<Slider*>(c)) k |= kSlider;
  if (dynamic_cast<Image*>(c)) k |= kImage;
  if (dynamic_cast<Text*>(c)) k |= kText;
  if (dynamic_cast<ScrollList*>(c)) k |= kList;
  // A type with no UI kind is stored too, as 0, so its casts are not repeated either.
  kinds.emplace_back(t, k);
  slot = {t, k};
  return k;
}

// The first component of each kind, as GetComponent would find it.
NodeParts PartsOf(const SceneObject* o) {
  NodeParts p;
  for (const auto& owned : o->components()) {
    Component* c = owned.get();
    const uint8_t k = KindsOf(c);
    if (!k) continue;
    // The kinds came from dynamic casts of this very type, so a plain cast is
    // exact (and it would not compile through a virtual base).
    if ((k & kRect) && !p.rt) p.rt = static_cast<RectTransform*>(c);
    if ((k & kButton) && !p.button) p.button = static_cast<Button*>(c);
    if ((k & kSlider) && !p.slider) p.slider = static_cast<Slider*>(c);
    if ((k & kImage) && !p.img) p.img = static_cast<Image*>(c);
    if ((k & kText) && !p.txt) p.txt = static_cast<Text*>(c);
    if ((k & kList) && !p.list) p.list = static_cast<ScrollList*>(c);
  }
  return p;
}

// parent × the node's local matrix. Most nodes are neither turned nor
// scaled: their local matrix is a plain shift, whose product comes out bit for
// bit as below (the full product adds only zeros to the first three columns,
// which turns a −0 into +0 and leaves anything else as it is).
Mat4 ComposeLocal(const Mat4& parent, const Transform& tr) {
  // The comparison is by bits, so a rotation holding a −0 takes the full product; that is slower
  // but equally right.
  static constexpr Quat kNoTurn{};
  static constexpr Vec3 kNoScale{1, 1, 1};
  if (std::memcmp(&tr.localRotation, &kNoTurn, sizeof kNoTurn) != 0 ||
      std::memcmp(&tr.localScale, &kNoScale, sizeof kNoScale) != 0)
    return parent * tr.LocalMatrix();
  Mat4 r;
  for (int i = 0; i < 12; ++i) r.m[i] = 0.0f + parent.m[i];
  const Vec3 t = tr.localPosition;
  for (int row = 0; row < 4; ++row) {
    // Floats do not add associatively, so the terms stay in this order to keep the result bit for
    // bit. With a parent scaled by 2 and shifted by 100, a local x of 10 lands at 120.
    float s = 0;
    s += parent.m[row] * t.x;
    s += parent.m[4 + row] * t.y;
    s += parent.m[8 + row] * t.z;
    s += parent.m[12 + row];
    r.m[12 + row] = s;
  }
  return r;
}

// Stricter than ==: +0 and −0 differ, while a NaN equals itself. A false mismatch costs a fresh
// calculation, nothing more. Use it only on plain types without padding, whose bytes would be
// compared as well.
template <class T>
bool Bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The bits of a pair of floats, and of one.
uint64_t Pair(const void* p) {
  uint64_t w;
  // Copying the bytes avoids the alignment and aliasing rules a cast pointer would break.
  std::memcpy(&w, p, sizeof w);
  return w;
}
uint32_t One(const void* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// A node's own layout inputs, as the memo holds them. Nearly every node of a
// frame asks this, so it is one pass of word compares with no early way out.
bool SameInputs(const UiLayoutMemo& m, const RectTransform& rt, const Transform& tr, float pressedScale) {
  auto two = [](const auto& a, const auto& b) { return Pair(&a) ^ Pair(&b); };
  auto three = [](const Vec3& a, const Vec3& b) { return (Pair(&a) ^ Pair(&b)) | (One(&a.z) ^ One(&b.z)); };
  // XOR leaves zero only for equal bits and OR gathers any difference. The rotation is read as two
  // pairs, which relies on x, y and z, w lying side by side. A new layout input has to be added
  // here and in Remember alike.
  const uint64_t differ = two(m.anchorMin, rt.anchorMin) | two(m.anchorMax, rt.anchorMax) | two(m.pivot, rt.pivot) |
                          two(m.anchoredPosition, rt.anchoredPosition) | two(m.sizeDelta, rt.sizeDelta) |
                          two(m.layoutLocal, rt.layoutLocal) | two(m.layoutAnchored, rt.layoutAnchored) |
                          three(m.localPosition, tr.localPosition) |
                          (Pair(&m.localRotation.x) ^ Pair(&tr.localRotation.x)) |
                          (Pair(&m.localRotation.z) ^ Pair(&tr.localRotation.z)) | three(m.localScale, tr.localScale) |
                          (One(&m.pressedScale) ^ One(&pressedScale));
  return differ == 0;
}

// Called after the layout has written the anchored and local positions, so the memo holds the
// values as that pass left them. Taken earlier, it would differ from the node on the next pass and
// spoil the reuse.
void Remember(UiLayoutMemo& m, const RectTransform& rt, const Transform& tr, float pressedScale) {
  m.anchorMin = rt.anchorMin;
  m.anchorMax = rt.anchorMax;
  m.pivot = rt.pivot;
  m.anchoredPosition = rt.anchoredPosition;
  m.sizeDelta = rt.sizeDelta;
  m.layoutLocal = rt.layoutLocal;
  m.layoutAnchored = rt.layoutAnchored;
  m.localPosition = tr.localPosition;
  m.localRotation = tr.localRotation;
  m.localScale = tr.localScale;
  m.pressedScale = pressedScale;
}

// The nearest Button or Slider at or above `o`, whichever comes first.
Component* NearestControl(SceneObject* o) {
  for (; o; o = o->parent()) {
    // On an object that has both, the Button wins.
    if (auto* b = o->GetComponent<Button>()) return b;
    if (auto* s = o->GetComponent<Slider>()) return s;
  }
  return nullptr;
}

// Three decimals per channel, so half red reads "0.500,0.000,0.000,1.000". Colours that round
// alike share one cached bitmap.
std::string ColorKey(Color c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f,%.3f", c.r, c.g, c.b, c.a);
  return buf;
}

}  // namespace

UiSystem::UiSystem() {
  // Input must run its OnInput (replay events) before ours reads the pointer.
  if (Engine* e = Engine::TryGet()) e->System<Input>();
}

UiSystem::~UiSystem() = default;

Vec2 UiSystem::screenSize() const {
  Engine* e = Engine::TryGet();
  Input* in = e ? e->FindSystem<Input>() : nullptr;
  Vec2 s = in ? in->screenSize() : Vec2{1280, 720};
  // One side below a pixel resets both, so 800 × 0 becomes 1 × 1 and the layout has no empty
  // window to divide by.
  if (s.x < 1 || s.y < 1) s = {1, 1};
  return s;
}

// Returns a point whose y runs opposite to the camera's window y: 100 in a 720-high window becomes
// 620. Without a main camera z is −1, which reads as behind the view, and the warning is logged
// once, not every frame.
Vec3 UiSystem::WorldToScreenPoint(Vec3 world) const {
  Camera* cam = Camera::main();
  if (!cam) {
    if (!warnedNoCamera_) Log::Warning("UiSystem.WorldToScreenPoint: no main camera");
    warnedNoCamera_ = true;
    return {0, 0, -1};
  }
  Vec2 s = screenSize();
  Vec3 p = cam->WorldToScreen(world, s);
  return {p.x, s.y - p.y, p.z};
}

// ---- text ------------------------------------------------------------------

void UiSystem::SetTextRasterizer(std::unique_ptr<TextRasterizer> r) {
  rasterizer_ = std::move(r);
  // The cache key does not name the rasteriser, so bitmaps of the old one would go on being
  // served.
  textCache_.clear();
}

// Returns the cached bitmap for this exact look, or makes and stores one. The size is rounded to
// whole pixels between 4 and 400, so a text growing from 31.6 to 32.4 keeps the same bitmap. Null
// comes back without a rasteriser or for an empty text.
UiImagePtr UiSystem::RasterizeText(const std::string& text, const FontPtr& fontIn, float pixelSize, Color color,
                                   TextAlign align) {
  if (!rasterizer_ || text.empty()) return nullptr;
  const FontPtr& font = fontIn ? fontIn : Fonts::Plain();
  int px = std::clamp(int(std::lround(pixelSize)), 4, 400);
  std::string key = text;
  // The separator keeps the end of the text from running into the family name. The key is built
  // from the font's values, not its address, so equal fonts share entries.
  key += '\x1f';
  key += font->family + (font->bold ? "|b" : "|r") +
         (font->outline ? "|o" + std::to_string(font->outlineWidth) + ColorKey(font->outlineColor) : "|-");
  key += '|' + std::to_string(px) + '|' + ColorKey(color) + '|' + std::to_string(int(align));
  int frame = int(Time::frameCount());
  auto it = textCache_.find(key);
  if (it != textCache_.end()) {
    // Marks the entry as in use, which is what keeps EvictTexts from dropping a text still on
    // screen.
    it->second.lastFrame = frame;
    return it->second.image;
  }
  UiImagePtr img = rasterizer_->Rasterize(text, *font, float(px), color, align);
  ++textRasterCount;
  // A null result is stored as well, so a text that cannot be rasterised is not tried again every
  // frame.
  textCache_[key] = {img, frame};
  return img;
}

// Passes the size on unrounded, unlike RasterizeText, and keeps nothing between calls.
Vec2 UiSystem::MeasureText(const std::string& text, const FontPtr& fontIn, float pixelSize) {
  const FontPtr& font = fontIn ? fontIn : Fonts::Plain();
  if (rasterizer_) return rasterizer_->Measure(text, *font, pixelSize);
  return EstimateTextSize(text, font.get(), pixelSize);
}

// Looks through the cache only on every 120th frame and drops what has gone unused for more than
// 300. At frame 600 an entry last used at 299 goes and one used at 300 stays. Quads hold their own
// shared pointer, so a bitmap still in the draw list survives the eviction.
void UiSystem::EvictTexts() {
  int frame = int(Time::frameCount());
  if (frame % 120 != 0) return;
  std::erase_if(textCache_, [&](const auto& kv) { return kv.second.lastFrame < frame - 300; });
}

// ---- layout and drawing ------------------------------------------------------

namespace {
std::vector<Canvas*> RootCanvases() {
  const std::vector<Canvas*> all = Engine::Get().FindAll<Canvas>();
  std::vector<Canvas*> out;
  out.reserve(all.size());
  for (Canvas* c : all) {
    if (!c->isActiveAndEnabled()) continue;
    SceneObject* p = c->object()->parent();
    bool nested = false;
    // A canvas below another is skipped here because the outer one's walk reaches it as an
    // ordinary node; listing it would lay it out twice.
    for (; p && !nested; p = p->parent()) nested = p->GetComponent<Canvas>() != nullptr;
    if (!nested) out.push_back(c);
  }
  // World canvases under the overlays; then by sorting order (stable: creation
  // order). By insertion: a dozen canvases every frame, where a stable sort
  // takes a buffer from the heap each time.
  const auto before = [](const Canvas* a, const Canvas* b) {
    bool wa = a->mode == CanvasMode::World, wb = b->mode == CanvasMode::World;
    if (wa != wb) return wa;
    return a->sortingOrder < b->sortingOrder;
  };
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    size_t j = i;
    // Only a strictly earlier canvas moves past its neighbour, so equal ones keep their order.
    // Overlay 5, world 9, overlay 0 end as world 9, overlay 0, overlay 5.
    for (; j > 0 && before(c, out[j - 1]); --j) out[j] = out[j - 1];
    out[j] = c;
  }
  return out;
}
}  // namespace

// Brings rects and preferred text sizes up to date without touching the draw list or the press
// areas. Text sizes are estimates in such a pass even when a rasteriser is set, as nothing is
// drawn.
void UiSystem::Layout() {
  ++layoutPass_;
  passCamera_ = false;
  for (Canvas* c : RootCanvases()) LayoutCanvas(*c, false);
}

// Later calls in the same frame return the finished list, so changes made after the first call
// show up in the next frame.
const UiDrawList& UiSystem::Build() {
  int frame = int(Time::frameCount());
  if (frame == builtFrame_) return drawList;
  builtFrame_ = frame;
  drawList.Clear();
  buildingHits_.clear();
  ++layoutPass_;
  passCamera_ = false;
  for (Canvas* c : RootCanvases()) LayoutCanvas(*c, true);
  // The new press areas replace the old ones only when complete; the swap also keeps both buffers'
  // memory for the next frame.
  hits_.swap(buildingHits_);
  EvictTexts();
  return drawList;
}

void UiSystem::OnRender() { Build(); }

// Works out the canvas's own rect and world matrix, then starts the walk over its active children.
// An overlay is sized from the window and centred in it; a world canvas keeps its transform and is
// projected through the main camera.
void UiSystem::LayoutCanvas(Canvas& canvas, bool draw) {
  SceneObject* o = canvas.object();
  DrawState st;
  // When frames are not drawn no image quads are made, but press areas are still recorded, so
  // pointer input goes on working.
  st.quads = Engine::Get().framesDrawn;
  st.canvas = &canvas;
  st.screen = screenSize();
  st.overlay = canvas.mode == CanvasMode::Overlay;
  UiRect rect;
  Mat4 world;
  RectTransform* rt = o->GetComponent<RectTransform>();
  if (st.overlay) {
    float s = canvas.ScaleFor(st.screen);
    canvas.scaleFactor = s;
    // The rect is in canvas units: a 540 × 960 window at scale 0.5 gives 1080 × 1920 units,
    // centred on pixel (270, 480). The transform and RectTransform are overwritten to match, so
    // values set on an overlay canvas from outside do not last.
    Vec2 size = st.screen / s;
    Vec3 centre{st.screen.x * 0.5f, st.screen.y * 0.5f, 0};
    o->transform.localRotation = Quat::Identity();
    o->transform.localScale = {s, s, 1};
    if (o->parent())
      o->transform.SetPosition(centre);
    else
      o->transform.localPosition = centre;
    rect = {size * -0.5f, size * 0.5f};
    world = Mat4::TRS(centre, Quat::Identity(), {s, s, 1});
    st.rasterScale = s;
    if (rt) {
      rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
      rt->sizeDelta = size;
      rt->anchoredPosition = {0, 0};
      rt->localRect = rect;
      rt->screenRect = {{0, 0}, st.screen};
    }
  } else {
    Vec2 size = rt ? rt->sizeDelta : Vec2{100, 100};
    Vec2 pv = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    // The rect is laid around the pivot: 200 × 100 with pivot (0.5, 0) spans x from −100 to 100
    // and y from 0 to 100.
    rect = {{-size.x * pv.x, -size.y * pv.y}, {size.x * (1 - pv.x), size.y * (1 - pv.y)}};
    world = o->transform.WorldMatrix();
    st.rasterScale = canvas.worldTextResolution;
    // The camera stands still while the UI is laid out: every world canvas
    // of the pass projects through the same view.
    if (!passCamera_) {
      passCamera_ = true;
      passCam_ = Camera::main();
      if (passCam_) passViewProjection_ = passCam_->ViewProjection(st.screen);
    }
    st.cam = passCam_;
    st.viewProjection = passViewProjection_;
    canvas.scaleFactor = 1;
    if (rt) rt->localRect = rect;
    // The walk still goes on without drawing, so local rects, list heights and text sizes stay
    // current.
    if (!st.cam) draw = false;  // nothing to project through
  }
  // What the children are placed in, against what they were placed in last.
  Canvas::LayoutMemo& m = canvas.layoutMemo;
  // An overlay has no projection; a fixed matrix stands in so that the comparison does not depend
  // on a camera it never uses.
  const Mat4 viewProjection = st.overlay ? Mat4{} : st.viewProjection;
  const void* cam = st.overlay ? nullptr : st.cam;
  const bool same = m.pass != 0 && Bits(m.rect, rect) && Bits(m.world, world) && Bits(m.screen, st.screen) &&
                    m.overlay == st.overlay && m.camera == cam && Bits(m.viewProjection, viewProjection);
  // The previous pass number has to be saved before it is overwritten: children compare their own
  // with it to tell whether they were placed together with this canvas last time.
  m.pastPass = m.pass;
  m.pass = layoutPass_;
  m.rect = rect;
  m.world = world;
  m.screen = st.screen;
  m.overlay = st.overlay;
  m.camera = cam;
  m.viewProjection = viewProjection;
  const Above above{o, m.pastPass, same};
  for (SceneObject* child : o->children())
    if (child->activeSelf()) LayoutNode(child, rect, world, st, draw, above);
}

// Projects a local rect to window pixels with y down; false means it cannot be shown, and the
// outputs are then not to be used. On an overlay it gives the unturned box plus an angle about its
// centre. On a world canvas it gives the box around the four projected corners, with angle 0.
bool UiSystem::ProjectRect(const UiRect& r, const Mat4& world, const DrawState& st, Vec2& mn, Vec2& mx,
                           float& angle) const {
  angle = 0;
  if (st.overlay) {
    Vec3 ax{world.At(0, 0), world.At(1, 0), world.At(2, 0)};
    Vec3 ay{world.At(0, 1), world.At(1, 1), world.At(2, 1)};
    // The axis lengths carry the scale free of any rotation. A 100 × 50 rect at scale 2, centred
    // at (300, 200) in a 720-high window, comes out as (200, 470) to (400, 570).
    float sx = std::sqrt(ax.x * ax.x + ax.y * ax.y), sy = std::sqrt(ay.x * ay.x + ay.y * ay.y);
    Vec3 c = world.TransformPoint({(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f, 0});
    Vec2 half{std::fabs(r.max.x - r.min.x) * sx * 0.5f, std::fabs(r.max.y - r.min.y) * sy * 0.5f};
    Vec2 cw{c.x, st.screen.y - c.y};
    mn = cw - half;
    mx = cw + half;
    // A half turn leaves the x axis flat too, only pointing the other way.
    if (std::fabs(ax.y) > 1e-5f * std::max(sx, 1e-5f) || ax.x < 0) angle = -std::atan2(ax.y, ax.x) * kRad2Deg;
    return sx > 0 && sy > 0;
  }
  if (!st.cam) return false;
  mn = {1e9f, 1e9f};
  mx = {-1e9f, -1e9f};
  const Vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  for (Vec2 k : corners) {
    Vec3 w = world.TransformPoint({k.x, k.y, 0});
    Vec3 s = Camera::ToScreen(st.viewProjection, w, st.screen);
    // One corner at or behind the camera drops the whole rect, since its projected position would
    // be meaningless.
    if (s.z <= 0) return false;
    mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)};
    mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
  }
  return true;
}

// Records where a component can be pressed, cut to the current clip, so parts scrolled out of a
// list take no presses. The order of calls matters: Raycast lets later entries win.
void UiSystem::AddHit(Component* c, Vec2 mn, Vec2 mx, const DrawState& st) {
  if (st.hasClip) {
    mn = {std::max(mn.x, st.clipMin.x), std::max(mn.y, st.clipMin.y)};
    mx = {std::min(mx.x, st.clipMax.x), std::min(mx.y, st.clipMax.y)};
  }
  if (mx.x <= mn.x || mx.y <= mn.y) return;
  buildingHits_.push_back({Ref<Component>(c), mn, mx});
}

// Handles one node and recurses. The steps go from parent to child on purpose: sliders and lists
// write the anchors and positions of their parts before the recursion reaches them, so a changed
// value or scroll shows in the same pass.
void UiSystem::LayoutNode(SceneObject* obj, const UiRect& parentRect, const Mat4& parentWorld, DrawState& st, bool draw,
                          Above above) {
  Transform& tr = obj->transform;
  const NodeParts parts = PartsOf(obj);
  RectTransform* rt = parts.rt;
  Button* button = parts.button;
  const bool buttonOn = button && button->isActiveAndEnabled();
  // Zero stands for not pressed. Being one of the memo's inputs, it makes a press or release force
  // a new placement.
  const float pressedScale = buttonOn && button->interactable && button->isPressed ? button->pressedScale : 0;
  UiRect local;
  const Mat4* world = nullptr;
  std::optional<Mat4> own;  // a matrix worked out this pass (a kept one is the memo's)
  Vec2 mn, mx;
  float angle = 0;
  bool visible = false;
  // Placed as in its last pass: under the same parent, handing on what it
  // did then, with its own inputs as that pass left them.
  UiLayoutMemo* memo = rt ? &rt->layoutMemo : nullptr;
  // The memo counts only if this node was last placed in the same pass as its parent and under
  // that same parent; a node that was inactive then, or was moved to another parent, is worked out
  // afresh. Turning reuseLayout off does so for all nodes.
  const bool reuse =
      memo && reuseLayout && above.same && memo->pass != 0 && memo->pass == above.pastPass &&
      memo->parent == above.obj && rt->laidOut && SameInputs(*memo, *rt, tr, pressedScale) &&
      !(Vec2{tr.localPosition.x, tr.localPosition.y} != rt->layoutLocal && rt->anchoredPosition == rt->layoutAnchored);
  bool same = reuse;
  if (reuse) {
    local = memo->local;
    world = &memo->world;
    mn = memo->min;
    mx = memo->max;
    angle = memo->angle;
    visible = memo->visible;
    rt->localRect = local;
    if (visible) rt->screenRect = {{mn.x, st.screen.y - mx.y}, {mx.x, st.screen.y - mn.y}};
  } else if (rt) {
    Vec2 ref = rt->AnchorReference(parentRect);
    Vec2 cur{tr.localPosition.x, tr.localPosition.y};
    // A move tween or SetPosition changed the transform: the anchored position follows it.
    bool transformMoved = rt->laidOut ? (cur != rt->layoutLocal && rt->anchoredPosition == rt->layoutAnchored)
                                      : (!NearlyZero(cur) && NearlyZero(rt->anchoredPosition));
    if (transformMoved) rt->anchoredPosition = cur - ref;
    UiRect r = rt->RectIn(parentRect);
    Vec2 pivotPos = ref + rt->anchoredPosition;
    tr.localPosition.x = pivotPos.x;
    tr.localPosition.y = pivotPos.y;
    // These two record what the layout itself wrote, so that the next pass can tell an outside
    // change from its own.
    rt->layoutLocal = pivotPos;
    rt->layoutAnchored = rt->anchoredPosition;
    rt->laidOut = true;
    // Children are placed relative to this node's pivot, so the rect is shifted into that frame:
    // 100 to 200 with the pivot at 150 becomes −50 to 50.
    local = {r.min - pivotPos, r.max - pivotPos};
    rt->localRect = local;
  } else {
    // A plain object groups its children over the parent's rect.
    Vec2 lp{tr.localPosition.x, tr.localPosition.y};
    // Shifted so that the rect stays where the parent's is: −100 to 100 with the object at 30
    // becomes −130 to 70.
    local = {parentRect.min - lp, parentRect.max - lp};
  }
  if (!reuse) {
    own.emplace(ComposeLocal(parentWorld, tr));
    // The press scale goes into the matrix only, not the transform, so it does not pile up over
    // frames. Applied last, it shrinks the button about its pivot, and children inherit it through
    // the world matrix.
    if (buttonOn && button->interactable && button->isPressed) {
      float k = button->pressedScale;
      *own = *own * Mat4::TRS({0, 0, 0}, Quat::Identity(), {k, k, 1});
    }
    world = &*own;
    visible = ProjectRect(local, *world, st, mn, mx, angle);
    if (rt && visible) rt->screenRect = {{mn.x, st.screen.y - mx.y}, {mx.x, st.screen.y - mn.y}};
    if (memo) {
      same = memo->pass != 0 && Bits(memo->local, local) && Bits(memo->world, *own);
      Remember(*memo, *rt, tr, pressedScale);
      memo->local = local;
      memo->world = *own;
      memo->min = mn;
      memo->max = mx;
      memo->angle = angle;
      memo->visible = visible;
    }
  }
  // Children of an object without a RectTransform get no memo to lean on and are worked out in
  // each pass.
  Above below{obj, 0, false};
  if (memo) {
    // Takes the previous pass number for the children, so it must come before memo->pass is
    // overwritten.
    below = {obj, memo->pass, same};
    memo->pastPass = memo->pass;
    memo->pass = layoutPass_;
    memo->parent = above.obj;
  }

  // Tints multiply down the tree, so a disabled button also dims its label and icons.
  Color savedTint = st.tint;
  if (buttonOn) {
    if (!button->interactable)
      st.tint = Mul(st.tint, button->disabledTint);
    else if (button->isPressed)
      st.tint = Mul(st.tint, button->pressedTint);
  }

  if (auto* slider = parts.slider) {
    // A value of 0.25 lets the fill span the left quarter and centres the handle's anchor there.
    // Only the x anchors are touched.
    float t = slider->normalizedValue();
    if (auto* f = slider->fillRect ? slider->fillRect->GetComponent<RectTransform>() : nullptr) {
      f->anchorMin.x = 0;
      f->anchorMax.x = t;
    }
    if (auto* h = slider->handleRect ? slider->handleRect->GetComponent<RectTransform>() : nullptr)
      h->anchorMin.x = h->anchorMax.x = t;
    if (draw && visible && slider->isActiveAndEnabled()) AddHit(slider, mn, mx, st);
  }

  // The element itself, then (for a list) the clip its content is drawn in.
  if (draw && visible) {
    if (auto* img = parts.img; img && img->isActiveAndEnabled() && rt) {
      // The quad is only for a drawn frame; the hit takes presses either way.
      if (st.quads) {
        // Hands over the projection already made, so EmitImage need not repeat it for an unchanged
        // rect.
        const Projected placed{mn, mx, angle};
        EmitImage(*img, *rt, *world, st, &placed);
      }
      if (img->raycastTarget) AddHit(img, mn, mx, st);
    }
    // Added after the image's area, so the button itself is the topmost hit on its own object. A
    // slider's area lies under its image instead, and NearestControl leads from the image back to
    // the slider.
    if (buttonOn) AddHit(button, mn, mx, st);
  }
  // Called even when nothing is drawn, because it also writes the preferred size.
  if (auto* txt = parts.txt; txt && txt->isActiveAndEnabled() && rt) EmitText(*txt, *rt, *world, st, draw && visible);

  bool savedHasClip = st.hasClip;
  int savedClip = st.clip;
  Vec2 savedClipMin = st.clipMin, savedClipMax = st.clipMax;
  if (auto* list = parts.list) {
    list->viewportHeight = local.size().y;
    if (SceneObject* content = list->content.get()) {
      if (auto* crt = content->GetComponent<RectTransform>()) {
        // Children are stacked downwards from the top edge, so y is negative. With paddings of 10,
        // spacing 8 and heights 100 and 50, they sit at −10 and −118 and the total is 178. Without
        // stackChildren the heights still count, but positions are left alone.
        float y = -list->paddingTop, total = list->paddingTop;
        bool any = false;
        for (SceneObject* ch : content->children()) {
          auto* cr = ch->GetComponent<RectTransform>();
          if (!cr || !ch->activeSelf()) continue;
          if (list->stackChildren) {
            cr->anchorMin.y = cr->anchorMax.y = 1;
            cr->pivot.y = 1;
            cr->anchoredPosition.y = y;
          }
          y -= cr->sizeDelta.y + list->spacing;
          total += cr->sizeDelta.y + list->spacing;
          any = true;
        }
        // Each child added a gap after itself; the one after the last child is taken back.
        if (any) total -= list->spacing;
        total += list->paddingBottom;
        list->contentHeight = total;
        // Clamped after both heights are refreshed, so a list that lost children does not stay
        // scrolled past its new end.
        list->scroll = Clamp(list->scroll, 0, list->maxScroll());
        crt->anchorMin = {0, 1};
        crt->anchorMax = {1, 1};
        crt->pivot = {0.5f, 1};
        crt->sizeDelta = {0, total};
        // The content hangs from the viewport's top edge, and a positive y lifts it: a scroll of
        // 60 moves the children up by 60 units.
        crt->anchoredPosition = {0, list->scroll};
      }
    }
    if (visible) {
      // Pushed after the list's own image but before its children, so a press on a child finds the
      // child first and one in a gap finds the list.
      if (draw && list->isActiveAndEnabled()) AddHit(list, mn, mx, st);
      Vec2 cmn = mn, cmx = mx;
      // A list inside a list is clipped to the overlap of both viewports.
      if (st.hasClip) {
        cmn = {std::max(cmn.x, st.clipMin.x), std::max(cmn.y, st.clipMin.y)};
        cmx = {std::min(cmx.x, st.clipMax.x), std::min(cmx.y, st.clipMax.y)};
      }
      st.hasClip = true;
      st.clipMin = cmn;
      st.clipMax = cmx;
      if (draw) {
        // The index is taken before the push, so it names the clip just added; the children's
        // quads carry it. The list's own background was emitted earlier and keeps the outer clip.
        st.clip = int(drawList.clips.size());
        drawList.clips.push_back({cmn, cmx});
      }
    }
  }

  for (SceneObject* child : obj->children())
    if (child->activeSelf()) LayoutNode(child, local, *world, st, draw, below);

  // Siblings share this state, so without the restore they would inherit this node's tint and
  // clip.
  st.tint = savedTint;
  st.hasClip = savedHasClip;
  st.clip = savedClip;
  st.clipMin = savedClipMin;
  st.clipMax = savedClipMax;
}

// Adds at most one quad for the image. A nearly transparent one adds none, yet LayoutNode still
// records its press area, so an invisible image can catch presses.
void UiSystem::EmitImage(Image& img, RectTransform& rt, const Mat4& world, DrawState& st, const Projected* placed) {
  Color c = Mul(img.color, st.tint);
  if (c.a <= 0.001f) return;
  UiQuad q;
  q.color = c;
  q.clipIndex = st.clip;
  UiRect r = rt.localRect;
  if (!img.sprite.empty()) {
    const SpriteRef* s = nullptr;
    // The kept pointer is used only for the same atlas and the same name; the atlas promises that
    // what Find returned stays valid and current. A failed lookup is not kept, so a sprite added
    // later is picked up.
    if (img.found_ && img.foundInAtlas_ == atlas.id() && img.foundName_ == img.sprite) {
      s = img.found_;
    } else if ((s = atlas.Find(img.sprite))) {
      img.found_ = s;
      img.foundInAtlas_ = atlas.id();
      img.foundName_ = img.sprite;
    }
    if (s) {
      q.image = s->image;
      q.uvMin = s->uvMin;
      q.uvMax = s->uvMax;
      if (img.preserveAspect && s->width > 0 && s->height > 0) {
        Vec2 size = r.size();
        float aspect = float(s->width) / float(s->height);
        // Fits the sprite inside the rect, centred: a square sprite in 200 × 100 becomes 100 ×
        // 100.
        Vec2 fit = size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
        Vec2 c0 = r.center();
        r = {c0 - fit * 0.5f, c0 + fit * 0.5f};
      }
    } else if (!warnedSprites_[img.sprite]) {
      warnedSprites_[img.sprite] = true;
      Log::Warning("UI: no sprite named '" + img.sprite + "' in the atlas; drawing a plain rect");
    }
  }
  float angle;
  // The ready projection belongs to the full rect, so it is taken only if the aspect fit left that
  // rect unchanged.
  if (placed && std::memcmp(&r, &rt.localRect, sizeof r) == 0) {
    q.min = placed->min;
    q.max = placed->max;
    angle = placed->angle;
  } else if (!ProjectRect(r, world, st, q.min, q.max, angle)) {
    return;
  }
  q.angle = angle;
  switch (img.fillMethod) {
    case ImageFill::None:
      break;
    case ImageFill::Horizontal:
      q.fill = UiFill::Horizontal;
      break;
    case ImageFill::Radial:
      q.fill = UiFill::Radial;
      break;
    case ImageFill::Rays:
      q.fill = UiFill::Rays;
      q.rays = std::max(img.rays, 1);
      // Rays are drawn as plain shapes, so a sprite set on the image is dropped.
      q.image = nullptr;
      break;
  }
  q.fillAmount = Clamp01(img.fillAmount);
  if (q.fill != UiFill::None && q.fillAmount <= 0) return;
  // Corner radius follows the canvas scale.
  float scale = r.size().x > 0 ? (q.max.x - q.min.x) / r.size().x : 1;
  q.cornerRadius = img.cornerRadius * scale;
  drawList.quads.push_back(std::move(q));
}

// Writes the text's preferred size and, when drawing, adds its quad. Rasterising happens at the
// size seen on the canvas, so a font size of 32 at scale 1.5 asks for 48 pixels and stays sharp.
void UiSystem::EmitText(Text& txt, RectTransform& rt, const Mat4& world, DrawState& st, bool draw) {
  const FontPtr& font = txt.font ? txt.font : Fonts::Plain();
  float px = txt.fontSize * st.rasterScale;
  if (txt.text.empty() || px <= 0) {
    txt.preferredWidth = txt.preferredHeight = 0;
    return;
  }
  UiImagePtr img;
  // The bitmap is made opaque and the alpha goes into the quad, so fading a text does not fill the
  // cache with a bitmap per step.
  Color rgb{txt.color.r, txt.color.g, txt.color.b, 1};
  bool drawing = draw && rasterizer_;
  Vec2 logical;
  if (drawing) {
    img = RasterizeText(txt.text, font, px, rgb, txt.align);
    if (!img) return;
    // Back from pixels to canvas units: a bitmap 300 wide at scale 1.5 is 200 units.
    logical = {img->width / st.rasterScale, img->height / st.rasterScale};
  } else {
    Text::Estimate& e = txt.estimate;
    if (e.pixelSize != px || e.font != font || e.text != txt.text) {
      e.size = EstimateTextSize(txt.text, font.get(), px);
      e.text = txt.text;
      e.font = font;
      e.pixelSize = px;
    }
    logical = e.size / st.rasterScale;
  }
  txt.preferredWidth = logical.x;
  txt.preferredHeight = logical.y;
  if (!img) return;
  UiRect r = rt.localRect;
  float k = 1;
  if (txt.shrinkToFit) {
    if (r.size().x > 0 && logical.x > r.size().x) k = r.size().x / logical.x;
    // The second factor is taken from the unscaled height and replaces the first. A 200 × 40 text
    // in 100 × 15 first gets 0.5, is still 20 high, and ends at 0.375.
    if (r.size().y > 0 && logical.y * k > r.size().y) k = r.size().y / logical.y;
  }
  Vec2 sz = logical * k;
  float x0 = txt.align == TextAlign::Left    ? r.min.x
             : txt.align == TextAlign::Right ? r.max.x - sz.x
                                             : r.center().x - sz.x * 0.5f;
  float y0 = r.center().y - sz.y * 0.5f;
  UiQuad q;
  q.image = img;
  // The text's own colour is already in the bitmap, so only the tint is multiplied in; the alpha
  // comes from both.
  q.color = {st.tint.r, st.tint.g, st.tint.b, txt.color.a * st.tint.a};
  q.clipIndex = st.clip;
  float angle;
  if (!ProjectRect({{x0, y0}, {x0 + sz.x, y0 + sz.y}}, world, st, q.min, q.max, angle)) return;
  q.angle = angle;
  drawList.quads.push_back(std::move(q));
}

// ---- pointer -------------------------------------------------------------------

Component* UiSystem::Raycast(Vec2 p) const {
  // Backwards through the draw order, so the topmost area wins. The areas date from the last
  // Build, hence the check that the target still exists and is active.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    Component* c = it->target.get();
    if (!c || !c->object()->activeInHierarchy()) continue;
    if (p.x >= it->min.x && p.x <= it->max.x && p.y >= it->min.y && p.y <= it->max.y) return c;
  }
  return nullptr;
}

void UiSystem::OnInput() { HandlePointer(); }

// Follows one press from down through held to up. Down and held exclude each other, but up is
// tested separately, so a press and release within one frame still click.
void UiSystem::HandlePointer() {
  Input* in = Engine::Get().FindSystem<Input>();
  if (!in) return;
  Vec2 p = in->pointerPosition();

  auto sliderFromPointer = [&](Slider* s) {
    auto* rt = s->GetComponent<RectTransform>();
    if (!rt || !s->interactable) return;
    Vec2 u = WindowToUi(p);
    float w = rt->screenRect.max.x - rt->screenRect.min.x;
    // A track from 100 to 300 with the pointer at 150 gives 0.25; outside the track the value
    // stays at the nearer end.
    if (w > 0) s->SetNormalizedValue(Clamp01((u.x - rt->screenRect.min.x) / w));
  };
  // True when the topmost thing under the pointer belongs to this control. A label or icon inside
  // a button counts; a panel covering it does not.
  auto resolvesTo = [&](Component* target) {
    Component* hit = Raycast(p);
    return hit && NearestControl(hit->object()) == target;
  };

  if (in->pointerDownThisFrame()) {
    // Drops whatever an earlier press left behind before the new one starts.
    if (Button* b = pressedButton_.get()) b->isPressed = false;
    pressedButton_ = {};
    draggedSlider_ = {};
    scrollCandidate_ = {};
    scrollDragging_ = false;
    if (Component* hit = Raycast(p)) {
      // A disabled control is still the nearest one, so it swallows the press instead of passing
      // it to a control further up.
      Component* ctl = NearestControl(hit->object());
      if (auto* b = dynamic_cast<Button*>(ctl); b && b->interactable) {
        pressedButton_ = Ref<Button>(b);
        b->isPressed = true;
      } else if (auto* s = dynamic_cast<Slider*>(ctl); s && s->interactable) {
        draggedSlider_ = Ref<Slider>(s);
        sliderFromPointer(s);
      }
      // A press on a list (or on something in it) may turn into a drag.
      for (SceneObject* o = hit->object(); o; o = o->parent())
        if (auto* l = o->GetComponent<ScrollList>()) {
          scrollCandidate_ = Ref<ScrollList>(l);
          break;
        }
    }
    pressStart_ = lastPointer_ = p;
  } else if (in->primaryPointerHeld()) {
    if (Slider* s = draggedSlider_.get()) sliderFromPointer(s);
    ScrollList* list = scrollCandidate_.get();
    // Until the pointer has moved past the threshold, the press may still be a click. Once it has,
    // the button is let go for good, so releasing over it no longer clicks.
    if (list && !scrollDragging_ && (p - pressStart_).Length() > list->dragThreshold) {
      scrollDragging_ = true;
      list->dragging = true;
      list->velocity = 0;
      if (Button* b = pressedButton_.get()) b->isPressed = false;
      pressedButton_ = {};
      // Rewinds to the press point, so the distance covered before the threshold is scrolled too
      // and the content stays under the finger.
      lastPointer_ = pressStart_;
    }
    if (list && scrollDragging_) {
      Canvas* canvas = list->object()->GetComponentInParent<Canvas>();
      float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
      // Window pixels are turned into canvas units: 30 pixels at scale 1.5 scroll by 20.
      float dy = (lastPointer_.y - p.y) / scale;  // finger up (window y falls): content up
      float before = list->scroll;
      list->DragBy(dy);
      float dt = std::max(Time::unscaledDeltaTime(), 1e-3f);
      // Speed comes from how far the list really scrolled, not from the pointer. The frame time
      // has a floor of a millisecond against division by zero, and the blend smooths jitter: from
      // rest, a measured 1000 gives 600.
      float v = (list->scroll - before) / dt;
      list->velocity = Lerp(list->velocity, v, 0.6f);
    }
    // The pressed look goes when the pointer slides off the button and returns when it slides back
    // on.
    if (Button* b = pressedButton_.get()) b->isPressed = resolvesTo(b);
  }
  // Updated only after the drag above has used the previous position.
  lastPointer_ = p;

  if (in->pointerUpThisFrame()) {
    if (Button* b = pressedButton_.get()) {
      // Cleared before Click, so a handler already sees the button released.
      b->isPressed = false;
      if (!scrollDragging_ && resolvesTo(b)) b->Click();
    }
    if (ScrollList* l = scrollCandidate_.get()) l->dragging = false;
    pressedButton_ = {};
    draggedSlider_ = {};
    scrollCandidate_ = {};
    scrollDragging_ = false;
  }
}

}  // namespace hb
