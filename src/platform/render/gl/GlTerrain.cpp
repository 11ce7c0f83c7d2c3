#include "platform/render/gl/GlTerrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Terrain.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/gl/GlRenderer.h"

namespace hb {
namespace {

// ---- shaders ------------------------------------------------------------------

// The ground's vertices are not stored: a chunk's vertex number (the index
// the lod lists give) names a grid sample or a skirt sample, and its height
// and normal come from the height map, a float texture of the samples. The
// same expressions as on the CPU, so the same positions.
const char* kGroundPull = R"(
uniform highp sampler2D uHeights;  // heights 0..1, one texel a sample
uniform ivec2 uChunk;              // the chunk's first sample
uniform vec3 uCell;                // x step, height scale, z step
uniform float uSkirt;
const int kCells = 32;
const int kRow = kCells + 1;
// n / d for small non-negative n, without an integer division.
int Div(int n, int d) { return int(floor((float(n) + 0.5) / float(d))); }
float H(int x, int z, int res) {
  return texelFetch(uHeights, ivec2(clamp(x, 0, res - 1), clamp(z, 0, res - 1)), 0).r * uCell.y;
}
vec3 GroundVertex(out vec3 normal) {
  int id = gl_VertexID;
  int res = textureSize(uHeights, 0).x;
  int lx, lz;
  float drop = 0.0;
  if (id < kRow * kRow) {
    lz = Div(id, kRow);
    lx = id - lz * kRow;
  } else {
    // Skirts, one row per edge: z = 0, x = N, z = N, x = 0.
    int s = id - kRow * kRow;
    int e = Div(s, kRow), k = s - e * kRow;
    lx = e == 0 || e == 2 ? k : (e == 1 ? kCells : 0);
    lz = e == 1 || e == 3 ? k : (e == 2 ? kCells : 0);
    drop = uSkirt;
  }
  int gx = min(uChunk.x + lx, res - 1), gz = min(uChunk.y + lz, res - 1);
  float y = H(gx, gz, res);
  // Central differences on the grid itself.
  normal = normalize(vec3((H(gx - 1, gz, res) - H(gx + 1, gz, res)) / (2.0 * uCell.x), 1.0,
                          (H(gx, gz - 1, res) - H(gx, gz + 1, res)) / (2.0 * uCell.z)));
  return vec3(float(gx) * uCell.x, y - drop, float(gz) * uCell.z);
}
)";

// Light, shadow-map position and fog come per vertex (GlSunAndFog); a
// ground pixel takes its colour from the colour map (its layers blended once,
// when the terrain is loaded) and one shadow tap. With BASE_BLEND, for the
// chunks where the base map takes over, it fades into the base map by
// distance.
const char* kGroundVS = R"(
uniform mat4 uViewProj;
uniform vec3 uOrigin;
uniform vec2 uSize;
out vec2 vUv;
#ifdef BASE_BLEND
uniform vec3 uCamPos;
uniform float uBaseDist;
out float vFar;     // how far the base map has taken over
#endif
out vec3 vNormal;   // for the plain reference draw
void main() {
  vec3 n;
  vec3 aPos = GroundVertex(n);
  vec3 w = aPos + uOrigin;
  vUv = aPos.xz / uSize;
#ifdef BASE_BLEND
  vFar = smoothstep(uBaseDist * 0.85, uBaseDist, distance(w, uCamPos));
#endif
  vNormal = n;
  SunAndFog(w, n, vec3(1.0));
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kGroundFS = R"(
in vec2 vUv;
uniform sampler2D uColour;
#ifdef BASE_BLEND
in float vFar;
uniform sampler2D uBase;
#endif
out vec4 oColor;
void main() {
  vec3 col = texture(uColour, vUv).rgb;
#ifdef BASE_BLEND
  col = mix(col, texture(uBase, vUv).rgb, vFar);
#endif
  oColor = vec4(Lit(col), 1.0);
}
)";

// The plain reference: the same colour map and one light, per pixel.
const char* kGroundPlainFS = R"(
in vec2 vUv;
in vec3 vNormal;
uniform sampler2D uColour;
uniform vec3 uSunDir;
out vec4 oColor;
void main() {
  vec3 col = texture(uColour, vUv).rgb;
  float ndl = max(dot(normalize(vNormal), -uSunDir), 0.0);
  oColor = vec4(col * (0.4 + 0.6 * ndl), 1.0);
}
)";

// Grass is drawn from a float texture of clumps (two texels each: root x,
// y, z and height; turn, sway phase, dryness), three blades of one triangle
// a clump, nine vertices numbered in order: the blades are worked out here
// rather than stored.
const char* kGrassVS = R"(
uniform highp sampler2D uClumps;
uniform int uFirstClump;
uniform vec3 uGrass;
uniform vec3 uGrassDry;
uniform mat4 uViewProj;
uniform vec3 uOrigin;
uniform vec3 uCamPos;
uniform float uTime;
uniform vec4 uWave;   // speed, amount, strength, draw distance
uniform vec3 uTint;
out vec3 vColor;  // for the plain reference draw
int Div(int n, int d) { return int(floor((float(n) + 0.5) / float(d))); }
void main() {
  int id = gl_VertexID;
  int clump = Div(id, 9);
  int corner = id - clump * 9;
  int blade = Div(corner, 3);
  corner -= blade * 3;
  int t = (uFirstClump + clump) * 2;
  int w = textureSize(uClumps, 0).x;
  int row = Div(t, w);
  vec4 a = texelFetch(uClumps, ivec2(t - row * w, row), 0);
  vec4 b = texelFetch(uClumps, ivec2(t - row * w + 1, row), 0);
  // Each blade a narrow triangle leaning outward, the three in a fan.
  float ang = b.x + float(blade) * 2.094;
  float ca = cos(ang), sa = sin(ang);
  vec3 aPos = corner == 0 ? vec3(a.x - sa * 0.12, a.y, a.z + ca * 0.12)
            : corner == 1 ? vec3(a.x + sa * 0.12, a.y, a.z - ca * 0.12)
                          : vec3(a.x + ca * 0.18, a.y + a.w, a.z + sa * 0.18);
  float tip = corner == 2 ? 1.0 : 0.0;
  vec3 aColor = uGrass + (uGrassDry - uGrass) * b.z;
  vec3 aExtra = vec3(b.y, a.w, a.y);   // phase, blade height, root height
  vec3 p = aPos + uOrigin;
  // The wind: a steady lean (strength) and a sway (amount) at the speed,
  // travelling across the field as a gust.
  float wave = sin(uTime * uWave.x * 6.2831 + aExtra.x + dot(p.xz, vec2(0.21, 0.13)));
  float bend = (uWave.z * 0.6 + wave * uWave.y) * tip * aExtra.y;
  p.xz += vec2(0.83, 0.55) * bend;
  p.y -= abs(bend) * 0.35 * tip;
  // Toward the end of the draw distance the blades shrink into the ground.
  float d = distance(p.xz, uCamPos.xz);
  float keep = clamp((uWave.w - d) / max(uWave.w * 0.15, 1.0), 0.0, 1.0);
  float root = aExtra.z + uOrigin.y;
  p.y = root + (p.y - root) * keep;
  vec3 c = aColor.rgb * mix(0.7, 1.12, tip);
  // The tint shows where the wave runs through the grass.
  c = mix(c, c * uTint * 2.0, uWave.y * (wave * 0.5 + 0.5) * tip);
  vColor = c;
  // Blades take the light of flat ground.
  SunAndFog(p, vec3(0.0, 1.0, 0.0), c);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kGrassFS = R"(
out vec4 oColor;
void main() { oColor = vec4(Lit(vec3(1.0)), 1.0); }
)";

