#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/gl/GlTerrain.h"
#include "platform/ui/Text.h"

namespace hb {

// ---- shaders ------------------------------------------------------------------
// Written in the common subset of GLSL 3.30 and GLSL ES 3.00; the version line
// (and the ES precision lines) are put in front at load time.
namespace {

// The game's mesh shader (light and fog per vertex, see GlSunAndFog).
const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;  // x: sway amount, y: sway phase
layout(location = 9) in float aSlot;
layout(location = 10) in vec4 iPal0;
layout(location = 11) in vec4 iPal1;
layout(location = 12) in vec4 iPal2;
uniform mat4 uViewProj;
uniform float uTime;
uniform float uSwayBase;
flat out float vAlpha;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 world = M * vec4(aPos, 1.0);
  // SWAY, PALETTE: the variant for batches that sway or take palette colours
  // (the others neither fetch nor work out what they would not use).
#ifdef SWAY
  if (iParams.x > 0.0) {
    float h = max(aPos.y - uSwayBase, 0.0);
    float t = uTime * 1.6 + iParams.y;
    world.xz += vec2(sin(t), cos(t * 0.77)) * (iParams.x * h * h);
  }
#endif
  // The inverse transpose of rotation * scale, without an inverse.
  vec3 s = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
  vec3 N = normalize(mat3(M) * (aNormal / max(s, vec3(1e-8))));
#ifdef PALETTE
  vec4 c = aSlot < 0.5 ? aColor : (aSlot < 1.5 ? iPal0 : (aSlot < 2.5 ? iPal1 : iPal2));
#else
  vec4 c = aColor;
#endif
  c *= iColor;
  SunAndFog(world.xyz, N, c.rgb);
  vAlpha = c.a;
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFS = R"(
flat in float vAlpha;
out vec4 oColor;
void main() { oColor = vec4(Lit(vec3(1.0)), vAlpha); }
)";

// The reference the render benchmark holds the game against: the same
// meshes with one light, per pixel, no shadows and no fog.
const char* kPlainVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 9) in float aSlot;
layout(location = 10) in vec4 iPal0;
layout(location = 11) in vec4 iPal1;
layout(location = 12) in vec4 iPal2;
uniform mat4 uViewProj;
// Flat: a face's corners may be shared with other faces (see WeldCorners).
flat out vec3 vNormal;
flat out vec4 vColor;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vNormal = mat3(M) * aNormal;
  vec4 c = aSlot < 0.5 ? aColor : (aSlot < 1.5 ? iPal0 : (aSlot < 2.5 ? iPal1 : iPal2));
  vColor = c * iColor;
  gl_Position = uViewProj * (M * vec4(aPos, 1.0));
}
)";

const char* kPlainFS = R"(
flat in vec3 vNormal;
flat in vec4 vColor;
uniform vec3 uSunDir;
out vec4 oColor;
void main() {
  float ndl = max(dot(normalize(vNormal), -uSunDir), 0.0);
  oColor = vec4(vColor.rgb * (0.4 + 0.6 * ndl), vColor.a);
}
)";

const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 8) in vec4 iParams;
uniform mat4 uLightViewProj;
uniform float uTime;
uniform float uSwayBase;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 world = M * vec4(aPos, 1.0);
  if (iParams.x > 0.0) {
    float h = max(aPos.y - uSwayBase, 0.0);
    float t = uTime * 1.6 + iParams.y;
    world.xz += vec2(sin(t), cos(t * 0.77)) * (iParams.x * h * h);
  }
  gl_Position = uLightViewProj * world;
}
)";

const char* kDepthFS = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

const char* kSkyVS = R"(
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
  vNdc = aPos;
  gl_Position = vec4(aPos, 0.9999, 1.0);
}
)";

const char* kSkyFS = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = dir.y;
  vec3 col = up > 0.0 ? mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.6)) : uFogColor;
  oColor = vec4(Dimmed(col), 1.0);
}
)";

// Fog and the backdrops' dim are worked out per vertex (a sprite is small;
// its distance barely changes across it): a pixel costs the image tap and one
// multiply-add.
const char* kSpriteVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uFogColor;
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform vec4 uDim;
out vec2 vUV;
out vec4 vColor;  // the colour the image is multiplied by
out vec3 vAdd;    // and what is added to it
void main() {
  float d = distance(aPos, uCamPos);
  float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  // (image * colour) mixed into the fog by f, then dimmed: c * scale + add.
  vColor = vec4(aColor.rgb * ((1.0 - f) * uDim.w), aColor.a);
  vAdd = (uFogColor * uDim.w + uDim.rgb) * f + uDim.rgb * (1.0 - f);
  vUV = aUV;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kSpriteFS = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vAdd;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
  vec4 c = texture(uTex, vUV) * vColor;
  if (c.a < 0.01) discard;
  oColor = vec4(c.rgb + vAdd, c.a);
}
)";

const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aRect;   // half width, half height, corner radius
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec3 vRect;
void main() {
  vUV = aUV;
  vColor = aColor;
  vLocal = aLocal;
  vRect = aRect;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One variant per kind of quad (UI_TEX: an image, UI_ROUND: rounded
// corners). A software rasteriser runs every branch of a shader for every
// pixel, so a plain panel must not pay for the corners and the image of
// another; fills are cut in the geometry, not here.
const char* kUiFS = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec3 vRect;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
  vec4 c = vColor;
#ifdef UI_ROUND
  vec2 q = abs(vLocal) - (vRect.xy - vec2(vRect.z));
  float dist = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - vRect.z;
  c.a *= clamp(0.5 - dist, 0.0, 1.0);
#endif
#ifdef UI_TEX
  c *= texture(uTex, vUV);
#endif
  if (c.a < 0.002) discard;
#ifdef UI_TEX
  // Under a backdrop (a plain quad's colour is changed in its vertices).
  c.rgb = Dimmed(c.rgb);
#endif
  oColor = c;
}
)";

// Marks pixels the UI will cover with an opaque panel as nearer than
// anything: the world's pixels there then fail the depth test, which a
// software rasteriser checks before it shades.
const char* kUiMaskVS = R"(
layout(location = 0) in vec2 aPos;
uniform vec2 uScreen;
void main() { gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, -1.0, 1.0); }
)";

const char* kUiMaskFS = R"(
out vec4 oColor;
void main() { oColor = vec4(0.0); }
)";

struct InstanceData {
  float model[16];
  float color[4];
  float params[4];
  float palette[4 * kPaletteSlots];
};

// A mesh vertex as the buffers hold it: the normal in 10 bits a component
// (GL_INT_2_10_10_10_REV, normalised), the colour in 8 bits a channel, the
// palette slot in a byte. The shaders read the same floats as before.
struct GpuVertex {
  float position[3];
  uint32_t normal;
  uint8_t color[4];
  uint8_t slot;
  uint8_t pad[3];
};
static_assert(sizeof(GpuVertex) == 24);

GpuVertex Pack(const MeshVertex& v) {
  GpuVertex g{};
  g.position[0] = v.position.x;
  g.position[1] = v.position.y;
  g.position[2] = v.position.z;
  auto bits = [](float c) { return uint32_t(Meshes::NormalStep(c)) & 0x3FFu; };
  g.normal = bits(v.normal.x) | bits(v.normal.y) << 10 | bits(v.normal.z) << 20;
  g.color[0] = Meshes::ColorStep(v.color.r);
  g.color[1] = Meshes::ColorStep(v.color.g);
  g.color[2] = Meshes::ColorStep(v.color.b);
  g.color[3] = Meshes::ColorStep(v.color.a);
  g.slot = uint8_t(std::clamp(std::lround(v.slot), 0l, long(kPaletteSlots)));
  return g;
}

MeshVertex Unpack(const GpuVertex& g) {
  MeshVertex v;
  v.position = {g.position[0], g.position[1], g.position[2]};
  // The ten bits of each component, sign-extended.
  auto comp = [&](int shift) { return Meshes::NormalFromStep(int32_t(g.normal << (22 - shift)) >> 22); };
  v.normal = {comp(0), comp(10), comp(20)};
  v.color = {Meshes::ColorFromStep(g.color[0]), Meshes::ColorFromStep(g.color[1]), Meshes::ColorFromStep(g.color[2]),
             Meshes::ColorFromStep(g.color[3])};
  v.slot = float(g.slot);
  return v;
}

struct SpriteVertex {
  float pos[3];
  float uv[2];
  float color[4];
};

struct UiVertex {
  float pos[2];
  float uv[2];
  float color[4];
  float local[2];
  float rect[3];
};

// The mesh program variants, by what a batch needs.
constexpr int kMeshPalette = 1, kMeshSway = 2, kMeshFog = 4, kMeshAll = 7;

// The UI program variants, by UiKind bits.
constexpr int kUiTextured = 1, kUiRounded = 2, kUiKinds = 4;

// A mesh's local bounds carried into world space as a centre and half extents.
void WorldBox(const Mat4& m, Vec3 bmin, Vec3 bmax, Vec3& center, Vec3& extent) {
  Vec3 c = (bmin + bmax) * 0.5f, e = (bmax - bmin) * 0.5f;
  center = m.TransformPoint(c);
  extent = {std::fabs(m.At(0, 0)) * e.x + std::fabs(m.At(0, 1)) * e.y + std::fabs(m.At(0, 2)) * e.z,
            std::fabs(m.At(1, 0)) * e.x + std::fabs(m.At(1, 1)) * e.y + std::fabs(m.At(1, 2)) * e.z,
            std::fabs(m.At(2, 0)) * e.x + std::fabs(m.At(2, 1)) * e.y + std::fabs(m.At(2, 2)) * e.z};
}

