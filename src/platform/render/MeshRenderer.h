#pragma once
// What the renderer draws, as plain data on scene objects. These components
// exist headless too (the rules never read them); the OpenGL renderer in
// render/gl/ reads them each frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

// A mesh's normals are kept to 10 bits a component and its colours to 8 bits
// a channel (0..1): the precision the renderer's buffers hold them at (24
// bytes a vertex rather than 44), so a mesh read back from them is the same
// to the bit. Meshes:: rounds every mesh it makes to them.
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color;  // multiplied with the renderer's material colour
  // 1..kPaletteSlots: the colour comes from the renderer's palette entry
  // instead (one shared mesh, many looks); 0 keeps `color`.
  float slot = 0;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin, boundsMax;
  // True while a renderer that holds the mesh in its buffers has let the two
  // arrays go (a software rasteriser keeps buffers in main memory, so the
  // mesh would be held twice). Read them through Meshes::Readable.
  bool dataReleased = false;
  void ComputeBounds();
};
// Shared read-only; a renderer still lets a mesh's arrays go and brings them
// back, so meshes are made as (non-const) MeshData, as Meshes:: makes them.
using MeshPtr = std::shared_ptr<const MeshData>;

// Procedural low-poly meshes, unit sized and centred on the origin unless said
// otherwise; flat-shaded (each face has its own vertices). Cached by shape.
namespace Meshes {
MeshPtr Box();                         // 1 × 1 × 1
MeshPtr BevelBox(float bevel = 0.1f);  // 1 × 1 × 1 with chamfered edges
MeshPtr Cylinder(int segments = 12);   // radius 0.5, height 1
MeshPtr Cone(int segments = 12);       // radius 0.5, height 1, apex up
MeshPtr Sphere(int segments = 10);     // radius 0.5 (low-poly uv sphere)
MeshPtr Capsule(int segments = 10);    // radius 0.5, height 2
MeshPtr Plane();                       // 1 × 1 in x-z, facing up
// Bakes pieces (mesh, local matrix, colour) into one mesh with vertex colours.
struct Piece {
  MeshPtr mesh;
  Mat4 transform;
  Color color;
  int slot = 0;  // palette slot the piece's vertices read (0: its own colour)
};
MeshPtr Merge(const std::vector<Piece>& pieces);
// Whether the mesh's arrays can be read: true at once unless a renderer let
// them go, in which case they are read back from its buffers; false (logged)
// when no renderer holds them any more.
bool Readable(const MeshData& mesh);
// A normal component (-1..1) as the renderer's buffers hold it: one of 1023
// steps, and that step's value.
int32_t NormalStep(float v);
float NormalFromStep(int32_t step);
// A colour channel (0..1) likewise, in 255 steps.
uint8_t ColorStep(float v);
float ColorFromStep(uint8_t step);
// Rounds the normals and colours of a mesh to those steps.
void RoundToBufferPrecision(MeshData& mesh);
// Set by a renderer that lets mesh arrays go: puts a mesh's arrays back (and
// clears dataReleased), false when it does not hold the mesh.
void SetDataRestorer(std::function<bool(MeshData&)> restore);
}  // namespace Meshes

inline constexpr int kPaletteSlots = 3;

class MeshRenderer : public Component {
 public:
  MeshPtr mesh;
  Color color{1, 1, 1, 1};
  bool castShadows = true;
  bool sway = false;  // plants: a gentle procedural sway when swaying is on
  // Colours of the mesh's palette slots (MeshVertex::slot 1, 2, 3): renderers
  // that share one mesh draw in one batch however their looks differ.
  Color palette[kPaletteSlots] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  // A coarser model of the same thing, drawn instead of `mesh` (and into the
  // shadow map, whose texels are coarser still) while the object looks small:
  // its bounds span fewer than `coarseBelowPixels` pixels of the window's
  // height. A software rasteriser pays per triangle, however few pixels the
  // triangle covers.
  MeshPtr coarseMesh;
  float coarseBelowPixels = 0;
  explicit MeshRenderer(MeshPtr m = nullptr, Color c = {1, 1, 1, 1}) : mesh(std::move(m)), color(c) {}
};

