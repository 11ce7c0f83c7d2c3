#include "game/player/ViewFraming.h"

#include <algorithm>
#include <cmath>

#include "game/checkout/Cashier.h"
#include "game/core/Unlock.h"
#include "game/goods/Stack.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using hb::Vec3;

namespace {

float AspectNow() {
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  return screen.y > 0 && screen.x > 0 ? screen.x / screen.y : 16.0f / 9.0f;
}

}  // namespace

void ViewFraming::Start() {
  if (!camera) camera = hb::Camera::main();
  if (hb::CameraRig* r = rig.get()) {
    authoredOffset_ = offset_ = r->targetOffset;
    started_ = true;
  }
}

bool ViewFraming::Solve(Vec3 target, float aspect, const std::vector<Vec3>& points, Limits limits,
                        Vec3& cameraAt) const {
  const hb::CameraRig* r = rig.get();
  const hb::Camera* cam = camera.get();
  cameraAt = target;
  if (!r) return false;
  const hb::Quat q = r->Rotation();
  const Vec3 right = q * Vec3::Right(), up = q * Vec3::Up(), fwd = q * Vec3::Forward();
  // Where the rig alone would stand: the camera comes no closer than this.
  const Vec3 rest = r->PositionFor(target + authoredOffset_);
  cameraAt = rest;
  if (!(aspect > 0)) return false;
  const float vfov = cam ? cam->FieldOfViewFor(aspect) : 50.0f;
  const float tanV = std::tan(vfov * 0.5f * hb::kDeg2Rad), tanH = tanV * aspect;
  const float xr = 1 - 2 * sideMargin;
  const float yLo = -1 + 2 * (limits.bottomShare >= 0 ? limits.bottomShare : BottomShare()),
              yHi = 1 - 2 * (topReserved + topGap);
  const float nearest = cam ? cam->nearClip + 0.5f : 1.0f;

  // In the camera's own axes the safe area is a set of linear bounds on its
  // position: for a depth along `fwd`, each point limits how far across and
  // up the camera may stand. Backing off only widens them.
  struct Range {
    float lo = -1e30f, hi = 1e30f;
    bool ok() const { return lo <= hi; }
  };
  // Each point in the camera's axes, worked out once per solve.
  struct Axes {
    float x, y, z;
  };
  static thread_local std::vector<Axes> axes;
  axes.clear();
  for (const Vec3& p : points) axes.push_back({hb::Dot(right, p), hb::Dot(up, p), hb::Dot(fwd, p)});
  const bool limitTarget = limits.lowestY > -1;
  const Axes targetAxes{hb::Dot(right, target), hb::Dot(up, target), hb::Dot(fwd, target)};
  auto bound = [&](const Axes& p, float cf, float yTop, float yBottom, Range& across, Range& upward) {
    float z = p.z - cf;
    if (z < nearest) return false;
    across.lo = std::max(across.lo, p.x - xr * tanH * z);
    across.hi = std::min(across.hi, p.x + xr * tanH * z);
    upward.lo = std::max(upward.lo, p.y - yTop * tanV * z);
    upward.hi = std::min(upward.hi, p.y - yBottom * tanV * z);
    return true;
  };
  // The ranges at depth `cf`; false when a point is too near or they are empty.
  auto ranges = [&](float cf, Range& across, Range& upward) {
    across = {};
    upward = {};
    for (const Axes& p : axes)
      if (!bound(p, cf, yHi, yLo, across, upward)) return false;
    if (limitTarget && !bound(targetAxes, cf, yHi, limits.lowestY, across, upward)) return false;
    return across.ok() && upward.ok();
  };
  // The same answer without the ranges: the newest points (the ones being
  // tried) usually decide it, and a range once empty stays empty.
  auto fitsAt = [&](float cf) {
    Range across, upward;
    if (limitTarget && (!bound(targetAxes, cf, yHi, limits.lowestY, across, upward) || !across.ok() || !upward.ok()))
      return false;
    for (size_t i = axes.size(); i-- > 0;)
      if (!bound(axes[i], cf, yHi, yLo, across, upward) || !across.ok() || !upward.ok()) return false;
    return true;
  };
  const float cfRest = hb::Dot(fwd, rest);
  Range across, upward;
  float cf = cfRest;
  bool fits = true;
  if (fitsAt(cf)) {
    ranges(cf, across, upward);
  } else {
    float lo = cfRest - limits.backOff,
          hi = cfRest;  // lo: furthest back; hi: too close
    if (!ranges(lo, across, upward)) {
      cf = lo;
      fits = false;
    } else {
      for (int i = 0; i < 20; ++i) {
        float mid = 0.5f * (lo + hi);
        if (fitsAt(mid))
          lo = mid;
        else
          hi = mid;
      }
      cf = lo;
      ranges(cf, across, upward);
    }
  }
  float cr = hb::Dot(right, rest), cu = hb::Dot(up, rest);
  if (aspect < 1) cu = hb::Dot(up, target) - portraitTargetY * tanV * (hb::Dot(fwd, target) - cf);
  if (across.ok()) cr = std::clamp(cr, across.lo, across.hi);
  if (upward.ok()) cu = std::clamp(cu, upward.lo, upward.hi);
  cameraAt = right * cr + up * cu + fwd * cf;
  return fits;
}