// A white size x size image whose alpha is coverage(x, y) at each pixel.
template <typename F>
UiImagePtr MakeWhiteImage(int size, F coverage) {
  auto img = std::make_shared<UiImage>();
  img->width = img->height = size;
  img->rgba.resize(size_t(size) * size_t(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &img->rgba[(size_t(y) * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(coverage(x, y) * 255.0f + 0.5f);
    }
  return img;
}

UiImagePtr MakeDisc(int size, bool soft) {
  const float r = size * 0.5f;
  return MakeWhiteImage(size, [&](int x, int y) {
    float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
    float d = std::sqrt(dx * dx + dy * dy);
    float a = soft ? Clamp01(1.0f - d) : Clamp01((1.0f - d) * r * 0.5f);
    if (soft) a = a * a * (3 - 2 * a);
    return a;
  });
}

// A shadow's footprint: full in the middle half, fading smoothly to the rim.
UiImagePtr MakeBlob(int size) {
  const float r = size * 0.5f;
  return MakeWhiteImage(size, [&](int x, int y) {
    float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
    float a = Clamp01((1.0f - std::sqrt(dx * dx + dy * dy)) * 2.0f);
    return a * a * (3 - 2 * a);
  });
}

// A triangle pointing toward +x (screen right), for the off-screen markers.
UiImagePtr MakeArrow(int size) {
  return MakeWhiteImage(size, [&](int x, int y) {
    float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
    // Inside when |v - 0.5| < 0.5 * (1 - u), softened over a pixel.
    float edge = 0.5f * (1.0f - u) - std::fabs(v - 0.5f);
    return Clamp01(edge * size + 0.5f) * Clamp01((u - 0.05f) * size);
  });
}

uint32_t HashPhase(Vec3 p) {
  uint32_t h = uint32_t(int32_t(p.x * 13.0f)) * 73856093u ^ uint32_t(int32_t(p.z * 17.0f)) * 19349663u;
  return h % 628u;
}

}  // namespace

// ---- GPU state ------------------------------------------------------------------

struct GlRenderer::Impl {
  bool gles = false;
  bool software = false;     // a software rasteriser (see BakeStaticShadows)
  bool plainFailed = false;  // the plain program would not build: the game's shading stands in
  using Program = GlProgram;
  Program mesh, plain, depth, sky, sprite, ui[kUiKinds], uiMask;
  // The mesh program by what a batch needs (kMeshPalette | kMeshSway |
  // kMeshFog); `mesh` is the one with all three. Each is built when first
  // needed and given the frame's uniforms when first used in a frame.
  Program meshVariants[8];
  bool meshVariantFailed[8] = {};
  int meshVariantFrame[8] = {};

  struct GpuMesh {
    std::weak_ptr<const MeshData> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei vertexCount = 0, indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT;  // 16 bits when the vertices allow
    float baseY = 0;
    bool palette = false;  // some vertex takes its colour from the palette
    // A mesh drawn from shared corners (see WeldCorners) and let go keeps
    // its own index list here, to be read back as it was made.
    GLuint sourceIbo = 0;
    GLenum sourceIndexType = GL_UNSIGNED_INT;
    GLsizei sourceVertexCount = 0;
  };
  std::unordered_map<const MeshData*, GpuMesh> meshes;
  bool releaseMeshData = false;  // GlRenderer::releaseMeshData, as of this frame
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;

  struct GpuTexture {
    std::weak_ptr<UiImage> source;
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
  };
  std::unordered_map<const UiImage*, GpuTexture> textures;

  GLuint skyVao = 0, skyVbo = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  size_t spriteCapacity = 0;
  GLuint uiVao = 0, uiVbo = 0;
  size_t uiCapacity = 0;
  GLuint maskVao = 0, maskVbo = 0;
  size_t maskCapacity = 0;
  std::vector<float> maskVerts;

  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  // A 1x1 map that reads as lit everywhere, bound when there is no shadow map.
  GLuint litTex = 0;
  bool shadowFailed = false;
  // The static shadow map: what stood still, rendered when that changes.
  Mat4 staticLightVP;
  uint64_t bakedHash = 0;
  int bakedFrame = -1000000;
  bool baked = false;
  // Each caster's last world matrix and how many frames it has kept it.
  struct Track {
    Mat4 matrix;
    int still = 0;
    int seen = 0;
  };
  std::unordered_map<uint64_t, Track> tracks;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  // OpenGL ES resolves a multisampled image only into the same format, which
  // the window's own buffer need not have: it goes through this one first.
  GLuint resolveFbo = 0, resolveColor = 0;
  int msWidth = 0, msHeight = 0, msSamples = 0;
  bool msaaFailed = false;

  UiImagePtr disc, softDisc, blob, arrow, white;
  int frame = 0;
  // Frames drawn with the game's shading: casters are followed from one to
  // the next, so plain reference frames in between do not count.
  int shadedFrame = 0;

  // Per-frame scratch.
  struct Batch {
    const MeshData* mesh;
    MeshPtr keep;
    std::vector<InstanceData> items;
    bool transparent;
    std::vector<float> keys;  // distance order of the items
    float minKey = 1e30f;
    bool sway = false, fog = false;  // some item sways; some may reach into the fog
  };
  struct Blob {
    Vec3 at;
    float radius, height, strength;
  };
  std::vector<Blob> blobs;
  struct Slab {
    Vec3 c, e;
  };
  std::vector<Slab> slabs;
  std::vector<InstanceData> sortScratch;
  std::unordered_map<const MeshData*, size_t> batchIndex, shadowIndex;
  std::vector<Batch> batches, shadowBatches;
  std::vector<size_t> order;
  std::vector<SpriteVertex> spriteVerts;
  struct SpriteBatch {
    UiImage* image;
    size_t first, count;
  };
  std::vector<SpriteBatch> spriteBatches;
  std::vector<UiVertex> uiVerts;
  struct UiBatch {
    UiImage* image;
    int clip;
    int kind;
    size_t first, count;
    int dim;  // into uiDims
  };
  std::vector<UiBatch> uiBatches;
  // The full-screen backdrops of the UI folded into the colours under them:
  // the world's, each UI quad's (by index into uiDims; 0 for none), and
  // which quads are such backdrops and so are not drawn.
  GlDim worldDim;
  std::vector<GlDim> uiDims;
  std::vector<int> quadDim;
  std::vector<bool> folded;
  int uiDimNow = 0;
};

namespace {
std::vector<GlRenderer::Impl*>& LiveRenderers();
bool RestoreMesh(GlRenderer::Impl& s, MeshData& m);
}  // namespace

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() { std::erase(LiveRenderers(), impl_.get()); }

bool GlRenderer::Init(bool gles) {
  Impl& s = *impl_;
  s.gles = gles;
  // Meshes one of them let go are read back from its buffers when asked for.
  static const bool restorer = [] {
    Meshes::SetDataRestorer([](MeshData& m) {
      for (Impl* r : LiveRenderers())
        if (RestoreMesh(*r, m)) return true;
      return false;
    });
    return true;
  }();
  (void)restorer;
  if (std::find(LiveRenderers().begin(), LiveRenderers().end(), &s) == LiveRenderers().end())
    LiveRenderers().push_back(&s);
  // The plain reference shading is built when first asked for: a software
  // rasteriser keeps a compiled program's code for the program's life.
  // The meshes are flat-shaded; this one sways and takes palettes and fog.
  const std::string flat = "#define FLAT_FACES\n#define PALETTE\n#define SWAY\n";
  if (!s.mesh.Build(flat + kGlSunAndFogVS + kMeshVS, flat + kGlSunAndFogFS + kMeshFS, gles) ||
      !s.depth.Build(kDepthVS, kDepthFS, gles) || !s.sky.Build(kSkyVS, std::string(kGlDimFS) + kSkyFS, gles) ||
      !s.sprite.Build(kSpriteVS, kSpriteFS, gles) || !s.uiMask.Build(kUiMaskVS, kUiMaskFS, gles))
    return false;
  for (int k = 0; k < kUiKinds; ++k) {
    std::string defines =
        std::string(k & kUiTextured ? "#define UI_TEX\n" : "") + (k & kUiRounded ? "#define UI_ROUND\n" : "");
    if (!s.ui[k].Build(kUiVS, defines + kGlDimFS + kUiFS, gles)) return false;
  }

  gl::GenBuffers(1, &s.instanceVbo);

  const float tri[6] = {-1, -1, 3, -1, -1, 3};
  GlMakeVertexArray(s.skyVao, s.skyVbo, 8, {{0, 2, 0}}, tri, sizeof tri);
  GlMakeVertexArray(
      s.spriteVao, s.spriteVbo, sizeof(SpriteVertex),
      {{0, 3, offsetof(SpriteVertex, pos)}, {1, 2, offsetof(SpriteVertex, uv)}, {2, 4, offsetof(SpriteVertex, color)}});
  GlMakeVertexArray(s.uiVao, s.uiVbo, sizeof(UiVertex),
                    {{0, 2, offsetof(UiVertex, pos)},
                     {1, 2, offsetof(UiVertex, uv)},
                     {2, 4, offsetof(UiVertex, color)},
                     {3, 2, offsetof(UiVertex, local)},
                     {4, 3, offsetof(UiVertex, rect)}});
  GlMakeVertexArray(s.maskVao, s.maskVbo, 8, {{0, 2, 0}});
  gl::BindVertexArray(0);

  {
    const uint16_t far = 0xFFFF;
    gl::GenTextures(1, &s.litTex);
    gl::BindTexture(GL_TEXTURE_2D, s.litTex);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &far);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::BindTexture(GL_TEXTURE_2D, 0);
  }
  s.disc = MakeDisc(64, false);
  s.softDisc = MakeDisc(32, true);
  s.blob = MakeBlob(32);
  s.arrow = MakeArrow(32);
  s.white = std::make_shared<UiImage>();
  s.white->width = s.white->height = 1;
  s.white->rgba = {255, 255, 255, 255};

  GLint maxSamples = 0;
  gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  // On a software rasteriser (no GPU) 4x multisampling halves the frame rate
  // and a 2048 shadow map costs another sixth: there the game runs without
  // the one and with a 1024 map. HB_MSAA=N asks for N samples anyway.
  const std::string name = renderer ? renderer : "";
  bool software = false;
  for (const char* s : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    software = software || name.find(s) != std::string::npos;
  int want = software ? 0 : 4;
  if (const char* e = std::getenv("HB_MSAA"); e && *e) {
    char* end = nullptr;
    long n = std::strtol(e, &end, 10);
    if (end && *end == '\0' && n >= 0 && n <= 16)
      want = int(n);
    else
      Log::Warning(std::string("HB_MSAA wants a sample count from 0 to 16, not \"") + e + "\"; ignored");
  }
  samples_ = std::min(want, int(maxSamples));
  if (software && shadowMapSize == 2048) shadowMapSize = 1024;
  s.software = software;
  Log::Info(std::string("OpenGL ") + (version ? version : "?") + " on " + (name.empty() ? "?" : name) +
            ", multisampling " + std::to_string(samples_ > 1 ? samples_ : 0) + "x, shadow map " +
            std::to_string(shadowMapSize) + (software ? " (software rasteriser)" : ""));
  terrain_ = std::make_unique<GlTerrain>();
  if (!terrain_->Init(gles)) {
    Log::Warning("Terrain drawing unavailable");
    terrain_.reset();
  }
  return true;
}

namespace {
void RestorePixels(const GlRenderer::Impl::GpuTexture& t, UiImage& img);
}  // namespace

void GlRenderer::Shutdown() {
  Impl& s = *impl_;
  if (terrain_) terrain_->Shutdown();
  terrain_.reset();
  for (auto& [k, m] : s.meshes) {
    if (std::shared_ptr<const MeshData> mesh = m.source.lock();
        restoreImagesOnShutdown && mesh && mesh->dataReleased && !RestoreMesh(s, const_cast<MeshData&>(*mesh)))
      Log::Error("Renderer: a mesh could not be read back from its buffers at shutdown");
    GlDeleteVertexArray(m.vao, m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
    if (m.sourceIbo) gl::DeleteBuffers(1, &m.sourceIbo);
  }
  s.meshes.clear();
  for (auto& [k, t] : s.textures) {
    if (UiImagePtr img = t.source.lock(); restoreImagesOnShutdown && img && img->pixelsReleased && t.id)
      RestorePixels(t, *img);
    gl::DeleteTextures(1, &t.id);
  }
  s.textures.clear();
  for (Impl::Program* p : {&s.mesh, &s.plain, &s.depth, &s.sky, &s.sprite, &s.uiMask}) p->Release();
  for (Impl::Program& p : s.meshVariants) p.Release();
  GlDeleteVertexArray(s.maskVao, s.maskVbo);
  for (Impl::Program& p : s.ui) p.Release();
  GLuint bufs[] = {s.instanceVbo, s.skyVbo, s.spriteVbo, s.uiVbo};
  gl::DeleteBuffers(4, bufs);
  GLuint vaos[] = {s.skyVao, s.spriteVao, s.uiVao};
  gl::DeleteVertexArrays(3, vaos);
  if (s.shadowFbo) gl::DeleteFramebuffers(1, &s.shadowFbo);
  if (s.shadowTex) gl::DeleteTextures(1, &s.shadowTex);
  if (s.litTex) gl::DeleteTextures(1, &s.litTex);
  if (s.msFbo) gl::DeleteFramebuffers(1, &s.msFbo);
  if (s.msColor) gl::DeleteRenderbuffers(1, &s.msColor);
  if (s.msDepth) gl::DeleteRenderbuffers(1, &s.msDepth);
  if (s.resolveFbo) gl::DeleteFramebuffers(1, &s.resolveFbo);
  if (s.resolveColor) gl::DeleteRenderbuffers(1, &s.resolveColor);
  std::erase(LiveRenderers(), &s);
  *impl_ = Impl{};
}

namespace {

// A flat-shaded mesh gives every face its own vertices, yet a triangle takes
// its light and colour from its last vertex only (they are flat varyings);
// the other two give just a place. So the corners of different faces that
// meet at one place can be one vertex wherever no two triangles need it to
// carry different light, and a rasteriser that shades each vertex once per
// instance shades about half as many. Each triangle keeps its corners in
// their order, so it is rasterised exactly as before. False (nothing to gain
// or a mesh whose triangles are not flat) leaves the mesh as it is.
bool WeldCorners(const MeshData& m, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) {
  const std::vector<MeshVertex>& V = m.vertices;
  const std::vector<uint32_t>& I = m.indices;
  if (I.empty() || I.size() % 3 != 0) return false;
  auto sameLight = [](const MeshVertex& a, const MeshVertex& b) {
    return std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 &&
           std::memcmp(&a.color, &b.color, sizeof a.color) == 0 && std::memcmp(&a.slot, &b.slot, sizeof a.slot) == 0;
  };
  // Every vertex must belong to a triangle whose corners all carry its light,
  // so that the mesh can be read back from what is drawn.
  std::vector<bool> used(V.size(), false);
  for (size_t t = 0; t < I.size(); t += 3) {
    if (I[t] >= V.size() || I[t + 1] >= V.size() || I[t + 2] >= V.size()) return false;
    const MeshVertex& last = V[I[t + 2]];
    if (!sameLight(V[I[t]], last) || !sameLight(V[I[t + 1]], last)) return false;
    used[I[t]] = used[I[t + 1]] = used[I[t + 2]] = true;
  }
  if (std::find(used.begin(), used.end(), false) != used.end()) return false;

  // Vertices by the exact bits of their place, each place's in a chain.
  struct Place {
    uint32_t bits[3];
    bool operator==(const Place& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
  };
  struct PlaceHash {
    size_t operator()(const Place& p) const {
      return size_t((uint64_t(p.bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(p.bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                    p.bits[2]);
    }
  };
  std::unordered_map<Place, uint32_t, PlaceHash> firstAt;
  std::vector<uint32_t> next;  // the next vertex at the same place, or ~0
  std::vector<bool> lights;    // whether some triangle takes its light from it
  vertices.clear();
  indices.clear();
  vertices.reserve(V.size());
  indices.reserve(I.size());
  auto placeOf = [](const Vec3& p) {
    Place k;
    std::memcpy(k.bits, &p, sizeof k.bits);
    return k;
  };
  auto add = [&](const MeshVertex& v, uint32_t after) {
    vertices.push_back(v);
    next.push_back(~0u);
    lights.push_back(false);
    const uint32_t i = uint32_t(vertices.size() - 1);
    if (after != ~0u) next[after] = i;
    return i;
  };
  auto anyAt = [&](const MeshVertex& v) {
    auto [it, fresh] = firstAt.try_emplace(placeOf(v.position), 0u);
    if (fresh) it->second = add(v, ~0u);
    return it->second;
  };
  for (size_t t = 0; t < I.size(); t += 3) {
    const uint32_t a = anyAt(V[I[t]]), b = anyAt(V[I[t + 1]]);
    const MeshVertex& want = V[I[t + 2]];
    uint32_t lit = ~0u, free = ~0u, tail = anyAt(want);
    for (uint32_t k = tail; k != ~0u; k = next[k]) {
      tail = k;
      if (lights[k] && sameLight(vertices[k], want)) {
        lit = k;
        break;
      }
      if (!lights[k] && free == ~0u) free = k;
    }
    if (lit == ~0u) {
      // One here that no triangle takes its light from yet, or a new one.
      lit = free != ~0u ? free : add(want, tail);
      MeshVertex& v = vertices[lit];
      v.normal = want.normal;
      v.color = want.color;
      v.slot = want.slot;
      lights[lit] = true;
    }
    indices.insert(indices.end(), {a, b, lit});
  }
  return vertices.size() < V.size();
}

// An index list into `buffer`, in 16 bits when `vertices` allow; the type.
GLenum UploadIndices(GLenum target, GLuint buffer, const std::vector<uint32_t>& indices, size_t vertices) {
  gl::BindBuffer(target, buffer);
  if (vertices <= 0x10000) {
    const std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
    gl::BufferData(target, GLsizeiptr(shortIndices.size() * sizeof(uint16_t)), shortIndices.data(), GL_STATIC_DRAW);
    return GL_UNSIGNED_SHORT;
  }
  gl::BufferData(target, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
  return GL_UNSIGNED_INT;
}

bool ReadBufferBack(GLuint buffer, size_t bytes, void* out);

bool ReadIndicesBack(GLuint buffer, GLenum type, size_t count, std::vector<uint32_t>& out) {
  out.resize(count);
  if (type != GL_UNSIGNED_SHORT) return ReadBufferBack(buffer, count * sizeof(uint32_t), out.data());
  std::vector<uint16_t> shortIndices(count);
  if (!ReadBufferBack(buffer, count * sizeof(uint16_t), shortIndices.data())) return false;
  out.assign(shortIndices.begin(), shortIndices.end());
  return true;
}

GlRenderer::Impl::GpuMesh* GetMesh(GlRenderer::Impl& s, const MeshPtr& mesh) {
  auto it = s.meshes.find(mesh.get());
  if (it != s.meshes.end()) {
    if (!it->second.source.expired()) return &it->second;
    // The address was reused by a new mesh: rebuild.
    GlDeleteVertexArray(it->second.vao, it->second.vbo);
    gl::DeleteBuffers(1, &it->second.ibo);
    if (it->second.sourceIbo) gl::DeleteBuffers(1, &it->second.sourceIbo);
    s.meshes.erase(it);
  }
  // Let go by another renderer: read back from its buffers.
  if (!Meshes::Readable(*mesh) || mesh->vertices.empty() || mesh->indices.empty()) return nullptr;
  GlRenderer::Impl::GpuMesh g;
  g.source = mesh;
  g.baseY = mesh->boundsMin.y;
  std::vector<MeshVertex> welded;
  std::vector<uint32_t> weldedIndices;
  const bool weld = WeldCorners(*mesh, welded, weldedIndices);
  g.palette =
      std::any_of(mesh->vertices.begin(), mesh->vertices.end(), [](const MeshVertex& v) { return v.slot > 0.5f; });
  const std::vector<MeshVertex>& vertices = weld ? welded : mesh->vertices;
  const std::vector<uint32_t>& indices = weld ? weldedIndices : mesh->indices;
  {
    std::vector<GpuVertex> packed;
    packed.reserve(vertices.size());
    for (const MeshVertex& v : vertices) packed.push_back(Pack(v));
    GlMakeVertexArray(g.vao, g.vbo, sizeof(GpuVertex),
                      {{0, 3, offsetof(GpuVertex, position)},
                       {1, 4, offsetof(GpuVertex, normal), GL_INT_2_10_10_10_REV, GL_TRUE},
                       {2, 4, offsetof(GpuVertex, color), GL_UNSIGNED_BYTE, GL_TRUE},
                       {9, 1, offsetof(GpuVertex, slot), GL_UNSIGNED_BYTE, GL_FALSE}},
                      packed.data(), packed.size() * sizeof(GpuVertex));
  }
  gl::GenBuffers(1, &g.ibo);
  g.indexType = UploadIndices(GL_ELEMENT_ARRAY_BUFFER, g.ibo, indices, vertices.size());
  g.vertexCount = GLsizei(vertices.size());
  g.indexCount = GLsizei(indices.size());
  if (weld && s.releaseMeshData) {
    gl::GenBuffers(1, &g.sourceIbo);
    g.sourceIndexType = UploadIndices(GL_COPY_WRITE_BUFFER, g.sourceIbo, mesh->indices, mesh->vertices.size());
    gl::BindBuffer(GL_COPY_WRITE_BUFFER, 0);
    g.sourceVertexCount = GLsizei(mesh->vertices.size());
  }
  for (GLuint loc : {3, 4, 5, 6, 7, 8, 10, 11, 12}) {
    gl::EnableVertexAttribArray(loc);
    gl::VertexAttribDivisor(loc, 1);
  }
  gl::BindVertexArray(0);
  if (s.releaseMeshData) {
    // The buffers hold it now; Meshes::Readable reads it back if asked.
    MeshData& m = const_cast<MeshData&>(*mesh);  // made non-const (see MeshPtr)
    std::vector<MeshVertex>().swap(m.vertices);
    std::vector<uint32_t>().swap(m.indices);
    m.dataReleased = true;
  }
  return &(s.meshes[mesh.get()] = g);
}

bool ReadBufferBack(GLuint buffer, size_t bytes, void* out) {
  gl::BindBuffer(GL_COPY_READ_BUFFER, buffer);
  const void* p = gl::MapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
  if (p) std::memcpy(out, p, bytes);
  const bool ok = p && gl::UnmapBuffer(GL_COPY_READ_BUFFER);
  gl::BindBuffer(GL_COPY_READ_BUFFER, 0);
  return ok;
}

// Puts back the arrays of a mesh this renderer let go.
bool RestoreMesh(GlRenderer::Impl& s, MeshData& m) {
  auto it = s.meshes.find(&m);
  if (it == s.meshes.end() || it->second.source.lock().get() != &m) return false;
  const GlRenderer::Impl::GpuMesh& g = it->second;
  std::vector<GpuVertex> packed(size_t(g.vertexCount));
  std::vector<uint32_t> indices;
  if (!ReadBufferBack(g.vbo, packed.size() * sizeof(GpuVertex), packed.data()) ||
      !ReadIndicesBack(g.ibo, g.indexType, size_t(g.indexCount), indices))
    return false;
  std::vector<MeshVertex> vertices;
  vertices.reserve(packed.size());
  for (const GpuVertex& p : packed) vertices.push_back(Unpack(p));
  if (g.sourceIbo) {
    // Drawn from shared corners: each vertex as made is its corner's place
    // with the light of the triangle's last corner (all three carried it).
    std::vector<uint32_t> source;
    if (!ReadIndicesBack(g.sourceIbo, g.sourceIndexType, indices.size(), source)) return false;
    std::vector<MeshVertex> made(size_t(g.sourceVertexCount));
    for (size_t t = 0; t + 2 < source.size(); t += 3)
      for (size_t k = 0; k < 3; ++k) {
        if (source[t + k] >= made.size() || indices[t + k] >= vertices.size() || indices[t + 2] >= vertices.size())
          return false;
        MeshVertex v = vertices[indices[t + 2]];
        v.position = vertices[indices[t + k]].position;
        made[source[t + k]] = v;
      }
    vertices = std::move(made);
    indices = std::move(source);
  }
  m.vertices = std::move(vertices);
  m.indices = std::move(indices);
  m.dataReleased = false;
  return true;
}

// Renderers alive in the process, for the restorer Meshes::Readable calls.
std::vector<GlRenderer::Impl*>& LiveRenderers() {
  static std::vector<GlRenderer::Impl*> live;
  return live;
}

// Runs `read` with texture `tex` bound as the read framebuffer (the binding
// before is put back); false when the driver cannot read from it.
template <class Read>
bool ReadFromTexture(GLuint tex, Read&& read) {
  GLint readFbo = 0;
  gl::GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
  GLuint fbo = 0;
  gl::GenFramebuffers(1, &fbo);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  gl::FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  const bool complete = gl::CheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) read();
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
  gl::DeleteFramebuffers(1, &fbo);
  return complete;
}

// A texture whose image grew (a sprite page taller by its new rows): a new
// texture of the new size keeps the old one's texels, copied on the GPU, and
// starts clear below them.
void RegrowTexture(GlRenderer::Impl::GpuTexture& t, int width, int height) {
  GLuint fresh = 0;
  gl::GenTextures(1, &fresh);
  gl::BindTexture(GL_TEXTURE_2D, fresh);
  GlTexImageRgba(width, height, nullptr, GL_CLAMP_TO_EDGE);
  // The new rows are cleared a band at a time, so clearing costs no
  // image-sized buffer.
  constexpr int kBand = 64;
  const std::vector<uint8_t> clear(size_t(width) * kBand * 4, 0);
  for (int y = std::min(t.height, height); y < height; y += kBand)
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(kBand, height - y), GL_RGBA, GL_UNSIGNED_BYTE,
                      clear.data());
  if (!ReadFromTexture(t.id, [&] {
        gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::min(t.width, width), std::min(t.height, height));
      }))
    Log::Error("Renderer: a grown image could not keep its pixels");
  gl::DeleteTextures(1, &t.id);
  t.id = fresh;
  t.width = width;
  t.height = height;
}

// A renderer that goes away hands render-only images their pixels back, read
// from their textures (with any patches not yet applied), so a renderer made
// later can upload them again.
void RestorePixels(const GlRenderer::Impl::GpuTexture& t, UiImage& img) {
  std::vector<uint8_t> px(size_t(img.width) * size_t(img.height) * 4, 0);
  const bool read = ReadFromTexture(t.id, [&] {
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    const int h = std::min(t.height, img.height);
    if (t.width == img.width) {
      gl::ReadPixels(0, 0, t.width, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    } else {
      std::vector<uint8_t> tex(size_t(t.width) * size_t(t.height) * 4);
      gl::ReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
      const int w = std::min(t.width, img.width);
      for (int y = 0; y < h; ++y)
        std::memcpy(&px[size_t(y) * size_t(img.width) * 4], &tex[size_t(y) * size_t(t.width) * 4], size_t(w) * 4);
    }
  });
  if (!read) Log::Error("Renderer: an image's pixels could not be read back from its texture");
  for (const UiImage::Patch& p : img.patches)
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int dx = p.x + x, dy = p.y + y;
        if (dx < 0 || dy < 0 || dx >= img.width || dy >= img.height) continue;
        std::memcpy(&px[(size_t(dy) * size_t(img.width) + size_t(dx)) * 4],
                    &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4], 4);
      }
  img.patches.clear();
  img.rgba = std::move(px);
  img.pixelsReleased = false;
  img.version++;
}

// Uploads an image when it is new or changed. An image only the renderer
// reads gives up its pixels once they are in the texture (on a software
// rasteriser the texture is a second copy in main memory); later changes to
// it arrive as patches.
GLuint GetTexture(GlRenderer::Impl& s, const UiImagePtr& img) {
  if (!img || img->width <= 0 || img->height <= 0) return 0;
  auto& t = s.textures[img.get()];
  if (t.id && t.source.expired()) t.version = 0;  // reused address: upload again
  if (t.id && t.version == img->version) {
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    return t.id;
  }
  const bool whole = img->rgba.size() >= size_t(img->width) * size_t(img->height) * 4;
  const bool patchable = img->pixelsReleased && t.id && t.version != 0;
  if (!whole && !patchable) {
    if (img->pixelsReleased && !t.id) Log::Error("Renderer: an image lost its pixels before it was drawn");
    return 0;
  }
  if (!t.id) gl::GenTextures(1, &t.id);
  gl::BindTexture(GL_TEXTURE_2D, t.id);
  if (whole) {
    GlTexImageRgba(img->width, img->height, img->rgba.data(), GL_CLAMP_TO_EDGE);
    t.width = img->width;
    t.height = img->height;
  } else {
    if (t.width != img->width || t.height != img->height) RegrowTexture(t, img->width, img->height);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const UiImage::Patch& p : img->patches) {
      if (p.x < 0 || p.y < 0 || p.width <= 0 || p.height <= 0 || p.x + p.width > t.width || p.y + p.height > t.height ||
          p.rgba.size() < size_t(p.width) * size_t(p.height) * 4)
        continue;
      gl::TexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    }
  }
  img->patches.clear();
  t.version = img->version;
  t.source = img;
  if (whole && img->renderOnly) img->ReleasePixels();
  return t.id;
}

// Textures and meshes nobody holds any more are let go now and then.
void Collect(GlRenderer::Impl& s) {
  for (auto it = s.tracks.begin(); it != s.tracks.end();) {
    if (it->second.seen != s.shadedFrame)
      it = s.tracks.erase(it);
    else
      ++it;
  }
  for (auto it = s.textures.begin(); it != s.textures.end();) {
    if (it->second.source.expired()) {
      gl::DeleteTextures(1, &it->second.id);
      it = s.textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = s.meshes.begin(); it != s.meshes.end();) {
    if (it->second.source.expired()) {
      GlDeleteVertexArray(it->second.vao, it->second.vbo);
      gl::DeleteBuffers(1, &it->second.ibo);
      if (it->second.sourceIbo) gl::DeleteBuffers(1, &it->second.sourceIbo);
      it = s.meshes.erase(it);
    } else {
      ++it;
    }
  }
}

bool EnsureShadowMap(GlRenderer::Impl& s, int size) {
  if (s.shadowFbo && s.shadowSize == size) return true;
  if (s.shadowFailed) return false;
  if (s.shadowFbo) gl::DeleteFramebuffers(1, &s.shadowFbo);
  if (s.shadowTex) gl::DeleteTextures(1, &s.shadowTex);
  gl::GenTextures(1, &s.shadowTex);
  gl::BindTexture(GL_TEXTURE_2D, s.shadowTex);
  // 16 bits hold the short orthographic range well and take half the memory.
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::GenFramebuffers(1, &s.shadowFbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowTex, 0);
  GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log::Warning("Shadow map framebuffer incomplete: shadows off");
    s.shadowFailed = true;
    gl::DeleteFramebuffers(1, &s.shadowFbo);
    gl::DeleteTextures(1, &s.shadowTex);
    s.shadowFbo = s.shadowTex = 0;
    return false;
  }
  s.shadowSize = size;
  return true;
}

bool EnsureMsaa(GlRenderer::Impl& s, int w, int h, int samples) {
  if (samples <= 1 || s.msaaFailed) return false;
  if (s.msFbo && s.msWidth == w && s.msHeight == h && s.msSamples == samples) return true;
  if (s.msFbo) gl::DeleteFramebuffers(1, &s.msFbo);
  if (s.msColor) gl::DeleteRenderbuffers(1, &s.msColor);
  if (s.msDepth) gl::DeleteRenderbuffers(1, &s.msDepth);
  if (s.resolveFbo) gl::DeleteFramebuffers(1, &s.resolveFbo);
  if (s.resolveColor) gl::DeleteRenderbuffers(1, &s.resolveColor);
  s.resolveFbo = s.resolveColor = 0;
  gl::GenFramebuffers(1, &s.msFbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, s.msFbo);
  gl::GenRenderbuffers(1, &s.msColor);
  gl::BindRenderbuffer(GL_RENDERBUFFER, s.msColor);
  gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msColor);
  gl::GenRenderbuffers(1, &s.msDepth);
  gl::BindRenderbuffer(GL_RENDERBUFFER, s.msDepth);
  gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.msDepth);
  bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok && s.gles) {
    gl::GenFramebuffers(1, &s.resolveFbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
    gl::GenRenderbuffers(1, &s.resolveColor);
    gl::BindRenderbuffer(GL_RENDERBUFFER, s.resolveColor);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, w, h);  // 0: single-sampled
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.resolveColor);
    ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log::Warning("Multisampled framebuffer unavailable: drawing without multisampling");
    if (s.resolveFbo) gl::DeleteFramebuffers(1, &s.resolveFbo);
    if (s.resolveColor) gl::DeleteRenderbuffers(1, &s.resolveColor);
    s.resolveFbo = s.resolveColor = 0;
    s.msaaFailed = true;
    gl::DeleteFramebuffers(1, &s.msFbo);
    gl::DeleteRenderbuffers(1, &s.msColor);
    gl::DeleteRenderbuffers(1, &s.msDepth);
    s.msFbo = s.msColor = s.msDepth = 0;
    return false;
  }
  s.msWidth = w;
  s.msHeight = h;
  s.msSamples = samples;
  return true;
}