const char* kGrassPlainFS = R"(
in vec3 vColor;
uniform vec3 uSunDir;
out vec4 oColor;
void main() { oColor = vec4(vColor * (0.4 + 0.6 * max(-uSunDir.y, 0.0)), 1.0); }
)";

const char* kShadowVS = R"(
uniform mat4 uLightViewProj;
uniform vec3 uOrigin;
void main() {
  vec3 n;
  gl_Position = uLightViewProj * vec4(GroundVertex(n) + uOrigin, 1.0);
}
)";

const char* kShadowFS = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

bool Visible(const GlPlane p[6], Vec3 lo, Vec3 hi) { return GlBoxVisible(p, (lo + hi) * 0.5f, (hi - lo) * 0.5f); }
float FarthestInBox(Vec3 p, Vec3 lo, Vec3 hi) {
  const float dx = std::max(std::fabs(lo.x - p.x), std::fabs(hi.x - p.x));
  const float dy = std::max(std::fabs(lo.y - p.y), std::fabs(hi.y - p.y));
  const float dz = std::max(std::fabs(lo.z - p.z), std::fabs(hi.z - p.z));
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float DistanceToBox(Vec3 p, Vec3 lo, Vec3 hi) {
  const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
  const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
  const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The fog's amount at the box's corner that lies deepest in it (below 0:
// none of the box is fogged).
float FogReaches(const float plane[4], Vec3 lo, Vec3 hi) {
  return (plane[0] > 0 ? hi.x : lo.x) * plane[0] + (plane[1] > 0 ? hi.y : lo.y) * plane[1] +
         (plane[2] > 0 ? hi.z : lo.z) * plane[2] + plane[3];
}

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  x ^= x >> 16;
  return x;
}
float Hash01(uint32_t x) { return float(Hash(x) >> 8) / float(1u << 24); }

constexpr int kChunkCells = kGroundChunkCells;
constexpr int kLods = 5;  // grid steps 1, 2, 4, 8, 16
constexpr float kSkirt = 3.0f;

constexpr int kGrassCullCells = 32;
constexpr int kClumpTexWidth = 1024;  // texels a row of the clump texture: 512 clumps
constexpr int kNoiseTexels = 64;
// The ground's fragment stage gives Lit() its colour (see GlSunAndFog).
const std::string kPixelAlbedo = "#define PIXEL_ALBEDO\n";
constexpr int kMaxColourTexels = 1024;

}  // namespace

std::vector<GroundCut> CutFlatGround(int side, const std::vector<bool>& flat, const std::vector<uint8_t>& holeCells,
                                     int cells) {
  const int N = kGroundChunkCells;
  std::vector<GroundCut> out;
  auto inHole = [&](int gx, int gz) {
    return gx < cells && gz < cells && holeCells[size_t(gz) * size_t(cells) + size_t(gx)] != 0;
  };
  struct Rect {
    int x0, z0, x1, z1;  // samples of the chunk, 0..N
  };
  const size_t chunks = flat.size();
  std::vector<std::vector<Rect>> rects(chunks);
  std::vector<bool> custom(chunks, false);
  for (size_t i = 0; i < chunks; ++i) {
    if (!flat[i]) continue;
    const int x0c = int(i) % side * N, z0c = int(i) / side * N;
    std::vector<uint8_t> hole(size_t(N * N));
    bool any = false;
    for (int z = 0; z < N; ++z)
      for (int x = 0; x < N; ++x) any |= (hole[size_t(z * N + x)] = inHole(x0c + x, z0c + z) ? 1 : 0) != 0;
    if (!any) continue;
    custom[i] = true;
    // Rows of the same holes make a band; each run of ground in a band, a
    // rectangle.
    for (int z0 = 0; z0 < N;) {
      int z1 = z0 + 1;
      while (z1 < N && std::equal(&hole[size_t(z1 * N)], &hole[size_t(z1 * N + N)], &hole[size_t(z0 * N)])) ++z1;
      for (int x0 = 0; x0 < N;) {
        if (hole[size_t(z0 * N + x0)]) {
          ++x0;
          continue;
        }
        int x1 = x0 + 1;
        while (x1 < N && !hole[size_t(z0 * N + x1)]) ++x1;
        rects[i].push_back({x0, z0, x1, z1});
        x0 = x1;
      }
      z0 = z1;
    }
  }
  // Corners of a chunk's rectangles along its edge e (z = 0, x = N, z = N, x = 0).
  auto edgeCorners = [&](size_t i, int e, std::vector<int>& out) {
    for (const Rect& r : rects[i])
      for (auto [x, z] : {std::pair{r.x0, r.z0}, std::pair{r.x1, r.z0}, std::pair{r.x0, r.z1}, std::pair{r.x1, r.z1}}) {
        if (e == 0 && z == 0) out.push_back(x);
        if (e == 1 && x == N) out.push_back(z);
        if (e == 2 && z == N) out.push_back(x);
        if (e == 3 && x == 0) out.push_back(z);
      }
  };
  auto neighbour = [&](size_t i, int e) -> int {
    const int cx = int(i) % side, cz = int(i) / side;
    const int nx = cx + (e == 1) - (e == 3), nz = cz + (e == 2) - (e == 0);
    return nx < 0 || nz < 0 || nx >= side || nz >= side ? -1 : nz * side + nx;
  };
  auto plainPoint = [&](int k) { return k == 0 || k == N / 2 || k == N; };
  // A flat neighbour whose shared edge gains corners takes lists of its own
  // too, without holes: one rectangle carrying them.
  for (size_t i = 0; i < chunks; ++i) {
    if (!custom[i] || rects[i].empty()) continue;
    for (int e = 0; e < 4; ++e) {
      const int n = neighbour(i, e);
      if (n < 0 || custom[size_t(n)] || !flat[size_t(n)]) continue;
      std::vector<int> pts;
      edgeCorners(i, e, pts);
      if (std::all_of(pts.begin(), pts.end(), plainPoint)) continue;
      custom[size_t(n)] = true;
      rects[size_t(n)].push_back({0, 0, N, N});
    }
  }
  const int row = N + 1;
  for (size_t i = 0; i < chunks; ++i) {
    if (!custom[i]) continue;
    // The points each edge must carry: the coarsest step's, this chunk's
    // corners and its neighbour's (the same set seen from either side).
    std::vector<int> need[4];
    for (int e = 0; e < 4; ++e) {
      need[e] = {0, N / 2, N};
      edgeCorners(i, e, need[e]);
      const int n = neighbour(i, e);
      if (n >= 0 && custom[size_t(n)]) edgeCorners(size_t(n), (e + 2) % 4, need[e]);
      std::sort(need[e].begin(), need[e].end());
      need[e].erase(std::unique(need[e].begin(), need[e].end()), need[e].end());
    }
    GroundCut cut;
    cut.chunk = int(i);
    for (const Rect& r : rects[i]) {
      // The rectangle's outline, counter-clockwise in x, z, with every point
      // lying on its edges.
      std::vector<int> bottom{r.x0, r.x1}, right{r.z0, r.z1}, topRow{r.x0, r.x1}, left{r.z0, r.z1};
      for (const Rect& o : rects[i]) {
        for (int x : {o.x0, o.x1}) {
          if ((o.z0 == r.z0 || o.z1 == r.z0) && x > r.x0 && x < r.x1) bottom.push_back(x);
          if ((o.z0 == r.z1 || o.z1 == r.z1) && x > r.x0 && x < r.x1) topRow.push_back(x);
        }
      }
      auto addEdge = [&](std::vector<int>& to, int e, int lo, int hi) {
        for (int k : need[e])
          if (k > lo && k < hi) to.push_back(k);
      };
      if (r.z0 == 0) addEdge(bottom, 0, r.x0, r.x1);
      if (r.x1 == N) addEdge(right, 1, r.z0, r.z1);
      if (r.z1 == N) addEdge(topRow, 2, r.x0, r.x1);
      if (r.x0 == 0) addEdge(left, 3, r.z0, r.z1);
      for (auto* v : {&bottom, &right, &topRow, &left}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
      }
      std::vector<std::pair<int, int>> loop;  // x, z
      for (size_t k = 0; k + 1 < bottom.size(); ++k) loop.push_back({bottom[k], r.z0});
      for (size_t k = 0; k + 1 < right.size(); ++k) loop.push_back({r.x1, right[k]});
      for (size_t k = topRow.size() - 1; k > 0; --k) loop.push_back({topRow[k], r.z1});
      for (size_t k = left.size() - 1; k > 0; --k) loop.push_back({r.x0, left[k]});
      // A convex outline: any corner that is not on a straight line is an ear.
      // Each triangle is wound as the grid's are (clockwise in x, z).
      while (loop.size() >= 3) {
        bool clipped = false;
        for (size_t k = 0; k < loop.size() && !clipped; ++k) {
          const auto p = loop[(k + loop.size() - 1) % loop.size()], q = loop[k], n = loop[(k + 1) % loop.size()];
          const long cross =
              long(q.first - p.first) * long(n.second - p.second) - long(q.second - p.second) * long(n.first - p.first);
          if (cross == 0) continue;
          // Nor an ear whose new edge would run through another point of
          // the outline (the rest of it lying on one line).
          bool through = false;
          for (const auto& v : loop)
            through |= v != p && v != n && v != q &&
                       long(n.first - p.first) * long(v.second - p.second) ==
                           long(n.second - p.second) * long(v.first - p.first) &&
                       std::min(p.first, n.first) <= v.first && v.first <= std::max(p.first, n.first) &&
                       std::min(p.second, n.second) <= v.second && v.second <= std::max(p.second, n.second);
          if (through) continue;
          cut.triangles.insert(cut.triangles.end(),
                               {uint32_t(p.second * row + p.first), uint32_t(n.second * row + n.first),
                                uint32_t(q.second * row + q.first)});
          loop.erase(loop.begin() + std::ptrdiff_t(k));
          clipped = true;
        }
        if (!clipped) break;  // what is left lies on one line
      }
      // Where the rectangle reaches the chunk's edges: stretches a skirt may
      // hang from, point to point.
      auto stretches = [&](int e, const std::vector<int>& pts) {
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
          cut.skirts[e].push_back({pts[k], pts[k + 1]});
          if (!plainPoint(pts[k]) || !plainPoint(pts[k + 1])) cut.plain[e] = false;
        }
      };
      if (r.z0 == 0) stretches(0, bottom);
      if (r.x1 == N) stretches(1, right);
      if (r.z1 == N) stretches(2, topRow);
      if (r.x0 == 0) stretches(3, left);
    }
    out.push_back(std::move(cut));
  }
  return out;
}

