#pragma once
// Frames the player view for the window's shape. Every frame it works out
// where the follow camera must stand (its angle stays fixed) so that what
// matters sits inside the screen's safe area, the top band being kept for the
// HUD:
//  - always the player's surroundings (a box around the player);
//  - while the player serves at a checkout, the taken line places with their
//    customers' wish bubbles;
//  - where the player is heading when it is near: the pad on offer and the
//    nearest pile, each as long as it fits without backing far off (a wide
//    window shows most of them with the surroundings, so there it may back
//    off only a little), and the ad pads (upright: after the others, and
//    only where that costs little);
//  - the parked car, where the bottom bar's buttons would cover it;
//  - the world labels near the player, nearest first, their whole width, as
//    long as each fits without backing far off or pushing the player low on
//    the screen (low on the screen the steep view squashes the character).
// Buttons the bar lays out beside the banner join its strip at the bottom.
// The camera never comes closer than the rig's own distance; within what
// fits it stays where the rig would put it. The result goes into the rig's
// target offset, eased, so a resize or the start of serving glides.
// A label that still reaches into the HUD's band (one walking into view from
// the top edge) fades out there, so no label is ever drawn under the HUD.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace hb {
class SceneObject;
class Camera;
class CameraRig;
class WorldText;
}  // namespace hb

class ViewFraming : public hb::Component {
 public:
  hb::Ref<hb::CameraRig> rig;
  hb::Ref<hb::Camera> camera;
  // Shares of the screen height and width kept clear.
  float topReserved = 0.12f;  // the HUD's band
  float topGap = 0.02f;       // and a little air below it
  float bottomMargin = 0.04f;
  float sideMargin = 0.04f;
  // A strip along the bottom that covers the world while it is up (a banner):
  // looked up by name; while active, its top is the bottom of the safe area.
  std::string bottomOverlayName;
  // The bar of buttons along the bottom (looked up by name): a goal is framed
  // above its buttons.
  std::string bottomBarName;
  // A parked vehicle the player walks up to (looked up by name): while it is
  // near and the bottom bar's buttons would cover it, it is framed above them.
  std::string parkedCarName;
  hb::Vec3 parkedCarHalfSize{1.2f, 1.0f, 2.2f};  // half its box; it stands on the ground
  // Canvases drawn over the world (the HUD, looked up by name): a label that
  // would show under one of their pictures fades out there too.
  std::vector<std::string> overlayCanvasNames;
  // Those of them whose pictures fly across the screen (the money icons):
  // the edge markers do not slide off a picture passing by.
  std::vector<std::string> flightCanvasNames;
  // The player's surroundings, relative to the player (x across, z toward the
  // camera): in a wide window as far across as the view reaches anyway, in a
  // tall one the width of the shop.
  hb::Vec3 surroundingsMin{-11.5f, 0.0f, -8.0f};
  hb::Vec3 surroundingsMax{11.5f, 2.2f, 6.5f};
  float portraitHalfWidth = 7.5f;
  float portraitNear = 1.0f;  // how far toward the camera the box reaches in a tall window
  // World labels this near the player (on the ground) are framed when they fit.
  float labelRadius = 15.0f;
  float labelBackOff = 3.0f;   // how much further back a label may take the camera
  float labelLowestY = -0.3f;  // how low (−1 … 1) a label may push the player on screen
  // The pad on offer and the nearest pile within this distance are framed
  // when they fit within goalBackOff more distance, keeping the player at or
  // above goalLowestY on screen.
  float goalRadius = 14.0f;
  float goalBackOff = 16.0f;
  // A wide window shows most goals with the surroundings; one just below them
  // (a pad low on the screen, under the bottom strip) may take the camera
  // only this much further back.
  float wideGoalBackOff = 3.0f;
  // Upright, an ad pad near the player is framed after the rest when it
  // takes the camera at most this much further back (the height of an upright
  // view makes up most of what it needs; a new game's bonus crate, low in the
  // corner under the bar, needs more than 3).
  float portraitAdPadBackOff = 5.0f;
  float goalLowestY = -0.6f;
  float goalHeight = 1.6f;    // of a pad's price or a pile's goods above the ground
  float goalHalfSize = 1.2f;  // half a pad's tile
  // In a tall window, how far the surroundings reach on the side away from a
  // goal beside them.
  float portraitGoalSide = 3.0f;
  // Height above a line place that must show: the customer and its wish bubble.
  float lineViewHeight = 3.2f;
  float maxBackOff = 30.0f;  // at most this much further than the rig's distance
  // In a window taller than wide, the height on screen (−1 bottom … 1 top) the
  // followed point prefers: the spare height goes to what lies ahead, not to
  // empty ground behind the player.
  float portraitTargetY = -0.3f;
  // Later solves of a frame read only the edges of what earlier ones framed;
  // off, each reads every point (the answer is the same to the bit).
  bool reuseEdges = true;
  float easeTime = 0.35f;  // seconds to close ~63 % of a change
  float fadeTime = 0.15f;  // seconds for a label to fade in or out