void AddInstance(std::vector<GlRenderer::Impl::Batch>& batches, std::unordered_map<const MeshData*, size_t>& index,
                 const MeshPtr& mesh, const InstanceData& inst, bool transparent, float key, bool fog = true) {
  auto it = index.find(mesh.get());
  size_t i;
  if (it == index.end() || batches[it->second].transparent != transparent) {
    i = batches.size();
    batches.push_back({mesh.get(), mesh, {}, transparent, {}, 1e30f});
    if (it == index.end()) index[mesh.get()] = i;
  } else {
    i = it->second;
  }
  auto& b = batches[i];
  b.items.push_back(inst);
  b.keys.push_back(key);
  b.minKey = std::min(b.minKey, key);
  b.sway = b.sway || inst.params[0] > 0;
  b.fog = b.fog || fog;
}

// Frames a caster must keep its place before it counts as standing still,
// and the fewest frames between two bakes of the static shadow map.
constexpr int kSettleFrames = 12;
constexpr int kBakeEveryFrames = 20;
// Half the side of the shadow map's square, and the step it moves in.
constexpr float kShadowRadius = 34.0f;
constexpr float kShadowStep = 6.0f;

bool UnderBlob(SceneObject* o) {
  for (; o; o = o->parent())
    if (o->GetComponent<ShadowBlob>()) return true;
  return false;
}

