#include "game/player/ViewFraming.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/checkout/Cashier.h"
#include "game/core/Unlock.h"
#include "game/goods/Stack.h"
#include "game/ui/BottomBarLayout.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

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

bool ViewFraming::MakeView(Vec3 target, float aspect, View& v, Vec3& cameraAt) const {
  const hb::CameraRig* r = rig.get();
  const hb::Camera* cam = camera.get();
  cameraAt = target;
  if (!r) return false;
  const hb::Quat q = r->Rotation();
  v.right = q * Vec3::Right();
  v.up = q * Vec3::Up();
  v.fwd = q * Vec3::Forward();
  // Where the rig alone would stand: the camera comes no closer than this.
  v.rest = r->PositionFor(target + authoredOffset_);
  cameraAt = v.rest;
  if (!(aspect > 0)) return false;
  const float vfov = cam ? cam->FieldOfViewFor(aspect) : 50.0f;
  v.tanV = std::tan(vfov * 0.5f * hb::kDeg2Rad);
  v.tanH = v.tanV * aspect;
  v.xr = 1 - 2 * sideMargin;
  v.yHi = 1 - 2 * (topReserved + topGap);
  v.nearest = cam ? cam->nearClip + 0.5f : 1.0f;
  return true;
}

ViewFraming::Axes ViewFraming::AxesOf(const View& v, Vec3 p) {
  return {hb::Dot(v.right, p), hb::Dot(v.up, p), hb::Dot(v.fwd, p)};
}

void ViewFraming::Settled::Add(const Axes& p) {
  // beats(a, b): a bound a sets is at least as tight as b's at every depth.
  auto keep = [&p](std::vector<Axes>& edge, auto beats) {
    for (const Axes& q : edge)
      if (beats(q, p)) return;
    std::erase_if(edge, [&](const Axes& q) { return beats(p, q); });
    edge.push_back(p);
  };
  keep(left, [](const Axes& a, const Axes& b) { return a.x >= b.x && a.z <= b.z; });
  keep(right, [](const Axes& a, const Axes& b) { return a.x <= b.x && a.z <= b.z; });
  keep(down, [](const Axes& a, const Axes& b) { return a.y >= b.y && a.z <= b.z; });
  keep(up, [](const Axes& a, const Axes& b) { return a.y <= b.y && a.z <= b.z; });
  nearestZ = std::min(nearestZ, p.z);
  const double x = p.x, y = p.y, z = p.z;
  sane = sane && std::fabs(x) < 1e18 && std::fabs(y) < 1e18 && std::fabs(z) < 1e18;
  scale = std::max({scale, std::fabs(x), std::fabs(y), std::fabs(z)});
  ++count;
}

void ViewFraming::Settled::Clear() {
  count = 0;
  left.clear();
  right.clear();
  down.clear();
  up.clear();
  nearestZ = std::numeric_limits<float>::infinity();
  scale = 1;
  sane = true;
}

bool ViewFraming::Solve(Vec3 target, float aspect, const std::vector<Vec3>& points, Limits limits, Vec3& cameraAt,
                        size_t settledCount) const {
  View v;
  if (!MakeView(target, aspect, v, cameraAt)) return false;
  static thread_local std::vector<Axes> axes;
  axes.clear();
  for (const Vec3& p : points) axes.push_back(AxesOf(v, p));
  if (settledCount == 0) return SolveFramed(v, target, aspect, axes, limits, cameraAt);
  Settled settled;
  settled.Clear();
  for (size_t i = 0; i < std::min(settledCount, axes.size()); ++i) settled.Add(axes[i]);
  return SolveFramed(v, target, aspect, axes, limits, cameraAt, &settled);
}