  struct Limits {
    float backOff;           // furthest back, beyond the rig's distance
    float lowestY;           // the followed point stays at or above this screen height; <
                             // −1: anywhere
    float bottomShare = -1;  // of the screen height kept clear at the bottom; < 0: the usual
  };
  // Where the camera stands to keep `points` in the safe area for a screen of
  // `aspect` (width / height) while following `target`, with the rig's angle.
  // False (and the furthest view allowed) when they cannot all fit.
  // The first `settled` points take the shortcut a frame's later solves take
  // for what earlier ones already framed; the answer is the same either way.
  bool Solve(hb::Vec3 target, float aspect, const std::vector<hb::Vec3>& points, Limits limits, hb::Vec3& cameraAt,
             size_t settled = 0) const;
  // The camera position for this frame: surroundings and line first, then
  // the labels that fit.
  hb::Vec3 Frame(hb::Vec3 target, float aspect) const;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Faded {
    hb::Ref<hb::WorldText> text;
    float baseAlpha = 1;
    float shown = 1;
  };
  // The camera's axes and the screen's bounds for one frame's solves.
  struct View {
    hb::Vec3 right, up, fwd, rest;
    float tanV = 0, tanH = 0, xr = 0, yHi = 0, nearest = 0;
  };
  // A framed point in the camera's axes, worked out once per frame.
  struct Axes {
    float x, y, z;
  };
  static Axes AxesOf(const View& v, hb::Vec3 p);
  // What decides whether a set of points fits, kept as points are added: a
  // frame's solves each add a few points to those already framed, and only
  // the points on these edges can decide a bound. For each bound, the points
  // no other point beats at every depth (one further across or up and no
  // further ahead gives a bound at least as tight, to the bit, at any depth:
  // every step of a bound rounds one way with its inputs).
  struct Settled {
    size_t count = 0;                         // of the solve's points, from the front
    std::vector<Axes> left, right, down, up;  // most left / right / low / high for their depth
    float nearestZ = std::numeric_limits<float>::infinity();
    double scale = 1;
    bool sane = true;  // every coordinate finite and far from overflowing
    void Add(const Axes& p);
    void Clear();
  };
  mutable Settled settled_;
  // False (and where the camera stands then) without a rig or a screen.
  bool MakeView(hb::Vec3 target, float aspect, View& v, hb::Vec3& cameraAt) const;
  // `settled`, when given, is what the first settled->count points decide.
  bool SolveFramed(const View& v, hb::Vec3 target, float aspect, const std::vector<Axes>& points, Limits limits,
                   hb::Vec3& cameraAt, const Settled* settled = nullptr) const;
  // SolveFramed for the index-th solve of a frame, answered from the last
  // frame's while what it reads is the same to the bit.
  // The first `framedBefore` points are the ones earlier solves kept: they
  // join `settled` when a solve has to be worked out.
  bool Remembered(size_t index, const View& v, hb::Vec3 target, float aspect, const std::vector<Axes>& points,
                  Limits limits, hb::Vec3& cameraAt, Settled* settled, size_t framedBefore) const;
  struct Memo {
    struct Key {
      View v;
      hb::Vec3 target;
      float aspect, backOff, lowestY, bottomShare, portraitTargetY;
    } key;
    std::vector<Axes> points;
    hb::Vec3 at;
    bool fits = false, valid = false;
  };
  mutable std::vector<Memo> memo_;
  void FadeLabelsInBand(float dt);
  // A label's width over its height, measured again only when its text changes.
  float LabelAspect(hb::WorldText* t) const;
  static float MeasuredAspect(const hb::WorldText* t);
  struct LabelWidth {
    hb::Ref<hb::WorldText> text;
    std::string shown;
    float aspect = 0;
  };
  mutable std::vector<LabelWidth> widths_;
  // From `cheapFrom` on, goals framed only where they cost little (every one
  // in a wide window; upright, the ad pads after the rest).
  std::vector<hb::Vec3> Goals(hb::Vec3 target, bool wide, size_t& cheapFrom) const;
  float BottomShare() const;     // of the screen height kept clear at the bottom
  float BannerShare() const;     // ... by the banner strip
  bool BarBesideBanner() const;  // the bar's buttons stand beside the banner, in its strip
  float BarShare() const;        // ... by the bottom bar's buttons
  // The two shares as the last Frame found them, for the edge markers.
  mutable float bottomShare_ = 0, barShare_ = 0;
  // Whether a point seen from a camera at `cameraAt` lands on one of the
  // bottom bar's buttons.
  bool UnderBar(const View& v, hb::Vec3 cameraAt, const std::vector<hb::Vec3>& points) const;
  hb::Ref<hb::SceneObject> bottomOverlay_, bottomBar_, parkedCar_;
  std::vector<hb::Ref<hb::SceneObject>> overlays_;
  float overlayLookup_ = 0;
  hb::Vec3 authoredOffset_;
  hb::Vec3 offset_;
  bool started_ = false;
  bool placed_ = false;  // the first frame is framed at once, not eased into
  std::vector<Faded> faded_;
  // The overlays' pictures on screen, y down, found once per drawn frame;
  // they are also the edge markers' keep-outs.
  void FindCovers();
  std::vector<bool> overlayFlights_;  // beside overlays_: a canvas of flights
  std::vector<hb::UiRect> covers_;
  std::vector<std::pair<hb::SceneObject*, bool>> open_;  // kept for their room only
};