struct GlTerrain::Impl {
  bool gles = false;
  GlProgram ground, grass, shadow;
  bool shadowFailed = false;
  // The ground fading into the base map, built when a chunk first lies in
  // that band.
  GlProgram groundBlend;
  bool blendFailed = false;
  // The ground nearer than the fog begins, built when first needed.
  GlProgram groundNear;
  bool nearFailed = false;
  // The plain reference's programs, built when first asked for.
  GlProgram plainGround, plainGrass;
  bool plainFailed = false;
  std::string groundVs, grassVs;
  // A chunk's index list by grid step and by which of its four edges hang a
  // skirt (bit e: edge e, see Indices), each made when first drawn.
  static constexpr int kAllSkirts = 15;
  GLuint lodIbo[kLods][16] = {};
  GLsizei lodCount[kLods][16] = {};

  GLuint pullVao = 0;  // no attributes: the terrain's vertices come from its textures

  struct Chunk {
    int x0 = 0, z0 = 0;  // first sample
    Vec3 lo, hi;         // local bounds (skirts included)
    bool flat = false;   // every sample at one height: the coarsest grid loses nothing
    int cut = -1;        // into Cache::cuts: flat ground with holes, drawn from lists of its own
  };
  // Flat ground with holes in it (TerrainData::CutHole), and a flat chunk
  // beside it whose shared edge the holes cut, is drawn from index lists of
  // its own: what is left is cut into rectangles, and each rectangle's edges
  // carry every corner lying on them (its chunk's rectangles' and, along a
  // chunk's edge, the grid step's and the neighbour's), so no triangle meets
  // another at a T and no crack can open between them.
  struct Cut {
    std::vector<uint32_t> ground;
    std::vector<std::pair<int, int>> skirts[4];  // along each edge: the stretches of ground, point to point
    bool plain[4] = {true, true, true, true};    // the edge's points are the coarsest step's
    GLuint ibo[16] = {};
    GLsizei count[16] = {};
  };
  struct Patch {
    GLint firstClump = 0;
    GLsizei clumps = 0;
    Vec3 lo, hi;
  };
  // GPU copy of one terrain's data.
  struct Cache {
    const Terrain* owner = nullptr;
    std::weak_ptr<TerrainData> data;
    uint64_t version = 0;
    float density = -1;
    std::vector<Chunk> chunks;  // row by row, chunksPerSide a row
    int chunksPerSide = 0;
    std::vector<Cut> cuts;
    std::vector<Patch> patches;
    GLuint colourTex = 0, baseTex = 0, heightTex = 0, clumpTex = 0;
    uint64_t colourKey = 0;  // the layers and the place the colour map was made for
    Vec3 size;
    bool alive = false;
  };
  std::vector<Cache> caches;
  std::vector<int> chunkLods;  // per frame: each chunk's grid step

  // Binds the index list of a grid step and a set of skirts; its length.
  GLsizei Indices(int lod, int skirts);
  // The same for ground with holes.
  GLsizei CutIndices(Cut& cut, int skirts);
  void BuildCuts(Cache& c, const TerrainData& d);
  void Release(Cache& c);
  void Rebuild(Cache& c, const Terrain& t, TerrainData& d);
  void BuildGround(Cache& c, const TerrainData& d);
  void BuildGrass(Cache& c, const Terrain& t, const TerrainData& d);
  void BuildColourMap(Cache& c, const TerrainData& d, Vec3 origin);
  void BuildBaseMap(Cache& c, const TerrainData& d);
  void LetLayersGo(const Terrain& t, TerrainData& d);
  void ReleaseGrass(Cache& c);
  void BindGround(GlProgram& p, const Cache& c, const TerrainData& d);
  Cache* CacheFor(const Terrain& t);
};

GlTerrain::GlTerrain() : impl_(std::make_unique<Impl>()) {}
GlTerrain::~GlTerrain() = default;

bool GlTerrain::Init(bool gles) {
  Impl& s = *impl_;
  s.gles = gles;
  s.groundVs = std::string(kGroundPull) + kGlSunAndFogVS + kGroundVS;
  s.grassVs = std::string(kGlSunAndFogVS) + kGrassVS;
  // The hills' shadow program is built when a hill first stands in the
  // light's view: a software rasteriser keeps each program's code for good.
  if (!s.ground.Build(kPixelAlbedo + s.groundVs, kPixelAlbedo + kGlSunAndFogFS + kGroundFS, gles, "Terrain shader") ||
      !s.grass.Build(s.grassVs, std::string(kGlSunAndFogFS) + kGrassFS, gles, "Terrain shader"))
    return false;
  gl::GenVertexArrays(1, &s.pullVao);
  return true;
}