Vec3 ViewFraming::Frame(Vec3 target, float aspect) const {
  std::vector<Vec3> points;
  // A wide window shows as far across as the goals lie anyway.
  const std::vector<Vec3> goals = aspect < 1 ? Goals(target) : std::vector<Vec3>{};
  const float across = aspect < 1 ? portraitHalfWidth : 1e30f;
  float lo = std::max(surroundingsMin.x, -across), hi = std::min(surroundingsMax.x, across);
  // A tall window has no width to spare: with a goal off to one side, the
  // surroundings on the other side give way to it.
  if (aspect < 1)
    for (const Vec3& g : goals) {
      if (g.x < target.x + lo) hi = std::min(hi, portraitGoalSide);
      if (g.x > target.x + hi) lo = std::max(lo, -portraitGoalSide);
    }
  for (int i = 0; i < 8; ++i)
    points.push_back(target + Vec3{i & 1 ? hi : lo, i & 2 ? surroundingsMax.y : surroundingsMin.y,
                                   i & 4 ? (aspect < 1 ? std::min(surroundingsMax.z, portraitNear) : surroundingsMax.z)
                                         : surroundingsMin.z});
  // Serving: the places taken in the line, each with its customer's bubble.
  for (Cashier* c : hb::FindAll<Cashier>()) {
    if (!c->playerIsHere) continue;
    const int n = std::min<int>(std::max(c->inLine, 1), int(c->linePos.size()));
    for (int i = 0; i < n; ++i) {
      hb::SceneObject* place = c->linePos[size_t(i)].get();
      if (!place) continue;
      Vec3 p = place->transform.position();
      points.push_back(p);
      points.push_back(p + Vec3{0, lineViewHeight, 0});
    }
  }
  const Limits free{maxBackOff, -2};
  Vec3 at;
  Solve(target, aspect, points, free, at);
  const Vec3 fwd = rig->Rotation() * Vec3::Forward();
  const float restDepth = hb::Dot(fwd, rig->PositionFor(target + authoredOffset_));
  float needed = restDepth - hb::Dot(fwd, at);

  // Then where the player is heading: the pad on offer and the nearest pile,
  // each as long as it fits without backing far off.
  // A goal shows above the bottom bar's buttons too, not under them.
  const Limits forGoals{needed + goalBackOff, goalLowestY, std::max(BottomShare(), BarShare())};
  bool framedGoal = false;
  for (const Vec3& g : goals) {
    // The whole tile or pallet, and what stands on it.
    const float r = goalHalfSize;
    for (Vec3 p : {Vec3{-r, 0, -r}, Vec3{r, 0, -r}, Vec3{-r, 0, r}, Vec3{r, 0, r}, Vec3{0, goalHeight, 0}})
      points.push_back(g + p);
    Vec3 withGoal;
    if (Solve(target, aspect, points, forGoals, withGoal)) {
      at = withGoal;
      framedGoal = true;
    } else {
      points.resize(points.size() - 5);
    }
  }
  needed = restDepth - hb::Dot(fwd, at);

  // Then the nearby labels, nearest first, each as long as it fits on top.
  struct Near {
    float d2;
    Vec3 top, bottom;
  };
  std::vector<Near> labels;
  for (hb::WorldText* t : hb::FindAll<hb::WorldText>()) {
    if (!t->enabled() || t->text.empty()) continue;
    Vec3 p = t->transform().position();
    float dx = p.x - target.x, dz = p.z - target.z;
    float d2 = dx * dx + dz * dz;
    if (d2 > labelRadius * labelRadius) continue;
    labels.push_back({d2, p + Vec3{0, t->worldHeight * 0.8f, 0}, p - Vec3{0, t->worldHeight * 0.6f, 0}});
  }
  std::sort(labels.begin(), labels.end(), [](const Near& a, const Near& b) { return a.d2 < b.d2; });
  // A goal once framed stays clear of the bottom bar.
  const Limits forLabels{needed + labelBackOff, labelLowestY, framedGoal ? forGoals.bottomShare : -1.0f};
  for (const Near& l : labels) {
    points.push_back(l.top);
    points.push_back(l.bottom);
    Vec3 withLabel;
    if (Solve(target, aspect, points, forLabels, withLabel)) {
      at = withLabel;
    } else {
      points.resize(points.size() - 2);
    }
  }
  return at;
}