// Opaque batches by their nearest instance, and each batch's instances near
// to far, so the depth test spares the pixel shader what is hidden.
void SortFrontToBack(GlRenderer::Impl& s) {
  for (auto& b : s.batches) {
    if (b.transparent || b.items.size() < 2) continue;
    s.order.resize(b.items.size());
    for (size_t k = 0; k < s.order.size(); ++k) s.order[k] = k;
    std::sort(s.order.begin(), s.order.end(), [&](size_t x, size_t y) { return b.keys[x] < b.keys[y]; });
    s.sortScratch.resize(b.items.size());
    for (size_t k = 0; k < s.order.size(); ++k) s.sortScratch[k] = b.items[s.order[k]];
    b.items.swap(s.sortScratch);
  }
  // Batches are found by mesh through batchIndex only while collecting.
  std::stable_sort(
      s.batches.begin(), s.batches.end(),
      [](const GlRenderer::Impl::Batch& x, const GlRenderer::Impl::Batch& y) { return x.minKey < y.minKey; });
}

void UploadInstances(GlRenderer::Impl& s, const std::vector<InstanceData>& items) {
  gl::BindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
  size_t bytes = items.size() * sizeof(InstanceData);
  if (bytes > s.instanceCapacity) {
    s.instanceCapacity = std::max(bytes, s.instanceCapacity * 2);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), items.data());
}