void GlTerrain::Shutdown() {
  Impl& s = *impl_;
  for (auto& c : s.caches) s.Release(c);
  s.caches.clear();
  for (auto& lod : s.lodIbo)
    for (GLuint& b : lod)
      if (b) gl::DeleteBuffers(1, &b), b = 0;
  if (s.pullVao) gl::DeleteVertexArrays(1, &s.pullVao), s.pullVao = 0;
  for (GlProgram* p : {&s.ground, &s.groundBlend, &s.groundNear, &s.grass, &s.shadow, &s.plainGround, &s.plainGrass})
    p->Release();
}

// Chunk vertices: the (N+1)² grid, then four skirt rows (one per edge, N+1
// each) hanging below it. A skirt hides the cracks where a chunk meets one of
// another grid step; between chunks of the same step the edges are the same
// samples and meet exactly, so no skirt is needed there.
GLsizei GlTerrain::Impl::Indices(int l, int skirts) {
  GLuint& ibo = lodIbo[l][skirts];
  if (!ibo) {
    const int N = kChunkCells, row = N + 1;
    auto top = [&](int x, int z) { return uint32_t(z * row + x); };
    auto skirt = [&](int edge, int k) { return uint32_t(row * row + edge * row + k); };
    const int step = 1 << l;
    std::vector<uint32_t> idx;
    for (int z = 0; z < N; z += step)
      for (int x = 0; x < N; x += step) {
        const uint32_t a = top(x, z), b = top(x + step, z), c = top(x, z + step), d = top(x + step, z + step);
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    for (int k = 0; k < N; k += step) {
      // Edges: z = 0, x = N, z = N, x = 0.
      const uint32_t e0[4] = {top(k, 0), top(N, k), top(k, N), top(0, k)};
      const uint32_t e1[4] = {top(k + step, 0), top(N, k + step), top(k + step, N), top(0, k + step)};
      for (int e = 0; e < 4; ++e) {
        if (!(skirts & (1 << e))) continue;
        const uint32_t s0 = skirt(e, k), s1 = skirt(e, k + step);
        idx.insert(idx.end(), {e0[e], s0, e1[e], e1[e], s0, s1});
      }
    }
    gl::GenBuffers(1, &ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    lodCount[l][skirts] = GLsizei(idx.size());
  }
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  return lodCount[l][skirts];
}

GLsizei GlTerrain::Impl::CutIndices(Cut& cut, int skirts) {
  GLuint& ibo = cut.ibo[skirts];
  if (!ibo) {
    const int N = kChunkCells, row = N + 1;
    auto top = [&](int e, int k) {
      // Edges: z = 0, x = N, z = N, x = 0 (as Indices numbers them).
      const int x = e == 0 || e == 2 ? k : (e == 1 ? N : 0), z = e == 1 || e == 3 ? k : (e == 2 ? N : 0);
      return uint32_t(z * row + x);
    };
    auto skirt = [&](int e, int k) { return uint32_t(row * row + e * row + k); };
    std::vector<uint32_t> idx = cut.ground;
    for (int e = 0; e < 4; ++e) {
      if (!(skirts & (1 << e))) continue;
      for (auto [k0, k1] : cut.skirts[e])
        idx.insert(idx.end(), {top(e, k0), skirt(e, k0), top(e, k1), top(e, k1), skirt(e, k0), skirt(e, k1)});
    }
    gl::GenBuffers(1, &ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    cut.count[skirts] = GLsizei(idx.size());
  }
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  return cut.count[skirts];
}

void GlTerrain::Impl::ReleaseGrass(Cache& c) {
  c.patches.clear();
  if (c.clumpTex) gl::DeleteTextures(1, &c.clumpTex), c.clumpTex = 0;
}

void GlTerrain::Impl::Release(Cache& c) {
  c.chunks.clear();
  for (Cut& cut : c.cuts)
    for (GLuint& b : cut.ibo)
      if (b) gl::DeleteBuffers(1, &b), b = 0;
  c.cuts.clear();
  ReleaseGrass(c);
  for (GLuint* tex : {&c.colourTex, &c.baseTex, &c.heightTex})
    if (*tex) gl::DeleteTextures(1, tex), *tex = 0;
  c.colourKey = 0;
}

// A float texture of `values` (`channels` of 1 or 4 per texel; none yet when
// null), sampled only with texelFetch.
GLuint FloatTexture(int width, int height, int channels, const float* values) {
  GLuint tex = 0;
  gl::GenTextures(1, &tex);
  gl::BindTexture(GL_TEXTURE_2D, tex);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl::TexImage2D(GL_TEXTURE_2D, 0, channels == 1 ? GL_R32F : GL_RGBA32F, width, height, 0,
                 channels == 1 ? GL_RED : GL_RGBA, GL_FLOAT, values);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

// The height map goes to a texture once; each chunk keeps only its place and
// bounds (the vertex shader works out its vertices from the map).
void GlTerrain::Impl::BuildGround(Cache& c, const TerrainData& d) {
  const int res = d.heightmapResolution();
  if (res < 2) return;
  const int N = kChunkCells;
  const float cell = d.size.x / float(res - 1), cellZ = d.size.z / float(res - 1);
  const int chunksPerSide = (res - 1 + N - 1) / N;
  c.chunksPerSide = chunksPerSide;
  // Uploaded a band of rows at a time: a whole copy beside the texture would
  // be another megabyte at the memory's peak.
  c.heightTex = FloatTexture(res, res, 1, nullptr);
  gl::BindTexture(GL_TEXTURE_2D, c.heightTex);
  constexpr int kBand = 32;
  std::vector<float> band(size_t(res) * size_t(kBand));
  for (int z0 = 0; z0 < res; z0 += kBand) {
    const int rows = std::min(kBand, res - z0);
    for (int z = 0; z < rows; ++z)
      for (int x = 0; x < res; ++x) band[size_t(z) * size_t(res) + size_t(x)] = d.GetHeight(x, z0 + z);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, z0, res, rows, GL_RED, GL_FLOAT, band.data());
  }
  gl::BindTexture(GL_TEXTURE_2D, 0);
  auto h = [&](int gx, int gz) { return d.GetHeight(gx, gz) * d.size.y; };  // clamped to the grid
  for (int cz = 0; cz < chunksPerSide; ++cz)
    for (int cx = 0; cx < chunksPerSide; ++cx) {
      Chunk ch;
      ch.x0 = cx * N;
      ch.z0 = cz * N;
      ch.lo = Vec3{1e9f, 1e9f, 1e9f};
      ch.hi = Vec3{-1e9f, -1e9f, -1e9f};
      float top = -1e9f, bottom = 1e9f;
      for (int z = 0; z <= N; ++z)
        for (int x = 0; x <= N; ++x) {
          const int gx = std::min(ch.x0 + x, res - 1), gz = std::min(ch.z0 + z, res - 1);
          const float px = float(gx) * cell, pz = float(gz) * cellZ, y = h(gx, gz);
          top = std::max(top, y);
          bottom = std::min(bottom, y);
          ch.lo = Vec3{std::min(ch.lo.x, px), std::min(ch.lo.y, y), std::min(ch.lo.z, pz)};
          ch.hi = Vec3{std::max(ch.hi.x, px), std::max(ch.hi.y, y), std::max(ch.hi.z, pz)};
        }
      // The skirts hang below the chunk's edges.
      for (int k = 0; k <= N; ++k)
        for (auto [x, z] : {std::pair{k, 0}, std::pair{N, k}, std::pair{k, N}, std::pair{0, k}})
          ch.lo.y = std::min(ch.lo.y, h(std::min(ch.x0 + x, res - 1), std::min(ch.z0 + z, res - 1)) - kSkirt);
      ch.flat = top - bottom < 1e-3f;
      c.chunks.push_back(ch);
    }
  if (!d.holes().empty()) BuildCuts(c, d);
}

void GlTerrain::Impl::BuildCuts(Cache& c, const TerrainData& d) {
  const int res = d.heightmapResolution();
  const float cellX = d.size.x / float(res - 1), cellZ = d.size.z / float(res - 1);
  // A cell is left out when it lies wholly inside a hole (a little slack for
  // the rounding of the edges' places).
  const int cells = res - 1;
  std::vector<uint8_t> holeCells(size_t(cells) * size_t(cells), 0);
  for (const TerrainData::Hole& h : d.holes()) {
    const int gx0 = std::max(0, int(std::ceil(h.minX / cellX - 1e-3f)));
    const int gz0 = std::max(0, int(std::ceil(h.minZ / cellZ - 1e-3f)));
    const int gx1 = std::min(cells, int(std::floor(h.maxX / cellX + 1e-3f)));
    const int gz1 = std::min(cells, int(std::floor(h.maxZ / cellZ + 1e-3f)));
    for (int gz = gz0; gz < gz1; ++gz)
      for (int gx = gx0; gx < gx1; ++gx) holeCells[size_t(gz) * size_t(cells) + size_t(gx)] = 1;
  }
  std::vector<bool> flat(c.chunks.size());
  for (size_t i = 0; i < c.chunks.size(); ++i) flat[i] = c.chunks[i].flat;
  for (GroundCut& g : CutFlatGround(c.chunksPerSide, flat, holeCells, cells)) {
    c.chunks[size_t(g.chunk)].cut = int(c.cuts.size());
    Cut cut;
    cut.ground = std::move(g.triangles);
    for (int e = 0; e < 4; ++e) {
      cut.skirts[e] = std::move(g.skirts[e]);
      cut.plain[e] = g.plain[e];
    }
    c.cuts.push_back(std::move(cut));
  }
}

void GlTerrain::Impl::BindGround(GlProgram& p, const Cache& c, const TerrainData& d) {
  const int res = d.heightmapResolution();
  gl::ActiveTexture(GL_TEXTURE4);
  gl::BindTexture(GL_TEXTURE_2D, c.heightTex);
  gl::Uniform1i(p.U("uHeights"), 4);
  gl::Uniform3f(p.U("uCell"), d.size.x / float(res - 1), d.size.y, d.size.z / float(res - 1));
  gl::Uniform1f(p.U("uSkirt"), kSkirt);
  gl::BindVertexArray(pullVao);
}

void GlTerrain::Impl::BuildGrass(Cache& c, const Terrain& t, const TerrainData& d) {
  const int res = d.detailResolution();
  if (res < 2) return;
  const int patches = std::max(1, d.detailPatchesPerSide());
  int per = (res + patches - 1) / patches;
  // The data's patches may be large (a few of them over the whole world):
  // they are culled in parts of at most kGrassCullCells a side, so the blades
  // out of view do not all go through the rasteriser. Parts in view that
  // follow one another go in one draw.
  per = per / std::max(1, (per + kGrassCullCells - 1) / kGrassCullCells);
  const int parts = (res + per - 1) / per;
  const float cellX = d.size.x / float(res), cellZ = d.size.z / float(res);
  const float density = std::clamp(t.detailObjectDensity, 0.0f, 1.0f);
  auto grows = [&](int x, int z, uint32_t key) {
    const float want = d.DetailDensityAt(x, z) * density;
    return want > 0 && Hash01(key * 3u + 1u) < want;
  };
  // Eight floats a clump, two texels; patches take consecutive runs. They are
  // counted first, so the texture is made at its size and the clumps go up a
  // band of rows at a time: a whole copy beside it, grown by doubling, was up
  // to twice its size at the memory's peak.
  size_t count = 0;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) count += grows(x, z, uint32_t(z * res + x)) ? 1 : 0;
  if (count == 0) return;
  const size_t perRow = size_t(kClumpTexWidth) * 4;
  const int rows = int((count * 8 + perRow - 1) / perRow);
  c.clumpTex = FloatTexture(kClumpTexWidth, rows, 4, nullptr);
  gl::BindTexture(GL_TEXTURE_2D, c.clumpTex);
  constexpr int kBandRows = 16;
  std::vector<float> band(perRow * kBandRows, 0.0f);
  size_t inBand = 0, written = 0;  // floats in the band; clumps so far
  int bandRow = 0;
  auto flush = [&] {
    const int n = int((inBand + perRow - 1) / perRow);
    if (n > 0) gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, bandRow, kClumpTexWidth, n, GL_RGBA, GL_FLOAT, band.data());
    std::fill(band.begin(), band.end(), 0.0f);
    bandRow += n;
    inBand = 0;
  };
  for (int pz = 0; pz < parts; ++pz)
    for (int px = 0; px < parts; ++px) {
      Patch patch;
      patch.firstClump = GLint(written);
      patch.lo = Vec3{1e9f, 1e9f, 1e9f};
      patch.hi = Vec3{-1e9f, -1e9f, -1e9f};
      for (int z = pz * per; z < std::min(res, (pz + 1) * per); ++z)
        for (int x = px * per; x < std::min(res, (px + 1) * per); ++x) {
          const uint32_t key = uint32_t(z * res + x);
          if (!grows(x, z, key)) continue;
          const float bx = (float(x) + Hash01(key * 3u + 2u)) * cellX;
          const float bz = (float(z) + Hash01(key * 7u + 5u)) * cellZ;
          const float by = d.SampleHeight(bx, bz);
          const float h = d.grassHeight * (0.7f + 0.6f * Hash01(key * 11u + 3u));
          const float dry = Hash01(key * 13u + 9u);
          const float phase = Hash01(key * 17u + 1u) * 6.2831f;
          const float turn = Hash01(key * 19u + 7u) * 6.2831f;
          const float clump[8] = {bx, by, bz, h, turn, phase, dry * dry, 0.0f};
          std::copy(clump, clump + 8, band.begin() + std::ptrdiff_t(inBand));
          inBand += 8;
          ++written;
          if (inBand == band.size()) flush();
          // A blade reaches a little past its root and the wind bends it further.
          patch.lo = Vec3{std::min(patch.lo.x, bx - 1), std::min(patch.lo.y, by), std::min(patch.lo.z, bz - 1)};
          patch.hi = Vec3{std::max(patch.hi.x, bx + 1), std::max(patch.hi.y, by + h), std::max(patch.hi.z, bz + 1)};
        }
      patch.clumps = GLsizei(written) - patch.firstClump;
      if (patch.clumps > 0) c.patches.push_back(patch);
    }
  flush();
  gl::BindTexture(GL_TEXTURE_2D, 0);
}

namespace {
// The splat maps: the first four layers' weights in one image, one texel a sample.
// One texel's weight of layer k, as the splat image holds it (0..255).
uint8_t SplatWeight(const TerrainData& d, int x, int z, int k) {
  const int layers = int(d.layers.size());
  if (d.alphamapResolution() < 2 || layers == 0) return k == 0 ? 255 : 0;
  return k < layers ? uint8_t(std::clamp(d.GetAlphamap(x, z, k), 0.0f, 1.0f) * 255) : 0;
}

std::vector<uint8_t> SplatImage(const TerrainData& d, int& ar) {
  ar = std::max(2, d.alphamapResolution());
  std::vector<uint8_t> splat(size_t(ar) * size_t(ar) * 4, 0);
  for (size_t i = 0; i < size_t(ar) * size_t(ar); ++i)
    for (int k = 0; k < 4; ++k) splat[i * 4 + size_t(k)] = SplatWeight(d, int(i % size_t(ar)), int(i / size_t(ar)), k);
  return splat;
}

// A square RGBA8 texture, filtered linearly.
void UploadRgba(GLuint& tex, int res, const std::vector<uint8_t>& px) {
  gl::GenTextures(1, &tex);
  gl::BindTexture(GL_TEXTURE_2D, tex);
  GlTexImageRgba(res, res, px.data(), GL_CLAMP_TO_EDGE);
  gl::BindTexture(GL_TEXTURE_2D, 0);
}
}  // namespace

// A soft tiling noise (64 texels a side, repeating) that keeps each ground
// layer from being one flat colour: 0..255.
std::vector<uint8_t> NoiseImage() {
  constexpr int n = kNoiseTexels;
  std::vector<uint8_t> px(size_t(n * n));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float v = 0, amp = 0.5f;
      for (int o = 0, cell = 16; o < 3; ++o, cell /= 2, amp *= 0.5f) {
        const int cx = x / cell, cy = y / cell, per = n / cell;
        const float fx = float(x % cell) / float(cell), fy = float(y % cell) / float(cell);
        auto h = [&](int i, int j) { return Hash01(uint32_t(((j % per) * 131 + (i % per)) * 7919 + o * 104729)); };
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        v += amp * Lerp(Lerp(h(cx, cy), h(cx + 1, cy), sx), Lerp(h(cx, cy + 1), h(cx + 1, cy + 1), sx), sy);
      }
      px[size_t(y * n + x)] = uint8_t(std::clamp(v / 0.875f, 0.0f, 1.0f) * 255);
    }
  return px;
}