std::vector<Vec3> ViewFraming::Goals(Vec3 target) const {
  std::vector<Vec3> goals;
  auto near = [&](Vec3 p) {
    const float dx = p.x - target.x, dz = p.z - target.z;
    return dx * dx + dz * dz <= goalRadius * goalRadius;
  };
  for (Unlock* u : hb::FindAll<Unlock>())
    if (!u->unlocked && !u->unlockByRewardAd && u->minLevel <= 0 && near(u->transform().position()))
      goals.push_back(u->transform().position());
  const Stack* nearest = nullptr;
  float best = 0;
  for (Stack* s : hb::FindAll<Stack>()) {
    if (!s->object()->CompareTag("Stack")) continue;
    const Vec3 p = s->transform().position();
    const float d2 = (p.x - target.x) * (p.x - target.x) + (p.z - target.z) * (p.z - target.z);
    if (near(p) && (!nearest || d2 < best)) nearest = s, best = d2;
  }
  if (nearest) goals.push_back(nearest->transform().position());
  return goals;
}

float ViewFraming::BarShare() const {
  hb::SceneObject* o = bottomBar_.get();
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  if (!o || !o->activeInHierarchy() || !(screen.y > 0)) return 0;
  float top = 0;
  for (hb::SceneObject* c : o->children())
    if (auto* rt = c->GetComponent<hb::RectTransform>(); rt && rt->laidOut && c->activeSelf())
      top = std::max(top, rt->screenRect.max.y);
  if (top >= screen.y * 0.5f) return 0;  // not along the bottom
  return top / screen.y + bottomMargin;
}

float ViewFraming::BottomShare() const {
  hb::SceneObject* o = bottomOverlay_.get();
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  if (!o || !o->activeInHierarchy() || !(screen.y > 0)) return bottomMargin;
  // The overlay is a canvas filling the window; its parts make the strip.
  float top = 0;
  for (hb::SceneObject* c : o->children())
    if (auto* rt = c->GetComponent<hb::RectTransform>(); rt && rt->laidOut && c->activeSelf())
      top = std::max(top, rt->screenRect.max.y);
  if (top >= screen.y * 0.5f) return bottomMargin;  // not a strip along the bottom
  return std::max(bottomMargin, top / screen.y + bottomMargin);
}