void BindInstanceAttribs() {
  const GLsizei st = sizeof(InstanceData);
  for (int k = 0; k < 4; ++k)
    gl::VertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, st,
                            (void*)(offsetof(InstanceData, model) + sizeof(float) * 4 * size_t(k)));
  gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(InstanceData, color));
  gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(InstanceData, params));
  for (int k = 0; k < kPaletteSlots; ++k)
    gl::VertexAttribPointer(GLuint(10 + k), 4, GL_FLOAT, GL_FALSE, st,
                            (void*)(offsetof(InstanceData, palette) + sizeof(float) * 4 * size_t(k)));
}

// Draws every batch: each batch's instances go up and are drawn at once.
// `finishEach`: wait for each batch to be rasterised before the next.
// The mesh program for what a batch needs; null when it would not build.
GlProgram* MeshVariant(GlRenderer::Impl& s, int want) {
  if (want == kMeshAll) return &s.mesh;
  GlProgram& p = s.meshVariants[want];
  if (!p.id && !s.meshVariantFailed[want]) {
    std::string defines = "#define FLAT_FACES\n";
    if (want & kMeshPalette) defines += "#define PALETTE\n";
    if (want & kMeshSway) defines += "#define SWAY\n";
    if (!(want & kMeshFog)) defines += "#define NO_FOG\n";
    s.meshVariantFailed[want] =
        !p.Build(defines + kGlSunAndFogVS + kMeshVS, defines + kGlSunAndFogFS + kMeshFS, s.gles);
  }
  return p.id ? &p : nullptr;
}

// `pick`, when given, gives each batch the program it needs (and makes it current).
void DrawBatches(
    GlRenderer::Impl& s, GlRenderer::Impl::Program& given, std::vector<GlRenderer::Impl::Batch>& batches,
    bool transparentPass, RenderStats& stats, bool finishEach = false,
    const std::function<GlProgram*(const GlRenderer::Impl::Batch&, const GlRenderer::Impl::GpuMesh&)>& pick = nullptr) {
  for (auto& b : batches) {
    if (b.transparent != transparentPass || b.items.empty()) continue;
    auto* g = GetMesh(s, b.keep);
    if (!g) continue;
    GlProgram* picked = pick ? pick(b, *g) : &given;
    if (!picked) continue;
    GlProgram& prog = *picked;
    gl::BindVertexArray(g->vao);
    UploadInstances(s, b.items);
    BindInstanceAttribs();
    gl::Uniform1f(prog.U("uSwayBase"), g->baseY);
    gl::DrawElementsInstanced(GL_TRIANGLES, g->indexCount, g->indexType, nullptr, GLsizei(b.items.size()));
    stats.drawCalls++;
    stats.batches++;
    stats.triangles += int64_t(g->indexCount / 3) * int64_t(b.items.size());
    stats.meshVertices += int64_t(g->vertexCount) * int64_t(b.items.size());
    if (finishEach) gl::Finish();
  }
  gl::BindVertexArray(0);
}

void PushSprite(GlRenderer::Impl& s, UiImage* image, const Vec3 corners[4], Vec2 uvMin, Vec2 uvMax, Color c) {
  if (s.spriteBatches.empty() || s.spriteBatches.back().image != image)
    s.spriteBatches.push_back({image, s.spriteVerts.size(), 0});
  // corners: bottom-left, bottom-right, top-right, top-left; image rows run top to bottom.
  const Vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int k : order) {
    SpriteVertex v{{corners[k].x, corners[k].y, corners[k].z}, {uv[k].x, uv[k].y}, {c.r, c.g, c.b, c.a}};
    s.spriteVerts.push_back(v);
  }
  s.spriteBatches.back().count += 6;
}

// A screen quad with arbitrary corners (top-left, top-right, bottom-right, bottom-left).
// A sunburst's wedges as shapes: each a solid core with edges that fade out
// over about a pixel and a half of the picture it replaces (a 128-texel image
// across the quad), so they keep their soft look while turning.
template <class Vertex>
void PushRays(GlRenderer::Impl& s, const Vertex& vertex, Vec2 half, int rays, float share) {
  const float kTau = 6.28318531f;
  const float h = share * kTau / float(2 * rays);  // half a wedge's angle
  const float radius = 63.0f / 64.0f;              // of the half size
  const float soft = 1.5f / 64.0f;                 // fade width, of the half size
  // A point in unit terms (the half size is 1) with its coverage.
  auto put = [&](Vec2 p, float alpha) {
    UiVertex v = vertex({p.x * half.x, p.y * half.y});
    v.color[3] *= alpha;
    s.uiVerts.push_back(v);
  };
  auto tri = [&](Vec2 a, float aa, Vec2 b, float ba, Vec2 c, float ca) {
    put(a, aa);
    put(b, ba);
    put(c, ca);
  };
  auto quadStrip = [&](Vec2 a0, Vec2 a1, float aa, Vec2 b0, Vec2 b1, float ba) {
    tri(a0, aa, a1, aa, b1, ba);
    tri(a0, aa, b1, ba, b0, ba);
  };
  const size_t first = s.uiVerts.size();
  for (int i = 0; i < rays; ++i) {
    const float mid = float(i) * kTau / float(rays);
    auto dir = [](float a) { return Vec2{std::sin(a), -std::cos(a)}; };
    // The sides, each pushed in and out by half the fade.
    const Vec2 l = dir(mid - h), r = dir(mid + h);
    const Vec2 ln{-l.y, l.x}, rn{r.y, -r.x};  // inward normals
    const float in = radius - soft * 0.5f, out = radius + soft * 0.5f;
    // The sides pushed in (out) meet on the middle line this far in front of
    // (behind) the centre.
    const Vec2 apexIn = dir(mid) * (soft * 0.5f / std::max(std::sin(h), 1e-3f)), apexOut = apexIn * -1.0f;
    const Vec2 lIn1 = l * in + ln * (soft * 0.5f), lOut1 = l * out - ln * (soft * 0.5f);
    const Vec2 rIn1 = r * in + rn * (soft * 0.5f), rOut1 = r * out - rn * (soft * 0.5f);
    // The core, out to the arc's inner edge (the arc in three chords).
    const int chords = 3;
    Vec2 arcIn[chords + 1], arcOut[chords + 1];
    for (int k = 0; k <= chords; ++k) {
      const Vec2 d = dir(mid - h + 2 * h * float(k) / float(chords));
      arcIn[k] = d * in;
      arcOut[k] = d * out;
    }
    arcIn[0] = lIn1;
    arcIn[chords] = rIn1;
    for (int k = 0; k < chords; ++k) tri(apexIn, 1, arcIn[k], 1, arcIn[k + 1], 1);
    // The fades: the two sides and the arc.
    quadStrip(apexIn, lIn1, 1, apexOut, lOut1, 0);
    quadStrip(apexIn, rIn1, 1, apexOut, rOut1, 0);
    for (int k = 0; k < chords; ++k) quadStrip(arcIn[k], arcIn[k + 1], 1, arcOut[k], arcOut[k + 1], 0);
  }
  s.uiBatches.back().count += s.uiVerts.size() - first;
}

void PushUi(GlRenderer::Impl& s, UiImage* image, int clip, const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Color c,
            Vec2 half, float radius, UiFill fill, float fillAmount, int rays = 0) {
  radius = std::max(0.0f, std::min(radius, std::min(half.x, half.y)));
  const int kind = (image ? kUiTextured : 0) | (radius > 0 ? kUiRounded : 0);
  if (s.uiBatches.empty() || s.uiBatches.back().image != image || s.uiBatches.back().clip != clip ||
      s.uiBatches.back().kind != kind || s.uiBatches.back().dim != s.uiDimNow)
    s.uiBatches.push_back({image, clip, kind, s.uiVerts.size(), 0, s.uiDimNow});
  // A point of the quad by its local coordinates (centre 0, corners ±half):
  // screen position and uv follow the corners, so turned quads work too.
  auto vertex = [&](Vec2 l) {
    float u = half.x > 0 ? (l.x + half.x) / (2 * half.x) : 0, v = half.y > 0 ? (l.y + half.y) / (2 * half.y) : 0;
    Vec2 p = corners[0] + (corners[1] - corners[0]) * u + (corners[3] - corners[0]) * v;
    Vec2 t{uvMin.x + (uvMax.x - uvMin.x) * u, uvMin.y + (uvMax.y - uvMin.y) * v};
    return UiVertex{{p.x, p.y}, {t.x, t.y}, {c.r, c.g, c.b, c.a}, {l.x, l.y}, {half.x, half.y, radius}};
  };
  if (fill == UiFill::Rays && rays > 0 && half.x > 0 && half.y > 0) {
    PushRays(s, vertex, half, rays, Clamp01(fillAmount));
    return;
  }
  if (fill == UiFill::Radial && fillAmount < 1.0f && half.x > 0 && half.y > 0) {
    // Only the filled sector (clockwise from the top) is covered, as a fan
    // from the centre to the quad's edge: its sides are the sector's, and a
    // wheel of eight sectors shades its disc once rather than eight times.
    const float kTau = 6.28318531f, end = Clamp01(fillAmount) * kTau;
    auto edge = [&](float a) {  // where the ray at angle a leaves the quad
      Vec2 d{std::sin(a), -std::cos(a)};
      float k = std::min(std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f,
                         std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f);
      return d * k;
    };
    Vec2 rim[8];
    int n = 0;
    rim[n++] = edge(0);
    // The corners the sector sweeps past, at their angles clockwise from the top.
    const Vec2 cornerAt[4] = {{half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}, {-half.x, -half.y}};
    for (const Vec2& k : cornerAt) {
      float a = std::atan2(k.x, -k.y);
      if (a < 0) a += kTau;
      if (a < end) rim[n++] = k;
    }
    rim[n++] = edge(end);
    const UiVertex centre = vertex({0, 0});
    for (int i = 0; i + 1 < n; ++i) {
      s.uiVerts.push_back(centre);
      s.uiVerts.push_back(vertex(rim[i]));
      s.uiVerts.push_back(vertex(rim[i + 1]));
    }
    s.uiBatches.back().count += size_t(3 * (n - 1));
    return;
  }
  // A horizontal fill covers the quad from its left side to the amount.
  const float right = fill == UiFill::Horizontal ? -half.x + 2 * half.x * Clamp01(fillAmount) : half.x;
  const Vec2 local[4] = {{-half.x, -half.y}, {right, -half.y}, {right, half.y}, {-half.x, half.y}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int k : order) s.uiVerts.push_back(vertex(local[k]));
  s.uiBatches.back().count += 6;
}