bool ViewFraming::SolveFramed(const View& v, Vec3 target, float aspect, const std::vector<Axes>& axes, Limits limits,
                              Vec3& cameraAt, const Settled* settled) const {
  const Vec3 right = v.right, up = v.up, fwd = v.fwd, rest = v.rest;
  const float tanV = v.tanV, tanH = v.tanH, xr = v.xr, yHi = v.yHi, nearest = v.nearest;
  const float yLo = -1 + 2 * (limits.bottomShare >= 0 ? limits.bottomShare : BottomShare());

  // In the camera's own axes the safe area is a set of linear bounds on its
  // position: for a depth along `fwd`, each point limits how far across and
  // up the camera may stand. Backing off only widens them.
  struct Range {
    float lo = -1e30f, hi = 1e30f;
    bool ok() const { return lo <= hi; }
  };
  const bool limitTarget = limits.lowestY > -1;
  const Axes targetAxes = AxesOf(v, target);
  // Each bound a point sets at depth z from the camera; the settled points'
  // shortcut must round exactly as the full pass does.
  auto leftBound = [&](const Axes& p, float z) { return p.x - xr * tanH * z; };
  auto rightBound = [&](const Axes& p, float z) { return p.x + xr * tanH * z; };
  auto lowBound = [&](const Axes& p, float z, float yTop) { return p.y - yTop * tanV * z; };
  auto highBound = [&](const Axes& p, float z, float yBottom) { return p.y - yBottom * tanV * z; };
  auto bound = [&](const Axes& p, float cf, float yTop, float yBottom, Range& across, Range& upward) {
    float z = p.z - cf;
    if (z < nearest) return false;
    across.lo = std::max(across.lo, leftBound(p, z));
    across.hi = std::min(across.hi, rightBound(p, z));
    upward.lo = std::max(upward.lo, lowBound(p, z, yTop));
    upward.hi = std::min(upward.hi, highBound(p, z, yBottom));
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
  // With the usual screen bounds, backing off never makes a view fit worse,
  // even as rounded: each bound is a largest or smallest of terms that move
  // one way with the depth. Then the depth where the view stops fitting,
  // worked out on paper, brackets the search: a depth found to fit shows that
  // every depth further back fits, one found not to fit that every nearer one
  // does not, so the halving asks about only the few depths in between.
  const double kx = double(xr * tanH), ky = double(yHi * tanV), kb = double(yLo * tanV),
               kt = double(limits.lowestY * tanV);
  const bool oneWay = kx > 0 && ky >= 0 && kb <= 0 && (!limitTarget || kt <= 0);
  // The settled points need only their edges while the bounds' slopes have
  // the signs that make one point beat another at every depth.
  const Settled* known = settled && settled->count <= axes.size() && settled->sane && oneWay ? settled : nullptr;
  const size_t fresh = known ? known->count : 0;
  auto fitsKnown = [&](float cf) {
    Range across, upward;
    if (limitTarget && (!bound(targetAxes, cf, yHi, limits.lowestY, across, upward) || !across.ok() || !upward.ok()))
      return false;
    for (size_t i = axes.size(); i-- > fresh;)
      if (!bound(axes[i], cf, yHi, yLo, across, upward) || !across.ok() || !upward.ok()) return false;
    if (known->count == 0) return true;
    if (known->nearestZ - cf < nearest) return false;
    for (const Axes& p : known->left) across.lo = std::max(across.lo, leftBound(p, p.z - cf));
    for (const Axes& p : known->right) across.hi = std::min(across.hi, rightBound(p, p.z - cf));
    if (!across.ok()) return false;
    for (const Axes& p : known->down) upward.lo = std::max(upward.lo, lowBound(p, p.z - cf, yHi));
    for (const Axes& p : known->up) upward.hi = std::min(upward.hi, highBound(p, p.z - cf, yLo));
    return upward.ok();
  };
  float fitsUpTo = -std::numeric_limits<float>::infinity(), failsFrom = std::numeric_limits<float>::infinity();
  auto fits = [&](float cf) {
    if (!oneWay) return fitsAt(cf);
    if (known) {
      if (cf <= fitsUpTo) return true;
      if (cf >= failsFrom) return false;
      const bool f = fitsKnown(cf);
      (f ? fitsUpTo : failsFrom) = cf;
      return f;
    }
    if (cf <= fitsUpTo) return true;
    if (cf >= failsFrom) return false;
    const bool f = fitsAt(cf);
    (f ? fitsUpTo : failsFrom) = cf;
    return f;
  };
  if (oneWay) {
    // The view fits at depth cf while every point is far enough ahead, and
    // while for any two points the left bound of one stays left of the right
    // bound of the other (the same for the bottom and top bounds).
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double nearZ = kInf, left = kInf, right = kInf, top = kInf, bottom = kInf, scale = 1;
    bool sane = true;
    auto take = [&](const Axes& p, bool asBottom) {
      const double x = p.x, y = p.y, z = p.z;
      sane = sane && std::fabs(x) < 1e18 && std::fabs(y) < 1e18 && std::fabs(z) < 1e18;
      scale = std::max({scale, std::fabs(x), std::fabs(y), std::fabs(z)});
      nearZ = std::min(nearZ, z);
      left = std::min(left, kx * z - x);
      right = std::min(right, kx * z + x);
      top = std::min(top, ky * z - y);
      if (asBottom) bottom = std::min(bottom, y - kb * z);
    };
    if (known) {
      nearZ = known->nearestZ;
      scale = known->scale;
      for (const Axes& p : known->left) left = std::min(left, kx * double(p.z) - double(p.x));
      for (const Axes& p : known->right) right = std::min(right, kx * double(p.z) + double(p.x));
      for (const Axes& p : known->down) top = std::min(top, ky * double(p.z) - double(p.y));
      for (const Axes& p : known->up) bottom = std::min(bottom, double(p.y) - kb * double(p.z));
    }
    for (size_t i = fresh; i < axes.size(); ++i) take(axes[i], true);
    if (limitTarget) take(targetAxes, false);
    double edge =
        std::min({nearZ - double(nearest), (left + right) / (2 * kx), ky - kb > 0 ? (top + bottom) / (ky - kb) : kInf});
    if (limitTarget && ky - kt > 0)
      edge = std::min(edge, (top + double(targetAxes.y) - kt * double(targetAxes.z)) / (ky - kt));
    if (sane && std::isfinite(edge)) {
      // Well beyond what rounding moves the answer by.
      const double margin = (scale + std::fabs(edge)) * 0x1p-22;
      fits(float(edge - margin));
      fits(float(edge + margin));
    }
  }

  const float cfRest = hb::Dot(fwd, rest);
  Range across, upward;
  float cf = cfRest;
  bool fit = true;
  if (fits(cf)) {
    ranges(cf, across, upward);
  } else {
    float lo = cfRest - limits.backOff,
          hi = cfRest;  // lo: furthest back; hi: too close
    if (!fits(lo)) {
      ranges(lo, across, upward);  // as far as they came
      cf = lo;
      fit = false;
    } else {
      for (int i = 0; i < 20; ++i) {
        float mid = 0.5f * (lo + hi);
        if (fits(mid))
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
  return fit;
}

bool ViewFraming::Remembered(size_t index, const View& v, Vec3 target, float aspect, const std::vector<Axes>& points,
                             Limits limits, Vec3& cameraAt, Settled* settled, size_t framedBefore) const {
  if (memo_.size() <= index) memo_.resize(index + 1);
  Memo& m = memo_[index];
  const Memo::Key key{v, target, aspect, limits.backOff, limits.lowestY, limits.bottomShare, portraitTargetY};
  if (m.valid && std::memcmp(&m.key, &key, sizeof key) == 0 && m.points.size() == points.size() &&
      std::memcmp(m.points.data(), points.data(), points.size() * sizeof(Axes)) == 0) {
    cameraAt = m.at;
    return m.fits;
  }
  if (settled)
    while (settled->count < framedBefore) settled->Add(points[settled->count]);
  m.fits = SolveFramed(v, target, aspect, points, limits, m.at, settled);
  m.key = key;
  m.points = points;
  m.valid = true;
  cameraAt = m.at;
  return m.fits;
}

Vec3 ViewFraming::Frame(Vec3 target, float aspect) const {
  // The bottom strip and bar as the UI last laid them out: the same for every
  // solve of the frame and for the edge markers after it.
  barShare_ = BarShare();
  const bool beside = BarBesideBanner();
  bottomShare_ = std::max(beside ? barShare_ : 0.0f, BannerShare());
  View v;
  Vec3 at;
  if (!MakeView(target, aspect, v, at)) return at;
  // Kept between frames for their room only.
  static thread_local std::vector<Axes> framed;
  framed.clear();
  // A wide window shows as far across as the goals lie anyway.
  size_t cheapFrom = 0;
  const std::vector<Vec3> goals = Goals(target, aspect >= 1, cheapFrom);
  const float across = aspect < 1 ? portraitHalfWidth : 1e30f;
  float lo = std::max(surroundingsMin.x, -across), hi = std::min(surroundingsMax.x, across);
  // A tall window has no width to spare: with a goal off to one side, the
  // surroundings on the other side give way to it (not for an ad pad).
  if (aspect < 1)
    for (size_t i = 0; i < cheapFrom; ++i) {
      const Vec3& g = goals[i];
      if (g.x < target.x + lo) hi = std::min(hi, portraitGoalSide);
      if (g.x > target.x + hi) lo = std::max(lo, -portraitGoalSide);
    }
  for (int i = 0; i < 8; ++i)
    framed.push_back(
        AxesOf(v, target + Vec3{i & 1 ? hi : lo, i & 2 ? surroundingsMax.y : surroundingsMin.y,
                                i & 4 ? (aspect < 1 ? std::min(surroundingsMax.z, portraitNear) : surroundingsMax.z)
                                      : surroundingsMin.z}));
  // Serving: the places taken in the line, each with its customer's bubble.
  for (Cashier* c : hb::FindAll<Cashier>()) {
    if (!c->playerIsHere) continue;
    const int n = std::min<int>(std::max(c->inLine, 1), int(c->linePos.size()));
    for (int i = 0; i < n; ++i) {
      hb::SceneObject* place = c->linePos[size_t(i)].get();
      if (!place) continue;
      Vec3 p = place->transform.position();
      framed.push_back(AxesOf(v, p));
      framed.push_back(AxesOf(v, p + Vec3{0, lineViewHeight, 0}));
    }
  }
  // The same for every solve of the frame.
  const float bottom = bottomShare_;
  const Limits free{maxBackOff, -2, bottom};
  size_t solveIndex = 0;
  // Each later solve tries the points framed so far plus `trying` more.
  settled_.Clear();
  auto solve = [&](const Limits& limits, Vec3& out, size_t trying) {
    return Remembered(solveIndex++, v, target, aspect, framed, limits, out, reuseEdges ? &settled_ : nullptr,
                      framed.size() - trying);
  };
  // The surroundings and the line: nothing settled yet.
  Remembered(solveIndex++, v, target, aspect, framed, free, at, nullptr, 0);
  const float restDepth = hb::Dot(v.fwd, v.rest);
  float needed = restDepth - hb::Dot(v.fwd, at);

  // Then where the player is heading: the pad on offer and the nearest pile,
  // each as long as it fits without backing far off.
  // A goal shows above the bottom bar's buttons too, not under them.
  const Limits forGoals{needed + (aspect < 1 ? goalBackOff : wideGoalBackOff), goalLowestY,
                        std::max(bottom, barShare_)};
  // Upright, the ad pads come after them and only where they cost little
  // more than the view already takes (as every goal in a wide window).
  Limits forCheapGoals = forGoals;
  bool framedGoal = false;
  for (size_t i = 0; i < goals.size(); ++i) {
    const Vec3& g = goals[i];
    if (i == cheapFrom && aspect < 1) forCheapGoals.backOff = restDepth - hb::Dot(v.fwd, at) + portraitAdPadBackOff;
    // The whole tile or pallet, and what stands on it.
    const float r = goalHalfSize;
    for (Vec3 p : {Vec3{-r, 0, -r}, Vec3{r, 0, -r}, Vec3{-r, 0, r}, Vec3{r, 0, r}, Vec3{0, goalHeight, 0}})
      framed.push_back(AxesOf(v, g + p));
    Vec3 withGoal;
    if (solve(i < cheapFrom ? forGoals : forCheapGoals, withGoal, 5)) {
      at = withGoal;
      framedGoal = true;
    } else {
      framed.resize(framed.size() - 5);
    }
  }
  needed = restDepth - hb::Dot(v.fwd, at);

  // Then the parked car, where the bar's buttons would hide it: above them,
  // as long as that fits without backing far off (only a little while the
  // buttons stand beside the banner, down in its strip). Tried again once the
  // labels have moved the view, which can bring the car under them.
  std::vector<Vec3> carBox;
  if (hb::SceneObject* car = parkedCar_.get(); car && car->activeInHierarchy()) {
    const Vec3 c = car->transform.position();
    const float dx = c.x - target.x, dz = c.z - target.z;
    const Vec3 h = parkedCarHalfSize;
    if (dx * dx + dz * dz <= goalRadius * goalRadius)
      for (int i = 0; i < 8; ++i)
        carBox.push_back(c + Vec3{i & 1 ? h.x : -h.x, i & 2 ? 2 * h.y : 0, i & 4 ? h.z : -h.z});
  }
  const Limits forCar{needed + (beside ? wideGoalBackOff : goalBackOff), goalLowestY, std::max(bottom, barShare_)};
  bool carFramed = false;
  auto frameCar = [&] {
    if (carBox.empty() || carFramed || !UnderBar(v, at, carBox)) return;
    for (const Vec3& p : carBox) framed.push_back(AxesOf(v, p));
    Vec3 withCar;
    if (solve(forCar, withCar, carBox.size())) {
      at = withCar;
      carFramed = framedGoal = true;
    } else {
      framed.resize(framed.size() - carBox.size());
    }
  };
  frameCar();
  needed = restDepth - hb::Dot(v.fwd, at);

  // Then the nearby labels, nearest first, each as long as it fits on top.
  // A label faces the camera: its ends lie along the view's right.
  struct Near {
    float d2;
    Vec3 top, bottom, left, right;
  };
  static thread_local std::vector<Near> labels;
  labels.clear();
  for (hb::WorldText* t : hb::FindAll<hb::WorldText>()) {
    if (!t->enabled() || t->text.empty()) continue;
    Vec3 p = t->transform().position();
    float dx = p.x - target.x, dz = p.z - target.z;
    float d2 = dx * dx + dz * dz;
    if (d2 > labelRadius * labelRadius) continue;
    const Vec3 across = v.right * (0.5f * t->worldHeight * LabelAspect(t));
    labels.push_back(
        {d2, p + Vec3{0, t->worldHeight * 0.8f, 0}, p - Vec3{0, t->worldHeight * 0.6f, 0}, p - across, p + across});
  }
  std::sort(labels.begin(), labels.end(), [](const Near& a, const Near& b) { return a.d2 < b.d2; });
  // A goal once framed stays clear of the bottom bar.
  const Limits forLabels{needed + labelBackOff, labelLowestY, framedGoal ? forGoals.bottomShare : bottom};
  for (const Near& l : labels) {
    for (const Vec3& p : {l.top, l.bottom, l.left, l.right}) framed.push_back(AxesOf(v, p));
    Vec3 withLabel;
    if (solve(forLabels, withLabel, 4))
      at = withLabel;
    else
      framed.resize(framed.size() - 4);
  }
  frameCar();
  return at;
}

float ViewFraming::LabelAspect(hb::WorldText* t) const {
  for (LabelWidth& w : widths_)
    if (w.text.get() == t) {
      if (w.shown != t->text) {
        w.shown = t->text;
        w.aspect = MeasuredAspect(t);
      }
      return w.aspect;
    }
  // Forget the labels gone before remembering one more.
  std::erase_if(widths_, [](const LabelWidth& w) { return !w.text; });
  widths_.push_back({hb::Ref<hb::WorldText>(t), t->text, MeasuredAspect(t)});
  return widths_.back().aspect;
}

float ViewFraming::MeasuredAspect(const hb::WorldText* t) {
  constexpr float kPixels = 64;  // any size: only the shape counts
  const hb::Vec2 size = hb::UiSystem::Get().MeasureText(t->text, t->font, kPixels);
  return size.y > 0 ? size.x / size.y : 0.0f;
}

std::vector<Vec3> ViewFraming::Goals(Vec3 target, bool wide, size_t& cheapFrom) const {
  std::vector<Vec3> goals;
  auto near = [&](Vec3 p) {
    const float dx = p.x - target.x, dz = p.z - target.z;
    return dx * dx + dz * dz <= goalRadius * goalRadius;
  };
  std::vector<Vec3> adPads;
  for (Unlock* u : hb::FindAll<Unlock>())
    if (!u->unlocked && u->minLevel <= 0 && near(u->transform().position()))
      (wide || !u->unlockByRewardAd ? goals : adPads).push_back(u->transform().position());
  const Stack* nearest = nullptr;
  float best = 0;
  for (Stack* s : hb::FindAll<Stack>()) {
    if (!s->object()->CompareTag("Stack")) continue;
    const Vec3 p = s->transform().position();
    const float d2 = (p.x - target.x) * (p.x - target.x) + (p.z - target.z) * (p.z - target.z);
    if (near(p) && (!nearest || d2 < best)) nearest = s, best = d2;
  }
  if (nearest) goals.push_back(nearest->transform().position());
  cheapFrom = wide ? 0 : goals.size();
  goals.insert(goals.end(), adPads.begin(), adPads.end());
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

bool ViewFraming::UnderBar(const View& v, Vec3 cameraAt, const std::vector<Vec3>& points) const {
  hb::SceneObject* bar = bottomBar_.get();
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  if (!bar || !bar->activeInHierarchy() || !(screen.x > 0 && screen.y > 0)) return false;
  // The points' bounds on screen, in window pixels, y up from the bottom as
  // the UI's rects are: a button over the middle of a side hides it as much
  // as one over a corner.
  hb::UiRect box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  bool any = false;
  for (const Vec3& p : points) {
    const Vec3 d = p - cameraAt;
    const float z = hb::Dot(d, v.fwd);
    if (z <= 0) continue;
    const float x = (hb::Dot(d, v.right) / (z * v.tanH) + 1) * 0.5f * screen.x;
    const float y = (hb::Dot(d, v.up) / (z * v.tanV) + 1) * 0.5f * screen.y;
    box.min = {std::min(box.min.x, x), std::min(box.min.y, y)};
    box.max = {std::max(box.max.x, x), std::max(box.max.y, y)};
    any = true;
  }
  if (!any) return false;
  for (hb::SceneObject* c : bar->children()) {
    auto* rt = c->GetComponent<hb::RectTransform>();
    if (!rt || !rt->laidOut || !c->activeSelf()) continue;
    const hb::UiRect& r = rt->screenRect;
    if (box.min.x < r.max.x && r.min.x < box.max.x && box.min.y < r.max.y && r.min.y < box.max.y) return true;
  }
  return false;
}

float ViewFraming::BottomShare() const {
  // Buttons laid out beside the banner make one strip with it.
  return std::max(BarBesideBanner() ? BarShare() : 0.0f, BannerShare());
}

bool ViewFraming::BarBesideBanner() const {
  hb::SceneObject* b = bottomBar_.get();
  const auto* layout = b ? b->GetComponent<BottomBarLayout>() : nullptr;
  return layout && layout->beside();
}

float ViewFraming::BannerShare() const {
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
    // All in one pass over the scene's objects: the first name is the
    // banner's, the overlays' follow, then the bar's and the car's.
    std::vector<std::string> names{bottomOverlayName};
    names.insert(names.end(), overlayCanvasNames.begin(), overlayCanvasNames.end());
    if (!bottomBarName.empty()) names.push_back(bottomBarName);
    if (!parkedCarName.empty()) names.push_back(parkedCarName);
    const std::vector<hb::SceneObject*> found = hb::Engine::Get().FindByNames(names);
    size_t k = 0;
    bottomOverlay_ = found[k++];
    overlays_.clear();
    overlayFlights_.clear();
    for (size_t i = 0; i < overlayCanvasNames.size(); ++i)
      if (hb::SceneObject* o = found[k++]) {
        overlays_.emplace_back(o);
        overlayFlights_.push_back(std::find(flightCanvasNames.begin(), flightCanvasNames.end(),
                                            overlayCanvasNames[i]) != flightCanvasNames.end());
      }
    if (bottomOverlay_) overlays_.push_back(bottomOverlay_);
    if (!bottomBarName.empty()) bottomBar_ = found[k++];
    if (!parkedCarName.empty()) parkedCar_ = found[k++];
    overlayLookup_ = 0.5f;
  }
  hb::SceneObject* follow = r->follow.get();
  if (!follow) return;
  if (!camera) camera = hb::Camera::main();
  const Vec3 target = follow->transform.position();
  Vec3 cameraAt;
  {
    // Framing only reads poses: the places, piles and labels under one area
    // check their shared ancestors once.
    const hb::Transform::ReadOnlyScope readOnly;
    cameraAt = Frame(target, AspectNow());
  }
  // The rig stands at target + offset − fwd · distance.
  const Vec3 fwd = r->Rotation() * Vec3::Forward();
  const Vec3 wanted = cameraAt + fwd * r->distance - target;
  const float dt = hb::Time::unscaledDeltaTime();
  const float k = easeTime > 0 ? 1.0f - std::exp(-dt / easeTime) : 1.0f;
  offset_ = placed_ ? hb::Lerp(offset_, wanted, k) : wanted;
  placed_ = true;
  r->targetOffset = offset_;
  // The edge markers keep out of the HUD's top band and off the bottom strip
  // and bar, where they would hide under a button.
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  hb::RenderSettings& look = hb::RenderSettings::Get();
  look.markerKeepTop = topReserved * screen.y;
  look.markerKeepBottom = std::max(0.0f, std::max(bottomShare_, barShare_) - bottomMargin) * screen.y;
}

void ViewFraming::OnDisable() {
  hb::RenderSettings& look = hb::RenderSettings::Get();
  look.markerKeepTop = look.markerKeepBottom = 0;
  look.markerKeepOut.clear();
}

void ViewFraming::LateUpdate() {
  // Only a drawn frame shows the labels' fade and the edge markers.
  if (!hb::Engine::Get().framesDrawn) return;
  FindCovers();
  FadeLabelsInBand(hb::Time::unscaledDeltaTime());
}

void ViewFraming::FindCovers() {
  // The overlays' pictures on screen (y down, as WorldToScreen gives). The
  // edge markers slide off them too, but not off pictures in flight.
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  std::vector<hb::ScreenBox>& keepOut = hb::RenderSettings::Get().markerKeepOut;
  covers_.clear();
  keepOut.clear();
  open_.clear();
  for (size_t i = 0; i < overlays_.size(); ++i)
    if (hb::SceneObject* o = overlays_[i].get(); o && o->activeInHierarchy())
      open_.push_back({o, i < overlayFlights_.size() && overlayFlights_[i]});
  while (!open_.empty()) {
    const auto [o, flying] = open_.back();
    open_.pop_back();
    for (hb::SceneObject* c : o->children())
      if (c->activeSelf()) open_.push_back({c, flying});
    auto* img = o->GetComponent<hb::Image>();
    if (!img || img->color.a < 0.05f) continue;
    auto* rt = o->GetComponent<hb::RectTransform>();
    if (!rt || !rt->laidOut) continue;
    const hb::UiRect& r = rt->screenRect;
    if (r.size().x * r.size().y > 0.5f * screen.x * screen.y) continue;  // a backdrop, not a widget
    covers_.push_back({{r.min.x, screen.y - r.max.y}, {r.max.x, screen.y - r.min.y}});
    if (!flying) keepOut.push_back({covers_.back().min, covers_.back().max});
  }
}

void ViewFraming::FadeLabelsInBand(float dt) {
  hb::Camera* cam = camera.get();
  if (!cam) return;
  faded_.erase(std::remove_if(faded_.begin(), faded_.end(), [](const Faded& f) { return !f.text; }), faded_.end());
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  const float band = (topReserved + topGap * 0.5f) * screen.y;
  const float step = fadeTime > 0 ? dt / fadeTime : 1.0f;
  const hb::Mat4 viewProjection = cam->ViewProjection(screen);
  for (hb::WorldText* t : hb::FindAll<hb::WorldText>()) {
    auto it = std::find_if(faded_.begin(), faded_.end(), [t](const Faded& f) { return f.text.get() == t; });
    const Vec3 at = t->transform().position();
    Vec3 top = hb::Camera::ToScreen(viewProjection, at + Vec3{0, t->worldHeight * 0.5f, 0}, screen);
    bool inBand = top.z > 0 && top.y < band;
    if (!inBand && top.z > 0) {
      if (!covers_.empty()) {
        // The label's box on screen, about as wide as its letters.
        Vec3 bottom = hb::Camera::ToScreen(viewProjection, at - Vec3{0, t->worldHeight * 0.5f, 0}, screen);
        const float h = std::fabs(bottom.y - top.y);
        const float halfW = 0.3f * h * float(std::max<size_t>(t->text.size(), 1));
        const hb::UiRect box{{top.x - halfW, top.y}, {top.x + halfW, top.y + h}};
        for (const hb::UiRect& c : covers_)
          if (box.min.x < c.max.x && box.max.x > c.min.x && box.min.y < c.max.y && box.max.y > c.min.y) {
            inBand = true;
            break;
          }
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