void ViewFraming::Update() {
  hb::CameraRig* r = rig.get();
  if (!r) return;
  if (!started_) Start();
  overlayLookup_ -= hb::Time::unscaledDeltaTime();
  if (!bottomOverlayName.empty() && overlayLookup_ <= 0) {
    // Banners come and go; looking them up by name twice a second is enough.
    bottomOverlay_ = hb::Engine::Get().FindByName(bottomOverlayName);
    overlays_.clear();
    for (const std::string& name : overlayCanvasNames)
      if (hb::SceneObject* o = hb::Engine::Get().FindByName(name)) overlays_.emplace_back(o);
    if (bottomOverlay_) overlays_.push_back(bottomOverlay_);
    if (!bottomBarName.empty()) bottomBar_ = hb::Engine::Get().FindByName(bottomBarName);
    overlayLookup_ = 0.5f;
  }
  hb::SceneObject* follow = r->follow.get();
  if (!follow) return;
  if (!camera) camera = hb::Camera::main();
  const Vec3 target = follow->transform.position();
  const Vec3 cameraAt = Frame(target, AspectNow());
  // The rig stands at target + offset − fwd · distance.
  const Vec3 fwd = r->Rotation() * Vec3::Forward();
  const Vec3 wanted = cameraAt + fwd * r->distance - target;
  const float dt = hb::Time::unscaledDeltaTime();
  const float k = easeTime > 0 ? 1.0f - std::exp(-dt / easeTime) : 1.0f;
  offset_ = placed_ ? hb::Lerp(offset_, wanted, k) : wanted;
  placed_ = true;
  r->targetOffset = offset_;
}

void ViewFraming::LateUpdate() { FadeLabelsInBand(hb::Time::unscaledDeltaTime()); }

void ViewFraming::FadeLabelsInBand(float dt) {
  hb::Camera* cam = camera.get();
  if (!cam) return;
  faded_.erase(std::remove_if(faded_.begin(), faded_.end(), [](const Faded& f) { return !f.text; }), faded_.end());
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  const float band = (topReserved + topGap * 0.5f) * screen.y;
  const float step = fadeTime > 0 ? dt / fadeTime : 1.0f;
  // The overlays' pictures on screen (y down, as WorldToScreen gives).
  std::vector<hb::UiRect> covers;
  std::vector<hb::SceneObject*> open;
  for (auto& o : overlays_)
    if (o && o->activeInHierarchy()) open.push_back(o.get());
  while (!open.empty()) {
    hb::SceneObject* o = open.back();
    open.pop_back();
    for (hb::SceneObject* c : o->children())
      if (c->activeSelf()) open.push_back(c);
    auto* img = o->GetComponent<hb::Image>();
    auto* rt = o->GetComponent<hb::RectTransform>();
    if (!img || !rt || !rt->laidOut || img->color.a < 0.05f) continue;
    const hb::UiRect& r = rt->screenRect;
    if (r.size().x * r.size().y > 0.5f * screen.x * screen.y) continue;  // a backdrop, not a widget
    covers.push_back({{r.min.x, screen.y - r.max.y}, {r.max.x, screen.y - r.min.y}});
  }
  for (hb::WorldText* t : hb::FindAll<hb::WorldText>()) {
    auto it = std::find_if(faded_.begin(), faded_.end(), [t](const Faded& f) { return f.text.get() == t; });
    const Vec3 at = t->transform().position();
    Vec3 top = cam->WorldToScreen(at + Vec3{0, t->worldHeight * 0.5f, 0}, screen);
    Vec3 bottom = cam->WorldToScreen(at - Vec3{0, t->worldHeight * 0.5f, 0}, screen);
    bool inBand = top.z > 0 && top.y < band;
    if (!inBand && top.z > 0 && !covers.empty()) {
      // The label's box on screen, about as wide as its letters.
      const float h = std::fabs(bottom.y - top.y);
      const float halfW = 0.3f * h * float(std::max<size_t>(t->text.size(), 1));
      const hb::UiRect box{{top.x - halfW, top.y}, {top.x + halfW, top.y + h}};
      for (const hb::UiRect& c : covers)
        if (box.min.x < c.max.x && box.max.x > c.min.x && box.min.y < c.max.y && box.max.y > c.min.y) {
          inBand = true;
          break;
        }
    }
    if (it == faded_.end()) {
      if (!inBand) continue;
      faded_.push_back({hb::Ref<hb::WorldText>(t), t->color.a, 1});
      it = faded_.end() - 1;
    }
    it->shown = std::clamp(it->shown + (inBand ? -step : step), 0.0f, 1.0f);
    t->color.a = it->baseAlpha * it->shown;
  }
  // Fully shown again: forget it, so its own colour is its own again.
  faded_.erase(std::remove_if(faded_.begin(), faded_.end(), [](const Faded& f) { return f.shown >= 1; }), faded_.end());
}