// Backdrops over the whole window (a plain colour, no image, corners, fill,
// clip or turn) are not blended over every pixel: what lies under the last
// of them is drawn with its colour already changed as the backdrops above it
// would change it, and the backdrops themselves are skipped. The plain
// reference draws them as any quad.
void FoldBackdrops(GlRenderer::Impl& s, const UiDrawList* ui, Vec2 screen, bool fold) {
  s.worldDim = {};
  s.uiDims.assign(1, GlDim{});
  s.quadDim.clear();
  s.folded.clear();
  if (!ui) return;
  const size_t n = ui->quads.size();
  s.quadDim.assign(n, 0);
  s.folded.assign(n, false);
  auto backdrop = [&](const UiQuad& q) {
    return !q.image && q.cornerRadius <= 0 && q.fill == UiFill::None && q.clipIndex < 0 && q.angle == 0 &&
           q.color.a > 0.001f && q.min.x <= 0 && q.min.y <= 0 && q.max.x >= screen.x && q.max.y >= screen.y;
  };
  GlDim above;  // what the backdrops above the current quad do
  for (size_t i = n; i-- > 0;) {
    const UiQuad& q = ui->quads[i];
    if (fold && backdrop(q)) {
      above = GlDim::Over(q.color).Then(above);
      s.folded[i] = true;
    } else if (!above.none()) {
      s.quadDim[i] = int(s.uiDims.size());
      s.uiDims.push_back(above);
    }
  }
  s.worldDim = above;
}

// The UI's opaque panels (a plain colour, no image, fill or turn; inside
// their rounded corners and a pixel in from their edges) go into the depth
// buffer as nearer than the world, before the world is drawn: the world's
// pixels under them would be shaded and then covered.
void MaskUnderOpaqueUi(GlRenderer::Impl& s, const UiDrawList* ui, int width, int height, RenderStats& stats) {
  s.maskVerts.clear();
  if (!ui) return;
  auto add = [&](float x0, float y0, float x1, float y1) {
    if (x1 - x0 < 16 || y1 - y0 < 16) return;  // not worth a draw
    const float v[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
    s.maskVerts.insert(s.maskVerts.end(), v, v + 12);
    stats.uiMaskedPixels += int64_t((x1 - x0) * (y1 - y0));
  };
  for (size_t i = 0; i < ui->quads.size(); ++i) {
    const UiQuad& q = ui->quads[i];
    if (q.image || q.color.a < 1.0f || q.fill != UiFill::None || q.angle != 0 || s.folded[i]) continue;
    float x0 = q.min.x, y0 = q.min.y, x1 = q.max.x, y1 = q.max.y;
    if (q.clipIndex >= 0) {
      if (q.clipIndex >= int(ui->clips.size())) continue;
      const UiClip& c = ui->clips[size_t(q.clipIndex)];
      x0 = std::max(x0, c.min.x), y0 = std::max(y0, c.min.y), x1 = std::min(x1, c.max.x), y1 = std::min(y1, c.max.y);
    }
    const float r = std::max(q.cornerRadius, 0.0f) + 1;
    add(x0 + r, y0 + 1, x1 - r, y1 - 1);
    if (r > 1) add(x0 + 1, y0 + r, x1 - 1, y1 - r);
  }
  if (s.maskVerts.empty()) return;
  gl::UseProgram(s.uiMask.id);
  gl::Uniform2f(s.uiMask.U("uScreen"), float(width), float(height));
  gl::BindVertexArray(s.maskVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, s.maskVbo);
  const size_t bytes = s.maskVerts.size() * sizeof(float);
  if (bytes > s.maskCapacity) {
    s.maskCapacity = std::max(bytes, s.maskCapacity * 2);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.maskCapacity), nullptr, GL_STREAM_DRAW);
  }
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), s.maskVerts.data());
  gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_ALWAYS);
  gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(s.maskVerts.size() / 2));
  stats.drawCalls++;
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::BindVertexArray(0);
}

// Renders the casters that stand still into the shadow map.
//
// A software rasteriser keeps every triangle drawn, binned into the tiles it
// covers, until the picture is rasterised: a bake holds every caster of the
// map at once (some 10 MB when the game starts, on top of the loaded scene),
// and that memory stays with the process. There each draw is rasterised
// before the next, so one draw's worth is held; bakes are rare (when what
// stands still changes), so the lost overlap costs a few ms now and then.
void BakeStaticShadows(GlRenderer::Impl& s, float time, RenderStats& stats) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  gl::Viewport(0, 0, s.shadowSize, s.shadowSize);
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  // The outermost texels stay clear: a lookup past the map's edge is clamped
  // to them and reads as lit.
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(1, 1, s.shadowSize - 2, s.shadowSize - 2);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::Disable(GL_CULL_FACE);  // thin pieces (leaves, fences) cast from both sides
  gl::Disable(GL_BLEND);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.5f, 2.0f);
  gl::UseProgram(s.depth.id);
  GlSetMat(s.depth.U("uLightViewProj"), s.staticLightVP);
  gl::Uniform1f(s.depth.U("uTime"), time);
  int before = stats.drawCalls;
  DrawBatches(s, s.depth, s.shadowBatches, false, stats, s.software);
  stats.shadowDrawCalls += stats.drawCalls - before;
  gl::Disable(GL_POLYGON_OFFSET_FILL);
}

// Draws what PushSprite collected (blending and depth state as set).
// Batches from `onTopFirst` on are drawn with no depth test (texts over the world).
void DrawSprites(GlRenderer::Impl& s, const Mat4& viewProj, Vec3 camPos, const RenderSettings& rs,
                 const std::vector<UiImagePtr>& keepAlive, RenderStats& stats, size_t onTopFirst = SIZE_MAX) {
  if (!s.spriteVerts.empty()) {
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(s.sprite.id);
    GlSetMat(s.sprite.U("uViewProj"), viewProj);
    s.worldDim.Apply(s.sprite);
    GlSetColor3(s.sprite.U("uFogColor"), rs.fogColor);
    gl::Uniform3f(s.sprite.U("uCamPos"), camPos.x, camPos.y, camPos.z);
    gl::Uniform2f(s.sprite.U("uFog"), rs.fogStart, rs.fogEnd);
    gl::Uniform1i(s.sprite.U("uTex"), 0);
    gl::BindVertexArray(s.spriteVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, s.spriteVbo);
    size_t bytes = s.spriteVerts.size() * sizeof(SpriteVertex);
    if (bytes > s.spriteCapacity) {
      s.spriteCapacity = std::max(bytes, s.spriteCapacity * 2);
      gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.spriteCapacity), nullptr, GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), s.spriteVerts.data());
    for (auto& b : s.spriteBatches) {
      bool own = false;
      for (auto* src : {&s.disc, &s.softDisc, &s.blob}) {
        if (src->get() == b.image) {
          GetTexture(s, *src);
          own = true;
        }
      }
      UiImagePtr found;
      for (auto& k : keepAlive)
        if (k.get() == b.image) found = k;
      if (found)
        GetTexture(s, found);
      else if (!own)
        continue;
      if (b.first >= onTopFirst) gl::Disable(GL_DEPTH_TEST);
      gl::DrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
      stats.drawCalls++;
    }
    gl::Enable(GL_DEPTH_TEST);
  }
}

}  // namespace