// What the colour map was made from: a change of a layer or of the
// terrain's place (the noise lies in world space) makes it again.
uint64_t ColourKey(const TerrainData& d, Vec3 origin) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    h = (h ^ b) * 1099511628211ull;
  };
  for (const SplatLayer& l : d.layers)
    for (float v : {l.color.r, l.color.g, l.color.b, l.altColor.r, l.altColor.g, l.altColor.b, l.noiseScale}) mix(v);
  mix(origin.x);
  mix(origin.z);
  return h | 1;  // 0 is "none made"
}

// The ground's colour, its layers blended once instead of on every pixel of
// every frame: at each texel the first four layers' tones weighted by the
// splat maps, each layer's two tones mixed by the world-space noise. The map
// has the splat maps' texels (the noise is finer than a texel only where its
// finest octave adds a level or two of colour).
void GlTerrain::Impl::BuildColourMap(Cache& c, const TerrainData& d, Vec3 origin) {
  if (c.colourTex) gl::DeleteTextures(1, &c.colourTex), c.colourTex = 0;
  const int ar = std::max(2, d.alphamapResolution());
  const std::vector<uint8_t> noise = NoiseImage();
  const int res = std::clamp(ar, 16, kMaxColourTexels);
  const int layers = int(d.layers.size());
  Color a[4], dif[4];
  for (int k = 0; k < 4; ++k) {
    const SplatLayer l = k < layers ? d.layers[size_t(k)] : SplatLayer{Color{0, 0, 0, 1}, Color{0, 0, 0, 1}};
    a[k] = l.color;
    dif[k] = Color{l.altColor.r - l.color.r, l.altColor.g - l.color.g, l.altColor.b - l.color.b, 0};
  }
  // The noise repeats every kNoiseTexels / noiseScale world units.
  const float noiseScale = 1.0f / std::max(0.5f, layers == 0 ? 3.0f : d.layers[0].noiseScale * 8);
  auto noiseAt = [&](float wx, float wz) {
    const float tx = wx * noiseScale * kNoiseTexels - 0.5f, tz = wz * noiseScale * kNoiseTexels - 0.5f;
    const float fx = std::floor(tx), fz = std::floor(tz);
    const int x0 = int(fx), z0 = int(fz);
    auto at = [&](int x, int z) {
      const int wxi = ((x % kNoiseTexels) + kNoiseTexels) % kNoiseTexels;
      const int wzi = ((z % kNoiseTexels) + kNoiseTexels) % kNoiseTexels;
      return float(noise[size_t(wzi * kNoiseTexels + wxi)]) / 255.0f;
    };
    const float sx = tx - fx, sz = tz - fz;
    return Lerp(Lerp(at(x0, z0), at(x0 + 1, z0), sx), Lerp(at(x0, z0 + 1), at(x0 + 1, z0 + 1), sx), sz);
  };
  // Made and uploaded a band of rows at a time: the whole image would be a
  // second copy of the texture at the memory's peak.
  constexpr int kBand = 32;
  gl::GenTextures(1, &c.colourTex);
  gl::BindTexture(GL_TEXTURE_2D, c.colourTex);
  GlTexImageRgba(res, res, nullptr, GL_CLAMP_TO_EDGE);
  std::vector<uint8_t> px(size_t(res) * size_t(kBand) * 4, 255);
  for (int z = 0; z < res; ++z) {
    for (int x = 0; x < res; ++x) {
      const float u = (float(x) + 0.5f) / float(res), v = (float(z) + 0.5f) / float(res);
      // Bilinear in the splat image (texel centres, clamped at the edges).
      const float fx = std::clamp(u * float(ar) - 0.5f, 0.0f, float(ar - 1));
      const float fz = std::clamp(v * float(ar) - 0.5f, 0.0f, float(ar - 1));
      const int x0 = int(fx), z0 = int(fz), x1 = std::min(x0 + 1, ar - 1), z1 = std::min(z0 + 1, ar - 1);
      const float tx = fx - float(x0), tz = fz - float(z0);
      float w[4], sum = 0;
      for (int k = 0; k < 4; ++k) {
        auto at = [&](int ix, int iz) { return float(SplatWeight(d, ix, iz, k)) / 255.0f; };
        w[k] = Lerp(Lerp(at(x0, z0), at(x1, z0), tx), Lerp(at(x0, z1), at(x1, z1), tx), tz);
        sum += w[k];
      }
      const float n = noiseAt(origin.x + u * d.size.x, origin.z + v * d.size.z);
      float r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        r += (a[k].r + dif[k].r * n) * w[k];
        g += (a[k].g + dif[k].g * n) * w[k];
        b += (a[k].b + dif[k].b * n) * w[k];
      }
      const float inv = 1.0f / std::max(sum, 0.001f);
      uint8_t* p = &px[(size_t(z % kBand) * size_t(res) + size_t(x)) * 4];
      p[0] = uint8_t(std::lround(Clamp01(r * inv) * 255));
      p[1] = uint8_t(std::lround(Clamp01(g * inv) * 255));
      p[2] = uint8_t(std::lround(Clamp01(b * inv) * 255));
    }
    if (z % kBand == kBand - 1 || z == res - 1) {
      const int first = z - z % kBand;
      gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, res, z - first + 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
  }
  gl::BindTexture(GL_TEXTURE_2D, 0);
  c.colourKey = ColourKey(d, origin);
}