// A soft shadow on the ground under a moving thing (a character and what it
// carries): from the object's feet it stretches away from the sun as far as
// something `height` tall would cast. Meshes below it cast no shadow of their
// own: it stands in for them.
class ShadowBlob : public Component {
 public:
  float radius = 0.45f;  // world units at scale 1 (all three follow the object's x scale)
  float height = 1.6f;
  float strength = 0.4f;  // how much light it takes at its middle
};

// A camera. The main camera is the enabled one with the highest priority;
// a rig with higher priority (the focus view) takes over with a short blend.
class Camera : public Component {
 public:
  float fieldOfView = 50.0f;  // vertical, degrees
  // Below this aspect (width / height) the vertical field of view widens so
  // the view stays as wide as at this aspect: a portrait phone still sees the
  // ground around the player. 0 keeps the vertical field fixed at any aspect.
  float narrowestAspect = 0;
  // The vertical field of view, in degrees, used at an aspect.
  float FieldOfViewFor(float aspect) const;
  float nearClip = 0.3f, farClip = 300.0f;
  int priority = 0;
  static Camera* main();
  // Projection of a world point to screen pixels (y down) for a screen size.
  Vec3 WorldToScreen(Vec3 world, Vec2 screenSize) const;
  // The same for many points while the camera stands still: its
  // view-projection for the screen once, then each point through it.
  Mat4 ViewProjection(Vec2 screenSize) const;
  static Vec3 ToScreen(const Mat4& viewProjection, Vec3 world, Vec2 screenSize);
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
};

// A sprite that always faces the camera (wish bubbles, icons above heads).
class Billboard : public Component {
 public:
  std::string sprite;  // name in the sprite atlas
  float size = 0.8f;
  Color color{1, 1, 1, 1};
};

// Objects registered here get an icon and an arrow at the screen edge while
// they are outside the view.
class OffscreenMarker : public Component {
 public:
  std::string sprite;
  std::string arrowSprite;  // empty: the overlay's own arrow
  Color color{1, 1, 1, 1};
};

// Where the overlay draws a marker for a place seen at `screenPoint` (a
// camera's WorldToScreen: pixels, y down, z > 0 in front) on a screen of
// `screen` pixels: its icon's centre on the inset edge (inset further by
// `keepTop` and `keepBottom` pixels at the top and bottom), the direction from
// there toward the place, and the icon's size. False while the place is in
// view, and while it lies within an icon's size outside the edge: then part
// of what stands there shows, and a marker at that edge would cover it.
struct EdgeMarker {
  Vec2 at, dir;
  float icon = 0;
};
bool PlaceEdgeMarker(Vec3 screenPoint, Vec2 screen, EdgeMarker& out, float keepTop = 0, float keepBottom = 0);
// A box on screen in window pixels, y down.
struct ScreenBox {
  Vec2 min, max;
};
// Markers placed for the same screen are moved along the edge off the boxes
// in `keepOut` (HUD pieces standing at the edge, the Upgrades button on the
// left say), to the nearer free stretch, and apart where their icons would
// overlap (two piles off the same side), keeping their order round it; each
// keeps pointing the way it did. A marker whose whole edge is kept out stays.
void SpreadEdgeMarkers(std::vector<EdgeMarker>& markers, Vec2 screen, float keepTop = 0, float keepBottom = 0,
                       const std::vector<ScreenBox>& keepOut = {});

// Scene-wide look: sun, ambient, fog, sky.
struct RenderSettings {
  Vec3 sunDirection = Vec3{-0.4f, -1.0f, -0.3f}.Normalized();
  Color sunColor{1.0f, 0.96f, 0.88f};
  Color skyTop = Color::Hex(0x6EC6FF), skyHorizon = Color::Hex(0xDFF3FF);
  Color ambientSky = Color::Hex(0xBFD9FF), ambientGround = Color::Hex(0x8C7A5B);
  Color fogColor = Color::Hex(0xDFF3FF);
  float fogStart = 60, fogEnd = 160;
  bool plantSway = true;
  // Window pixels along the top and bottom edges where the HUD stands (its
  // row or column of buttons, the bottom strip): edge markers keep inside
  // them rather than hiding under it. Written by the game's view each frame.
  float markerKeepTop = 0, markerKeepBottom = 0;
  // The HUD's pieces elsewhere along the edges (window pixels, y down):
  // markers slide along the edge off them.
  std::vector<ScreenBox> markerKeepOut;
  static RenderSettings& Get();
};

}  // namespace hb