void GlRenderer::Render(Engine& engine, int width, int height, const UiDrawList* ui) {
  Impl& s = *impl_;
  s.releaseMeshData = releaseMeshData;
  stats = RenderStats{};
  if (width <= 0 || height <= 0) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point since = start;
  auto lap = [&](float& ms) {
    if (RenderStats::timePasses) gl::Finish();
    Clock::time_point now = Clock::now();
    ms = std::chrono::duration<float, std::milli>(now - since).count();
    since = now;
  };
  if (++s.frame % 120 == 0) Collect(s);
  // New images the renderer alone reads go first: each lets go of its pixels
  // once it is a texture, before the frame's meshes and terrain take their
  // memory (a first frame would otherwise hold the sprite page twice then).
  auto uploadFirst = [&](const UiImagePtr& img) {
    if (img && img->renderOnly && !img->pixelsReleased) GetTexture(s, img);
  };
  if (images.pages)
    for (const UiImagePtr& img : images.pages()) uploadFirst(img);
  if (ui)
    for (const UiQuad& q : ui->quads) uploadFirst(q.image);
  const RenderSettings& rs = RenderSettings::Get();
  const float time = float(engine.time().unscaledTime);
  FoldBackdrops(s, ui, Vec2{float(width), float(height)}, !plainShading);

  // ---- camera ----
  Camera* cam = Camera::main();
  float aspect = float(width) / float(height);
  Mat4 view, proj;
  Vec3 camPos{0, 10, 10}, camFwd{0, -0.7f, -0.7f}, camRight{-1, 0, 0}, camUp{0, 1, 0};
  if (cam) {
    view = cam->ViewMatrix();
    proj = cam->ProjectionMatrix(aspect);
    Quat q = cam->transform().rotation();
    camPos = cam->transform().position();
    camFwd = q * Vec3::Forward();
    camRight = q * Vec3::Right();
    camUp = q * Vec3::Up();
  } else {
    proj = Mat4::Perspective(50, aspect, 0.3f, 300);
    view = Mat4::LookAt(camPos, camPos + camFwd, Vec3::Up());
  }
  Mat4 viewProj = proj * view;
  GlPlane planes[6];
  GlFrustumPlanes(viewProj, planes);

  // ---- collect meshes ----
  // Casters that stood still for a while go into the static shadow map, which
  // is rendered again only when that set changes; things that move (characters
  // and what they carry) get a soft blob under them instead.
  Vec3 sunDir = rs.sunDirection.Normalized();
  if (sunDir.SqrLength() < 0.5f) sunDir = Vec3{0, -1, 0};
  const Vec3 lightUp = std::fabs(sunDir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3::Up();
  // The map spans a square around where the camera looks at the ground; the
  // square moves in coarse steps, so walking about rarely asks for a bake.
  Vec3 focus = camPos + camFwd * 20.0f;
  if (camFwd.y < -0.05f) {
    float t = (-1.27f - camPos.y) / camFwd.y;
    if (t > 0 && t < 200) focus = camPos + camFwd * t;
  }
  focus = {std::round(focus.x / kShadowStep) * kShadowStep, 0, std::round(focus.z / kShadowStep) * kShadowStep};
  const Mat4 lightView = Mat4::LookAt(focus - sunDir * 80.0f, focus, lightUp);
  const Mat4 lightVP =
      Mat4::Ortho(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, 1.0f, 180.0f) * lightView;
  GlPlane lightPlanes[6];
  GlFrustumPlanes(lightVP, lightPlanes);
  uint64_t staticHash = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { staticHash = (staticHash ^ v) * 1099511628211ull; };
  uint32_t fx, fz;
  std::memcpy(&fx, &focus.x, 4);
  std::memcpy(&fz, &focus.z, 4);
  mix(fx);
  mix(fz);
  if (plainShading && !s.plain.id && !s.plainFailed) s.plainFailed = !s.plain.Build(kPlainVS, kPlainFS, s.gles);
  const bool plain = plainShading && s.plain.id;

  s.batches.clear();
  s.batchIndex.clear();
  s.shadowBatches.clear();
  s.shadowIndex.clear();
  s.blobs.clear();
  s.slabs.clear();
  if (!plain) ++s.shadedFrame;
  const int frame = s.shadedFrame;
  // Whether a renderer's coarse model stands in: the height in pixels its
  // bounds' sphere takes at its depth in the view.
  const float pixelsPerUnit = proj.At(1, 1) * 0.5f * float(height);
  auto coarse = [&](const MeshRenderer& mr, Vec3 c, Vec3 e) {
    if (!mr.coarseMesh || mr.coarseBelowPixels <= 0) return false;
    const float depth = Dot(c - camPos, camFwd);
    return depth > 0 && 2 * e.Length() * pixelsPerUnit < mr.coarseBelowPixels * depth;
  };
  for (MeshRenderer* mr : engine.FindAll<MeshRenderer>()) {
    if (!mr->enabled() || !mr->mesh || mr->color.a <= 0.001f) continue;
    stats.meshObjects++;
    Mat4 m = mr->transform().WorldMatrix();
    Vec3 c, e;
    WorldBox(m, mr->mesh->boundsMin, mr->mesh->boundsMax, c, e);
    bool sway = mr->sway && rs.plantSway;
    if (sway) e = e + Vec3{0.3f, 0.05f, 0.3f};
    InstanceData inst;
    std::memcpy(inst.model, m.m, sizeof inst.model);
    inst.color[0] = mr->color.r;
    inst.color[1] = mr->color.g;
    inst.color[2] = mr->color.b;
    inst.color[3] = mr->color.a;
    inst.params[0] = sway ? 0.05f : 0.0f;
    inst.params[1] = float(HashPhase(c)) * 0.01f;
    inst.params[2] = inst.params[3] = 0;
    for (int k = 0; k < kPaletteSlots; ++k) {
      const Color& p = mr->palette[k];
      inst.palette[4 * k + 0] = p.r;
      inst.palette[4 * k + 1] = p.g;
      inst.palette[4 * k + 2] = p.b;
      inst.palette[4 * k + 3] = p.a;
    }
    bool transparent = mr->color.a < 0.999f;
    // Low slabs (floor tiles, mats, paths) that a blob may have to lie on.
    if (!transparent && e.y < 0.25f) s.slabs.push_back({c, e});
    if (GlBoxVisible(planes, c, e)) {
      // Near and small first, floors and the ground last: what is drawn
      // first hides the rest from the pixel shader.
      float key = (c - camPos).Length();
      if (e.y < 0.1f * std::max(e.x, e.z)) key += 1e4f;
      // Whether any of it may lie past where the fog begins.
      const bool fogged = Dot(c - camPos, camFwd) + e.Length() >= rs.fogStart;
      AddInstance(s.batches, s.batchIndex, coarse(*mr, c, e) ? mr->coarseMesh : mr->mesh, inst, transparent, key,
                  fogged);
      stats.meshesDrawn++;
    } else {
      stats.meshesCulled++;
    }
    if (plain || !mr->castShadows || transparent) continue;
    // What appears stands still until it moves: a loaded world bakes once.
    auto [it, fresh] = s.tracks.try_emplace(mr->creationId());
    Impl::Track& tr = it->second;
    if (fresh)
      tr.still = kSettleFrames;
    else if (tr.seen != frame - 1 || std::memcmp(tr.matrix.m, m.m, sizeof m.m) != 0)
      tr.still = 0;
    else
      tr.still++;
    tr.matrix = m;
    tr.seen = frame;
    if (tr.still < kSettleFrames || !GlBoxVisible(lightPlanes, c, e) || UnderBlob(mr->object())) continue;
    mix(mr->creationId());
    const MeshPtr& caster = mr->coarseMesh ? mr->coarseMesh : mr->mesh;
    mix(uint64_t(reinterpret_cast<uintptr_t>(caster.get())));
    mix(sway ? 1 : 0);
    AddInstance(s.shadowBatches, s.shadowIndex, caster, inst, false, 0);
  }
  if (!plain) {
    for (ShadowBlob* b : engine.FindAll<ShadowBlob>()) {
      if (!b->enabled() || b->radius <= 0 || b->strength <= 0) continue;
      Vec3 p = b->transform().position();
      float k = std::fabs(b->transform().lossyScale().x);
      float r = b->radius * k, h = b->height * k;
      if (!GlBoxVisible(planes, p, Vec3{r + h, 0.1f, r + h})) continue;
      // Characters walk on the walkable ground; tiles and mats laid on it
      // stand a little higher, and the blob lies on the highest one it is over.
      float top = p.y;
      for (const Impl::Slab& sl : s.slabs) {
        float y = sl.c.y + sl.e.y;
        if (y > top && y < p.y + 0.45f && std::fabs(p.x - sl.c.x) <= sl.e.x && std::fabs(p.z - sl.c.z) <= sl.e.z)
          top = y;
      }
      s.blobs.push_back({{p.x, top, p.z}, r, h, b->strength});
    }
  }
  SortFrontToBack(s);
  lap(stats.collectMs);

  // ---- static shadow map: only when what stands still has changed ----
  bool shadows = false;
  if (!plain) {
    bool changed = !s.baked || staticHash != s.bakedHash;
    // A burst of changes (goods flying one by one) is taken in a few bakes.
    if (changed && s.shadedFrame - s.bakedFrame >= kBakeEveryFrames) {
      if (EnsureShadowMap(s, shadowMapSize)) {
        s.staticLightVP = lightVP;
        BakeStaticShadows(s, time, stats);
        if (terrain_) {  // hills stand still too
          gl::BindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
          gl::Viewport(0, 0, s.shadowSize, s.shadowSize);
          gl::Enable(GL_POLYGON_OFFSET_FILL);
          terrain_->DrawShadow(engine, s.staticLightVP, camPos, stats);
          gl::Disable(GL_POLYGON_OFFSET_FILL);
        }
        if (s.software) gl::Finish();  // the hills' draws too, before the main pass's
        gl::Disable(GL_SCISSOR_TEST);
        s.bakedHash = staticHash;
        s.bakedFrame = s.shadedFrame;
        s.baked = true;
        stats.shadowBakes = 1;
      }
    }
    shadows = s.baked && s.shadowFbo;
  }
  lap(stats.shadowMs);

  // ---- main pass ----
  bool msaa = EnsureMsaa(s, width, height, samples_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, msaa ? s.msFbo : 0);
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_SCISSOR_TEST);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::DepthMask(GL_TRUE);
  const Color clear = s.worldDim.On(rs.fogColor);
  gl::ClearColor(clear.r, clear.g, clear.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::Disable(GL_BLEND);
  MaskUnderOpaqueUi(s, ui, width, height, stats);

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  // The view mirrors z (the scene's forward is +z), which turns the meshes'
  // counter-clockwise faces clockwise on screen.
  gl::FrontFace(GL_CW);
  Impl::Program& meshProg = plain ? s.plain : s.mesh;
  gl::UseProgram(meshProg.id);
  GlSetMat(meshProg.U("uViewProj"), viewProj);
  gl::Uniform3f(meshProg.U("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
  GlSunAndFog sun;
  sun.lightViewProj = s.staticLightVP;
  sun.sunDir = sunDir;
  sun.sunColor = rs.sunColor;
  sun.skyAmb = rs.ambientSky;
  sun.groundAmb = rs.ambientGround;
  sun.fogColor = rs.fogColor;
  {
    // Fog by view depth: linear in the world position, so exact per vertex.
    const float span = std::max(rs.fogEnd - rs.fogStart, 0.001f);
    const Vec3 fp = camFwd / span;
    const float fog[4] = {fp.x, fp.y, fp.z, (-Dot(camPos, camFwd) - rs.fogStart) / span};
    std::memcpy(sun.fogPlane, fog, sizeof fog);
  }
  sun.shadowTex = shadows ? s.shadowTex : s.litTex;
  sun.dim = s.worldDim;
  if (!plain) {
    gl::Uniform1f(s.mesh.U("uTime"), time);
    sun.Apply(s.mesh);
  }
  GlProgram* current = &meshProg;
  auto pick = [&](const Impl::Batch& b, const Impl::GpuMesh& g) -> GlProgram* {
    if (plain) return &meshProg;
    const int want = (g.palette ? kMeshPalette : 0) | (b.sway ? kMeshSway : 0) | (b.fog ? kMeshFog : 0);
    GlProgram* p = MeshVariant(s, want);
    if (!p) p = &s.mesh;
    if (p != current) {
      gl::UseProgram(p->id);
      current = p;
    }
    if (p != &s.mesh && s.meshVariantFrame[want] != s.shadedFrame) {
      s.meshVariantFrame[want] = s.shadedFrame;
      GlSetMat(p->U("uViewProj"), viewProj);
      gl::Uniform1f(p->U("uTime"), time);
      sun.Apply(*p);
    }
    return p;
  };
  DrawBatches(s, meshProg, s.batches, false, stats, false, pick);
  gl::UseProgram(meshProg.id);
  if (terrain_) {
    GlTerrainFrame tf{viewProj, camPos, sun, plain, time, height, cam ? cam->FieldOfViewFor(aspect) : 50.0f};
    terrain_->Draw(engine, tf, stats);
    gl::UseProgram(meshProg.id);
  }
  lap(stats.opaqueMs);

  // The sky after the opaque meshes, at the far plane: the depth test leaves
  // it only the pixels nothing covers, so a software rasteriser does not
  // shade the whole screen twice. Below the horizon it is the fog colour the
  // picture was cleared to, so a view with no ray above the horizon (the
  // game's, from above) skips it: even failing the depth test everywhere it
  // costs a fifteenth of the frame there. The rays' height is linear across
  // the window, so its corners tell.
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  const Mat4 invViewProj = viewProj.Inverse();
  bool skyInView = false;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      skyInView |= invViewProj.TransformPoint({x, y, 1}).y > invViewProj.TransformPoint({x, y, -1}).y;
  if (skyInView) {
    gl::UseProgram(s.sky.id);
    GlSetMat(s.sky.U("uInvViewProj"), invViewProj);
    GlSetColor3(s.sky.U("uTop"), rs.skyTop);
    GlSetColor3(s.sky.U("uHorizon"), rs.skyHorizon);
    GlSetColor3(s.sky.U("uFogColor"), rs.fogColor);
    s.worldDim.Apply(s.sky);
    gl::BindVertexArray(s.skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls++;
    gl::BindVertexArray(0);
  }

  // Blob shadows lie on the ground, so they go before anything see-through.
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  s.spriteVerts.clear();
  s.spriteBatches.clear();
  if (!s.blobs.empty()) {
    // Each is a soft ellipse from the feet along the light's way over the
    // ground, as long as the sun's height makes a standing figure's shadow.
    Vec3 along{sunDir.x, 0, sunDir.z};
    float flat = along.Length();
    along = flat > 1e-3f ? along / flat : Vec3{0, 0, 1};
    const float slope = flat / std::max(std::fabs(sunDir.y), 0.2f);
    const Vec3 side{-along.z, 0, along.x};
    for (const Impl::Blob& b : s.blobs) {
      float len = b.height * slope;
      Vec3 mid = b.at + along * (len * 0.5f) + Vec3{0, 0.02f, 0};
      Vec3 a = along * (len * 0.5f + b.radius), w = side * b.radius;
      Vec3 corners[4] = {mid - a - w, mid + a - w, mid + a + w, mid - a + w};
      PushSprite(s, s.blob.get(), corners, {0, 0}, {1, 1}, Color{0.04f, 0.05f, 0.1f, b.strength});
    }
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1.0f, -2.0f);
    DrawSprites(s, viewProj, camPos, rs, {}, stats);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    stats.blobs = int(s.blobs.size());
  }

  // Transparent meshes, then camera-facing sprites, without depth writes.
  gl::UseProgram(meshProg.id);
  gl::Enable(GL_CULL_FACE);
  current = &meshProg;
  DrawBatches(s, meshProg, s.batches, true, stats, false, pick);

  s.spriteVerts.clear();
  s.spriteBatches.clear();
  gl::Disable(GL_CULL_FACE);
  auto quad = [&](Vec3 center, float w, float h, Vec3 corners[4]) {
    Vec3 r = camRight * (w * 0.5f), u = camUp * (h * 0.5f);
    corners[0] = center - r - u;
    corners[1] = center + r - u;
    corners[2] = center + r + u;
    corners[3] = center - r + u;
  };
  auto visible = [&](Vec3 p, float size) { return GlBoxVisible(planes, p, Vec3{size, size, size}); };
  for (ParticleEffect* pe : engine.FindAll<ParticleEffect>()) {
    for (const Particle& p : pe->particles()) {
      if (p.size <= 0 || !visible(p.position, p.size)) continue;
      Vec3 corners[4];
      quad(p.position, p.size, p.size, corners);
      PushSprite(s, s.softDisc.get(), corners, {0, 0}, {1, 1}, p.color);
    }
  }
  std::vector<UiImagePtr> keepAlive;
  for (Billboard* b : engine.FindAll<Billboard>()) {
    if (!b->enabled()) continue;
    Vec3 p = b->transform().position();
    if (!visible(p, b->size)) continue;
    RenderImageSources::Region reg;
    if (!(images.sprite && images.sprite(b->sprite, reg) && reg.image)) reg = {s.disc, {0, 0}, {1, 1}};
    keepAlive.push_back(reg.image);
    Vec3 corners[4];
    quad(p, b->size, b->size, corners);
    PushSprite(s, reg.image.get(), corners, reg.uvMin, reg.uvMax, b->color);
  }
  // Texts drawn on top come last, in batches of their own, with no depth test.
  size_t onTopFirst = SIZE_MAX;
  if (images.text) {
    std::vector<WorldText*> texts;
    for (WorldText* t : engine.FindAll<WorldText>())
      if (!t->drawOnTop) texts.push_back(t);
    const size_t underneath = texts.size();
    for (WorldText* t : engine.FindAll<WorldText>())
      if (t->drawOnTop) texts.push_back(t);
    for (size_t i = 0; i < texts.size(); ++i) {
      WorldText* t = texts[i];
      if (i == underneath) {
        onTopFirst = s.spriteVerts.size();
        s.spriteBatches.push_back({nullptr, onTopFirst, 0});
      }
      if (!t->enabled() || t->text.empty()) continue;
      Vec3 p = t->transform().position();
      if (!visible(p, t->worldHeight * 4)) continue;
      RenderImageSources::Region reg;
      if (!images.text(*t, reg) || !reg.image) continue;
      keepAlive.push_back(reg.image);
      float pw = (reg.uvMax.x - reg.uvMin.x) * float(reg.image->width);
      float ph = (reg.uvMax.y - reg.uvMin.y) * float(reg.image->height);
      float h = t->worldHeight, w = ph > 0 ? h * pw / ph : h;
      Vec3 corners[4];
      if (t->faceCamera) {
        quad(p, w, h, corners);
      } else {
        Vec3 r = t->transform().right() * (w * 0.5f), u = t->transform().up() * (h * 0.5f);
        corners[0] = p - r - u;
        corners[1] = p + r - u;
        corners[2] = p + r + u;
        corners[3] = p - r + u;
      }
      PushSprite(s, reg.image.get(), corners, reg.uvMin, reg.uvMax, t->color);
    }
  }
  DrawSprites(s, viewProj, camPos, rs, keepAlive, stats, onTopFirst);
  lap(stats.blendMs);
  gl::DepthMask(GL_TRUE);

  // ---- resolve the multisampled image into the window ----
  if (msaa) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, s.msFbo);
    if (s.resolveFbo) {
      gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
      gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      gl::BindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    }
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // ---- screen overlay: off-screen markers, then the UI ----
  s.uiVerts.clear();
  s.uiBatches.clear();
  // The markers lie under every quad of the UI.
  s.uiDims.push_back(s.worldDim);
  s.uiDimNow = int(s.uiDims.size()) - 1;
  std::vector<UiImagePtr> uiKeep;
  const Vec2 screen{float(width), float(height)};
  if (cam) {
    std::vector<OffscreenMarker*> marked;
    std::vector<EdgeMarker> places;
    for (OffscreenMarker* m : engine.FindAll<OffscreenMarker>()) {
      EdgeMarker place;
      if (m->enabled() && PlaceEdgeMarker(cam->WorldToScreen(m->transform().position(), screen), screen, place,
                                          rs.markerKeepTop, rs.markerKeepBottom)) {
        marked.push_back(m);
        places.push_back(place);
      }
    }
    SpreadEdgeMarkers(places, screen, rs.markerKeepTop, rs.markerKeepBottom, rs.markerKeepOut);
    for (size_t mi = 0; mi < marked.size(); ++mi) {
      OffscreenMarker* m = marked[mi];
      const Vec2 at = places[mi].at, dir = places[mi].dir;
      const float icon = places[mi].icon;
      RenderImageSources::Region reg;
      if (!(images.sprite && !m->sprite.empty() && images.sprite(m->sprite, reg) && reg.image))
        reg = {s.disc, {0, 0}, {1, 1}};
      uiKeep.push_back(reg.image);
      Vec2 ih{icon * 0.5f, icon * 0.5f};
      Vec2 ic[4] = {at - ih, {at.x + ih.x, at.y - ih.y}, at + ih, {at.x - ih.x, at.y + ih.y}};
      // A white backing disc so the icon reads on any ground.
      Vec2 bh = ih * 1.18f;
      Vec2 bc[4] = {at - bh, {at.x + bh.x, at.y - bh.y}, at + bh, {at.x - bh.x, at.y + bh.y}};
      PushUi(s, s.disc.get(), -1, bc, {0, 0}, {1, 1}, Color{1, 1, 1, 0.92f}, bh, 0, UiFill::None, 1);
      PushUi(s, reg.image.get(), -1, ic, reg.uvMin, reg.uvMax, m->color, ih, 0, UiFill::None, 1);
      // The arrow sits outside the icon, pointing at the object.
      Vec2 ac = at + dir * (icon * 0.85f);
      float as = icon * 0.45f;
      Vec2 fx = dir * as, fy = Vec2{-dir.y, dir.x} * as;
      Vec2 arr[4] = {ac - fx - fy, ac + fx - fy, ac + fx + fy, ac - fx + fy};
      RenderImageSources::Region areg{s.arrow, {0, 0}, {1, 1}};
      RenderImageSources::Region custom;
      if (images.sprite && !m->arrowSprite.empty() && images.sprite(m->arrowSprite, custom) && custom.image) {
        areg = custom;
        uiKeep.push_back(custom.image);
      }
      PushUi(s, areg.image.get(), -1, arr, areg.uvMin, areg.uvMax, m->color, {as, as}, 0, UiFill::None, 1);
    }
  }
  if (ui) {
    for (size_t qi = 0; qi < ui->quads.size(); ++qi) {
      const UiQuad& q = ui->quads[qi];
      if (q.color.a <= 0.001f || s.folded[qi]) continue;
      s.uiDimNow = s.quadDim[qi];
      if (q.fill != UiFill::None && q.fillAmount <= 0) continue;
      Vec2 c[4] = {q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}};
      Vec2 half = (q.max - q.min) * 0.5f;
      if (q.angle != 0) {
        // Clockwise on screen: with y down that is the usual rotation formula.
        Vec2 mid = (q.min + q.max) * 0.5f;
        float cs = std::cos(q.angle * kDeg2Rad), sn = std::sin(q.angle * kDeg2Rad);
        for (Vec2& v : c) {
          Vec2 d = v - mid;
          v = mid + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
        }
      }
      UiImage* img = q.image ? q.image.get() : nullptr;
      if (q.image) uiKeep.push_back(q.image);
      int clip = q.clipIndex >= 0 && q.clipIndex < int(ui->clips.size()) ? q.clipIndex : -1;
      // A plain quad under a backdrop takes the change in its colour; an
      // image takes it in the shader.
      const Color colour = img ? q.color : s.uiDims[size_t(s.uiDimNow)].On(q.color);
      if (!img) s.uiDimNow = 0;
      PushUi(s, img, clip, c, q.uvMin, q.uvMax, colour, half, q.cornerRadius, q.fill, q.fillAmount, q.rays);
    }
  }
  if (!s.uiVerts.empty()) {
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Impl::Program& p : s.ui) {
      gl::UseProgram(p.id);
      gl::Uniform2f(p.U("uScreen"), screen.x, screen.y);
      gl::Uniform1i(p.U("uTex"), 0);
    }
    int kindNow = kUiKinds - 1;
    gl::BindVertexArray(s.uiVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    size_t bytes = s.uiVerts.size() * sizeof(UiVertex);
    if (bytes > s.uiCapacity) {
      s.uiCapacity = std::max(bytes, s.uiCapacity * 2);
      gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.uiCapacity), nullptr, GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), s.uiVerts.data());
    auto findImage = [&](UiImage* p) -> UiImagePtr {
      for (auto* own : {&s.disc, &s.arrow, &s.softDisc})
        if (own->get() == p) return *own;
      for (auto& k : uiKeep)
        if (k.get() == p) return k;
      return nullptr;
    };
    int clipNow = -2;
    int dimNow[kUiKinds] = {-1, -1, -1, -1};
    UiImage* lastImage = nullptr;
    GLuint lastTex = 0;
    for (auto& b : s.uiBatches) {
      if (b.clip != clipNow) {
        if (b.clip < 0) {
          gl::Disable(GL_SCISSOR_TEST);
        } else {
          const UiClip& c = ui->clips[size_t(b.clip)];
          int x0 = int(std::floor(c.min.x)), y0 = int(std::floor(c.min.y));
          int x1 = int(std::ceil(c.max.x)), y1 = int(std::ceil(c.max.y));
          gl::Enable(GL_SCISSOR_TEST);
          gl::Scissor(x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        }
        clipNow = b.clip;
      }
      GLuint tex = 0;
      if (b.image) {
        if (b.image == lastImage) {
          tex = lastTex;
        } else {
          UiImagePtr img = findImage(b.image);
          tex = img ? GetTexture(s, img) : 0;
        }
        if (!tex) continue;
        gl::BindTexture(GL_TEXTURE_2D, tex);
        lastImage = b.image;
        lastTex = tex;
      }
      if (b.kind != kindNow) {
        gl::UseProgram(s.ui[b.kind].id);
        kindNow = b.kind;
      }
      if (b.dim != dimNow[b.kind]) {
        s.uiDims[size_t(b.dim)].Apply(s.ui[b.kind]);
        dimNow[b.kind] = b.dim;
      }
      gl::DrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
      stats.drawCalls++;
    }
    gl::Disable(GL_SCISSOR_TEST);
  }
  gl::BindVertexArray(0);
  gl::UseProgram(0);
  lap(stats.uiMs);
  stats.totalMs = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
  RenderStats::Last() = stats;
}

bool GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (gl::GetError() != GL_NO_ERROR) {
    Log::Error("Reading the frame back failed");
    return false;
  }
  rgba.resize(raw.size());
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no meaningful alpha
  return true;
}

}  // namespace hb