// The base map: the layers already blended (each at the middle of its two
// tones), for far away; a finer base map keeps the far blend sharper. It is
// made the first time a visible part of the ground lies far enough away to
// show it (never, while the camera stays over this terrain).
void GlTerrain::Impl::BuildBaseMap(Cache& c, const TerrainData& d) {
  int ar = 0;
  const std::vector<uint8_t> splat = SplatImage(d, ar);
  const int layers = int(d.layers.size());
  Color mid[4];
  for (int k = 0; k < 4; ++k) {
    const SplatLayer l = k < layers ? d.layers[size_t(k)] : SplatLayer{};
    mid[k] = Color{(l.color.r + l.altColor.r) * 0.5f, (l.color.g + l.altColor.g) * 0.5f,
                   (l.color.b + l.altColor.b) * 0.5f, 1};
  }
  const int br = std::clamp(d.baseMapResolution, 16, 2048);
  std::vector<uint8_t> px(size_t(br) * size_t(br) * 4, 255);
  for (int z = 0; z < br; ++z)
    for (int x = 0; x < br; ++x) {
      // Bilinear in the splat image (texel centres).
      const float fx = std::clamp((float(x) + 0.5f) / float(br) * float(ar) - 0.5f, 0.0f, float(ar - 1));
      const float fz = std::clamp((float(z) + 0.5f) / float(br) * float(ar) - 0.5f, 0.0f, float(ar - 1));
      const int x0 = int(fx), z0 = int(fz), x1 = std::min(x0 + 1, ar - 1), z1 = std::min(z0 + 1, ar - 1);
      const float tx = fx - float(x0), tz = fz - float(z0);
      float w[4], sum = 0;
      for (int k = 0; k < 4; ++k) {
        auto at = [&](int ix, int iz) { return float(splat[(size_t(iz) * size_t(ar) + size_t(ix)) * 4 + size_t(k)]); };
        w[k] = Lerp(Lerp(at(x0, z0), at(x1, z0), tx), Lerp(at(x0, z1), at(x1, z1), tx), tz);
        sum += w[k];
      }
      float r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        r += mid[k].r * w[k];
        g += mid[k].g * w[k];
        b += mid[k].b * w[k];
      }
      if (sum > 0) r /= sum, g /= sum, b /= sum;
      uint8_t* p = &px[(size_t(z) * size_t(br) + size_t(x)) * 4];
      p[0] = uint8_t(Clamp01(r) * 255);
      p[1] = uint8_t(Clamp01(g) * 255);
      p[2] = uint8_t(Clamp01(b) * 255);
    }
  UploadRgba(c.baseTex, br, px);
}

