#pragma once
// Set-up shared by the OpenGL drawers (meshes, sprites and UI; the terrain):
// programs with their uniform locations, vertex arrays over one buffer,
// colour textures, and the view frustum test.
#include <GL/glcorearb.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"

namespace hb {

// A linked program; uniform locations are looked up once and kept.
struct GlProgram {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  GLint U(const char* name);
  // Compiles and links the two stages written in the common subset of GLSL
  // 3.30 and GLSL ES 3.00 (the version and precision lines go in front).
  // Failures are logged as "<what> compile failed: ..." / "<what> link failed: ...".
  bool Build(const std::string& vs, const std::string& fs, bool gles, const char* what = "Shader");
  void Release();
};

void GlSetMat(GLint loc, const Mat4& m);
void GlSetColor3(GLint loc, Color c);

// A see-through colour laid over the whole picture (the backdrop behind a
// popup) as what it does to each colour under it: c * scale + add. Blending
// mixes colours, and such a change passes through every mix, so the
// shaders can give what lies under it their colour already dimmed and the
// full-screen quad need not be blended over every pixel.
struct GlDim {
  float scale = 1;
  float add[3] = {0, 0, 0};
  static GlDim Over(Color overlay);      // what a layer of `overlay` does
  GlDim Then(const GlDim& after) const;  // this one, then `after` over it
  Color On(Color c) const;
  bool none() const { return scale == 1 && add[0] == 0 && add[1] == 0 && add[2] == 0; }
  void Apply(GlProgram& program) const;  // the uniform "uDim" (rgb: add, w: scale)
};
// `uniform vec4 uDim; vec3 Dimmed(vec3 c)`, for the shaders that do not take
// kGlSunAndFog* (which dim their light per vertex).
extern const char* const kGlDimFS;

// One attribute of an interleaved vertex, read by the shader as floats:
// stored as floats unless `type` says otherwise (`normalized` maps integers
// to 0..1 or -1..1).
struct GlAttrib {
  GLuint location;
  GLint components;
  size_t offset;
  GLenum type = GL_FLOAT;
  GLboolean normalized = GL_FALSE;
};
// A new vertex array over a new buffer holding `bytes` of `data` (none yet
// when data is null), with the given attributes. The array stays bound.
void GlMakeVertexArray(GLuint& vao, GLuint& vbo, GLsizei stride, std::initializer_list<GlAttrib> attribs,
                       const void* data = nullptr, size_t bytes = 0);
void GlDeleteVertexArray(GLuint& vao, GLuint& vbo);

// Fills the bound texture with an RGBA8 image, filtered linearly.
void GlTexImageRgba(int width, int height, const void* rgba, GLenum wrap);

// A plane of the view frustum (inside: n·p + d >= 0).
struct GlPlane {
  Vec3 n;
  float d;
};
void GlFrustumPlanes(const Mat4& viewProj, GlPlane out[6]);
// Whether a box (centre and half extents) reaches inside all six planes.
bool GlBoxVisible(const GlPlane planes[6], Vec3 center, Vec3 extent);

// The sun, the static shadow map and the fog, as every lit shader takes them.
// The look is flat-shaded, so light and fog are worked out per vertex: a
// pixel costs one shadow tap, one multiply-add and the fog mix. Fog goes by
// view depth, which is linear in the position, so the vertices' values
// interpolate exactly even across the largest ground triangle.
struct GlSunAndFog {
  Mat4 lightViewProj;
  Vec3 sunDir{0, -1, 0};
  Color sunColor, skyAmb, groundAmb, fogColor;
  float fogPlane[4] = {0, 0, 0, 0};  // dot(world, xyz) + w: 0 where the fog starts, 1 where it is full
  GLuint shadowTex = 0;              // a depth map with comparison on (a 1x1 lit one when there is none)
  GlDim dim;                         // the backdrops over the world
  // Sets the uniforms of the two snippets below and binds the map to unit 0.
  void Apply(GlProgram& program) const;
};
// Vertex stage: `void SunAndFog(vec3 world, vec3 normal, vec3 albedo)` fills
// the outputs the fragment stage's `vec3 Lit(vec3 albedo)` reads (albedo
// given per vertex, per pixel, or in both; the two multiply). A program whose
// fragment stage passes Lit() a colour other than 1 defines PIXEL_ALBEDO in
// both stages, so the backdrops' dim is right for it. A program whose faces
// are flat (one normal and one colour a face) defines FLAT_FACES in both.
extern const char* const kGlSunAndFogVS;
extern const char* const kGlSunAndFogFS;

}  // namespace hb