// The textures hold what the splat and detail maps give; the maps are let go
// (made again if read) once the terrain has started, as the scene's own
// components may still set its resolutions when they start.
void GlTerrain::Impl::LetLayersGo(const Terrain& t, TerrainData& d) {
  if (t.started()) d.ReleaseLayers();
}

void GlTerrain::Impl::Rebuild(Cache& c, const Terrain& t, TerrainData& d) {
  const bool mapsChanged = c.version != d.version();
  if (mapsChanged) {
    Release(c);
    BuildGround(c, d);
  }
  const Vec3 origin = t.transform().position();
  bool layersRead = false;
  if (c.colourKey != ColourKey(d, origin)) {
    BuildColourMap(c, d, origin);
    layersRead = true;
  }
  if (mapsChanged || c.density != t.detailObjectDensity) {
    ReleaseGrass(c);
    BuildGrass(c, t, d);
    layersRead = true;
  }
  if (layersRead) LetLayersGo(t, d);
  c.version = d.version();
  c.density = t.detailObjectDensity;
  c.size = d.size;
}

GlTerrain::Impl::Cache* GlTerrain::Impl::CacheFor(const Terrain& t) {
  for (auto& c : caches)
    if (c.owner == &t && c.data.lock() == t.terrainData) return &c;
  caches.push_back({});
  caches.back().owner = &t;
  caches.back().data = t.terrainData;
  return &caches.back();
}

void GlTerrain::DrawShadow(Engine& engine, const Mat4& lightViewProj, Vec3 camPos, RenderStats& stats) {
  Impl& s = *impl_;
  (void)camPos;
  if (s.shadowFailed) return;
  GlPlane planes[6];
  GlFrustumPlanes(lightViewProj, planes);
  for (Terrain* t : engine.FindAll<Terrain>()) {
    if (!t->enabled() || !t->drawHeightmap || t->shadowCastingMode == ShadowCastingMode::Off || !t->terrainData)
      continue;
    Impl::Cache* c = s.CacheFor(*t);
    s.Rebuild(*c, *t, *t->terrainData);
    const Vec3 o = t->transform().position();
    if (!c->heightTex) continue;
    GLint chunkAt = -1;
    bool bound = false;
    for (auto& ch : c->chunks) {
      // Only hills cast: flat ground far below every caster is skipped.
      if (ch.hi.y - ch.lo.y < kSkirt + 0.3f) continue;
      if (!Visible(planes, ch.lo + o, ch.hi + o)) continue;
      if (!bound) {
        if (!s.shadow.id) {
          const std::string vs = std::string(kGroundPull) + kShadowVS;
          s.shadowFailed = !s.shadow.Build(vs.c_str(), kShadowFS, s.gles, "Terrain shader");
          if (s.shadowFailed) return;
        }
        gl::UseProgram(s.shadow.id);
        GlSetMat(s.shadow.U("uLightViewProj"), lightViewProj);
        gl::Uniform3f(s.shadow.U("uOrigin"), o.x, o.y, o.z);
        s.BindGround(s.shadow, *c, *t->terrainData);
        chunkAt = s.shadow.U("uChunk");
        bound = true;
      }
      const int lod = std::min(kLods - 1, 2);
      gl::Uniform2i(chunkAt, ch.x0, ch.z0);
      const GLsizei count = s.Indices(lod, Impl::kAllSkirts);
      gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      stats.drawCalls++;
      stats.triangles += count / 3;
    }
  }
  gl::BindVertexArray(0);
}

void GlTerrain::Draw(Engine& engine, const GlTerrainFrame& f, RenderStats& stats) {
  Impl& s = *impl_;
  if (!s.ground.id) return;
  std::vector<Terrain*> terrains = engine.FindAll<Terrain>();
  if (terrains.empty()) return;
  if (f.plain && !s.plainGround.id && !s.plainFailed)
    s.plainFailed = !s.plainGround.Build(s.groundVs, kGroundPlainFS, s.gles, "Terrain shader") ||
                    !s.plainGrass.Build(s.grassVs, kGrassPlainFS, s.gles, "Terrain shader");
  const bool plain = f.plain && !s.plainFailed;
  GlPlane planes[6];
  GlFrustumPlanes(f.viewProj, planes);
  gl::Disable(GL_CULL_FACE);
  for (Terrain* t : terrains) {
    if (!t->enabled() || !t->terrainData) continue;
    TerrainData& d = *t->terrainData;
    Impl::Cache* c = s.CacheFor(*t);
    s.Rebuild(*c, *t, d);
    const Vec3 o = t->transform().position();
    // Grass before the ground it stands on: the depth test then spares the
    // ground's pixels behind the blades.
    if (t->drawTreesAndFoliage && t->detailObjectDistance > 0 && !c->patches.empty()) {
      GlProgram& p = plain ? s.plainGrass : s.grass;
      gl::UseProgram(p.id);
      GlSetMat(p.U("uViewProj"), f.viewProj);
      f.sun.Apply(p);
      gl::Uniform3f(p.U("uOrigin"), o.x, o.y, o.z);
      gl::Uniform3f(p.U("uCamPos"), f.camPos.x, f.camPos.y, f.camPos.z);
      gl::Uniform1f(p.U("uTime"), f.time);
      gl::Uniform4f(p.U("uWave"), d.wavingGrassSpeed, d.wavingGrassAmount, d.wavingGrassStrength,
                    t->detailObjectDistance);
      GlSetColor3(p.U("uTint"), d.wavingGrassTint);
      GlSetColor3(p.U("uGrass"), d.grassColor);
      GlSetColor3(p.U("uGrassDry"), d.grassDryColor);
      gl::ActiveTexture(GL_TEXTURE1);
      gl::BindTexture(GL_TEXTURE_2D, c->clumpTex);
      gl::Uniform1i(p.U("uClumps"), 1);
      gl::BindVertexArray(s.pullVao);
      const GLint firstAt = p.U("uFirstClump");
      // Patches in view that follow one another in the clump texture go in
      // one draw.
      GLint first = 0;
      GLsizei run = 0;
      auto flush = [&] {
        if (run == 0) return;
        gl::Uniform1i(firstAt, first);
        gl::DrawArrays(GL_TRIANGLES, 0, run * 9);
        stats.drawCalls++;
        stats.triangles += run * 3;
        run = 0;
      };
      for (auto& patch : c->patches) {
        const Vec3 lo = patch.lo + o, hi = patch.hi + o;
        if (DistanceToBox(f.camPos, lo, hi) > t->detailObjectDistance || !Visible(planes, lo, hi)) continue;
        if (run > 0 && first + run != patch.firstClump) flush();
        if (run == 0) first = patch.firstClump;
        run += patch.clumps;
      }
      flush();
      gl::BindVertexArray(0);
    }
    if (t->drawHeightmap && c->heightTex) {
      // The base map shows only where the ground is farther than most of its
      // distance: it is made the first time some visible ground is.
      if (!c->baseTex && t->basemapDistance < 1e8f)
        for (auto& ch : c->chunks)
          if (FarthestInBox(f.camPos, ch.lo + o, ch.hi + o) > t->basemapDistance * 0.85f &&
              Visible(planes, ch.lo + o, ch.hi + o)) {
            s.BuildBaseMap(*c, d);
            s.LetLayersGo(*t, d);
            break;
          }
      // Each chunk takes the cheapest program that draws it alike: the colour
      // map where the base map has not begun, the base map alone (the same
      // program) where it has wholly taken over, the blend only in the band
      // between. A software rasteriser pays for a shader branch on every pixel.
      enum Kind { kNear, kColour, kBase, kBlend };
      struct Drawn {
        const Impl::Chunk* chunk;
        int lod, skirts;
      };
      std::vector<Drawn> byKind[4];
      const float baseDist = c->baseTex && !plain ? t->basemapDistance : 1e9f;
      // Every chunk's grid step first: a chunk's skirts go only along the
      // edges where its neighbour takes another step (or where the terrain
      // ends). Hung everywhere they were drawn behind the ground over a
      // fifth of the window.
      const size_t chunks = c->chunks.size();
      s.chunkLods.resize(chunks);
      for (size_t i = 0; i < chunks; ++i) {
        const Impl::Chunk& ch = c->chunks[i];
        const float near = DistanceToBox(f.camPos, ch.lo + o, ch.hi + o);
        const int step = ch.flat ? (1 << (kLods - 1)) : t->LodStep(near, float(f.viewHeight), f.fovY);
        int lod = 0;
        while ((1 << lod) < step && lod < kLods - 1) ++lod;
        s.chunkLods[i] = lod;
      }
      const int side = c->chunksPerSide;
      for (size_t i = 0; i < chunks; ++i) {
        const Impl::Chunk& ch = c->chunks[i];
        const Vec3 lo = ch.lo + o, hi = ch.hi + o;
        if (!Visible(planes, lo, hi)) continue;
        const float near = DistanceToBox(f.camPos, lo, hi);
        const int lod = s.chunkLods[i], cx = int(i) % side, cz = int(i) / side;
        // Edges z = 0, x = N, z = N, x = 0 (as Indices numbers them).
        const int nx[4] = {cx, cx + 1, cx, cx - 1}, nz[4] = {cz - 1, cz, cz + 1, cz};
        int skirts = 0;
        for (int e = 0; e < 4; ++e) {
          const bool outside = nx[e] < 0 || nz[e] < 0 || nx[e] >= side || nz[e] >= side;
          const size_t n = outside ? 0 : size_t(nz[e] * side + nx[e]);
          if (outside || s.chunkLods[n] != lod) {
            skirts |= 1 << e;
          } else if (ch.cut >= 0 && !c->chunks[n].flat && !c->cuts[size_t(ch.cut)].plain[e]) {
            // Holes put points on this edge that a neighbour of the same step
            // lacks; flat neighbours carry them too.
            skirts |= 1 << e;
          }
        }
        Kind k = kColour;
        if (near >= baseDist)
          k = kBase;
        else if (FarthestInBox(f.camPos, lo, hi) > baseDist * 0.85f)
          k = kBlend;
        else if (!plain && FogReaches(f.sun.fogPlane, lo, hi) < 0)
          k = kNear;  // the fog is linear in the place: nothing in the box reaches it
        byKind[k].push_back({&ch, lod, skirts});
      }
      if (!byKind[kBlend].empty() && !s.groundBlend.id && !s.blendFailed)
        s.blendFailed = !s.groundBlend.Build(kPixelAlbedo + "#define BASE_BLEND\n" + s.groundVs,
                                             kPixelAlbedo + "#define BASE_BLEND\n" + kGlSunAndFogFS + kGroundFS, s.gles,
                                             "Terrain shader");
      if (s.blendFailed) {  // drawn without the fade rather than not at all
        byKind[kColour].insert(byKind[kColour].end(), byKind[kBlend].begin(), byKind[kBlend].end());
        byKind[kBlend].clear();
      }
      if (!byKind[kNear].empty() && !s.groundNear.id && !s.nearFailed)
        s.nearFailed = !s.groundNear.Build(kPixelAlbedo + "#define NO_FOG\n" + s.groundVs,
                                           kPixelAlbedo + "#define NO_FOG\n" + kGlSunAndFogFS + kGroundFS, s.gles,
                                           "Terrain shader");
      if (s.nearFailed) {
        byKind[kColour].insert(byKind[kColour].begin(), byKind[kNear].begin(), byKind[kNear].end());
        byKind[kNear].clear();
      }
      for (int k = kNear; k <= kBlend; ++k) {
        if (byKind[k].empty()) continue;
        GlProgram& p = plain ? s.plainGround : k == kBlend ? s.groundBlend : k == kNear ? s.groundNear : s.ground;
        gl::UseProgram(p.id);
        GlSetMat(p.U("uViewProj"), f.viewProj);
        f.sun.Apply(p);
        gl::Uniform3f(p.U("uOrigin"), o.x, o.y, o.z);
        gl::Uniform2f(p.U("uSize"), d.size.x, d.size.z);
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, k == kBase ? c->baseTex : c->colourTex);
        gl::Uniform1i(p.U("uColour"), 1);
        if (k == kBlend) {
          gl::Uniform3f(p.U("uCamPos"), f.camPos.x, f.camPos.y, f.camPos.z);
          gl::Uniform1f(p.U("uBaseDist"), baseDist);
          gl::ActiveTexture(GL_TEXTURE2);
          gl::BindTexture(GL_TEXTURE_2D, c->baseTex);
          gl::Uniform1i(p.U("uBase"), 2);
        }
        s.BindGround(p, *c, d);
        const GLint chunkAt = p.U("uChunk");
        for (const Drawn& dr : byKind[k]) {
          gl::Uniform2i(chunkAt, dr.chunk->x0, dr.chunk->z0);
          const GLsizei count = dr.chunk->cut >= 0 ? s.CutIndices(c->cuts[size_t(dr.chunk->cut)], dr.skirts)
                                                   : s.Indices(dr.lod, dr.skirts);
          gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
          stats.drawCalls++;
          stats.triangles += count / 3;
        }
      }
      gl::BindVertexArray(0);
    }
  }
  gl::ActiveTexture(GL_TEXTURE0);
  gl::Enable(GL_CULL_FACE);
}

}  // namespace hb
