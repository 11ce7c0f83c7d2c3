/*
 * Wraps the OpenGL set-up the drawers share and holds the lighting shader text they compile in.
 * GlProgram compiles and links the stages, and the drawers then fill its uniforms through U. The
 * setters and both Apply methods write to the program in use, so the program passed in must
 * already be current. GlDim carries the backdrops' colour change into GlSunAndFog and the shaders,
 * while GlFrustumPlanes prepares the planes GlBoxVisible tests against.
 */
#include "platform/render/gl/GlCommon.h"

#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/gl/GlApi.h"

namespace hb {
namespace {

// GLSL wants #version before anything else, so `body` must not bring its own; callers put their
// #define lines at the start of `body`. Returns 0, which is never a valid shader name, on failure.
GLuint CompileShader(GLenum type, const std::string& body, bool gles, const char* what) {
  // ES gives fragment shaders no default float precision and sampler2DShadow none in either stage,
  // so they would not compile without these lines.
  std::string src = gles ? "#version 300 es\nprecision highp float;\nprecision "
                           "highp sampler2DShadow;\n"
                           "precision mediump sampler2D;\n"
                         : "#version 330 core\n";
  src += body;
  GLuint s = gl::CreateShader(type);
  const char* p = src.c_str();
  gl::ShaderSource(s, 1, &p, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string(what) + " compile failed: " + log);
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// A name the program does not use gives -1, which is cached as well. OpenGL ignores writes to -1,
// so callers may set uniforms that a variant has compiled out, such as uFogColor under NO_FOG.
GLint GlProgram::U(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  GLint loc = gl::GetUniformLocation(id, name);
  uniforms[name] = loc;
  return loc;
}

bool GlProgram::Build(const std::string& vs, const std::string& fs, bool gles, const char* what) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, gles, what);
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, gles, what);
  if (!v || !f) return false;
  id = gl::CreateProgram();
  gl::AttachShader(id, v);
  gl::AttachShader(id, f);
  gl::LinkProgram(id);
  // Attached shaders are only marked here and go away with the program.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetProgramInfoLog(id, sizeof log, nullptr, log);
    Log::Error(std::string(what) + " link failed: " + log);
    return false;
  }
  return true;
}

void GlProgram::Release() {
  if (id) gl::DeleteProgram(id);
  id = 0;
  // Locations belong to one linked program, so they must not outlive it.
  uniforms.clear();
}

void GlSetMat(GLint loc, const Mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, m.m); }

GlDim GlDim::Over(Color c) {
  const float a = Clamp01(c.a);
  return {1 - a, {c.r * a, c.g * a, c.b * a}};
}

// Puts this change inside the next: (c * scale + add) * after.scale + after.add. Order matters:
// half black then half white adds 0.5, the other way round 0.25; both scale by 0.25.
GlDim GlDim::Then(const GlDim& after) const {
  return {
      scale * after.scale,
      {add[0] * after.scale + after.add[0], add[1] * after.scale + after.add[1], add[2] * after.scale + after.add[2]}};
}

Color GlDim::On(Color c) const { return {c.r * scale + add[0], c.g * scale + add[1], c.b * scale + add[2], c.a}; }

void GlDim::Apply(GlProgram& p) const { gl::Uniform4f(p.U("uDim"), add[0], add[1], add[2], scale); }
void GlSetColor3(GLint loc, Color c) { gl::Uniform3f(loc, c.r, c.g, c.b); }

// VertexAttribPointer records the buffer bound at that moment, so the buffer is bound before the
// loop. Without data the buffer has no storage until the caller allocates it.
void GlMakeVertexArray(GLuint& vao, GLuint& vbo, GLsizei stride, std::initializer_list<GlAttrib> attribs,
                       const void* data, size_t bytes) {
  gl::GenVertexArrays(1, &vao);
  gl::BindVertexArray(vao);
  gl::GenBuffers(1, &vbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  if (data) gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  for (const GlAttrib& a : attribs) {
    gl::EnableVertexAttribArray(a.location);
    gl::VertexAttribPointer(a.location, a.components, a.type, a.normalized, stride, (void*)a.offset);
  }
}

void GlDeleteVertexArray(GLuint& vao, GLuint& vbo) {
  gl::DeleteVertexArrays(1, &vao);
  gl::DeleteBuffers(1, &vbo);
  // Deleting the name 0 does nothing, so a second call is harmless.
  vao = vbo = 0;
}

void GlTexImageRgba(int width, int height, const void* rgba, GLenum wrap) {
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The default minifying filter expects mipmaps; with only level 0 supplied, the texture would be
  // incomplete without this.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
}

// A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's last row
// plus or minus another row. With the identity matrix p[0] is (1, 0, 0, 1), meaning x >= -1, and
// p[1] is (-1, 0, 0, 1), meaning x <= 1.
void GlFrustumPlanes(const Mat4& m, GlPlane out[6]) {
  auto row = [&](int r) { return std::array<float, 4>{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<float, 4> p[6];
  for (int i = 0; i < 4; ++i) {
    p[0][i] = r3[i] + r0[i];
    p[1][i] = r3[i] - r0[i];
    p[2][i] = r3[i] + r1[i];
    p[3][i] = r3[i] - r1[i];
    p[4][i] = r3[i] + r2[i];
    p[5][i] = r3[i] - r2[i];
  }
  for (int k = 0; k < 6; ++k) {
    Vec3 n{p[k][0], p[k][1], p[k][2]};
    float len = n.Length();
    // A plane without a direction keeps its values instead of being divided by zero.
    if (len < 1e-12f) len = 1;
    out[k] = {n / len, p[k][3] / len};
  }
}

bool GlBoxVisible(const GlPlane planes[6], Vec3 c, Vec3 e) {
  for (int k = 0; k < 6; ++k) {
    const GlPlane& p = planes[k];
    // How far the box reaches along the normal. With n = (1, 0, 0) and e.x = 2, a centre 1.5
    // behind the plane still counts as visible, one 2.5 behind does not. A box outside near a
    // frustum corner may still pass, which costs a draw but loses nothing.
    float r = e.x * std::fabs(p.n.x) + e.y * std::fabs(p.n.y) + e.z * std::fabs(p.n.z);
    if (Dot(p.n, c) + p.d < -r) return false;
  }
  return true;
}

// The sun's share is split so that shadow does not flatten a face: facing the sun, 0.132 stays in
// shadow and 0.468 more arrives where it is lit, 0.6 together. The bias grows from 0.0008 facing
// the sun to 0.0028 edge-on. There is no divide by w, so uLightViewProj must be orthographic.
const char* const kGlSunAndFogVS = R"(
uniform mat4 uLightViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
uniform vec4 uFogPlane;
uniform vec4 uDim;
// FLAT_FACES: every face has one normal and one colour, so its light is the
// same all over it and is taken from its triangles' last corners rather than
// interpolated (a rasteriser then sets up and steps four values a pixel, not
// eleven). The shadow bias goes with the light, so the other corners need
// only their place and may be shared by the faces that meet there.
#ifdef FLAT_FACES
flat out vec3 vBase;  // the colour in shadow
flat out vec4 vSun;   // what the sun adds where it reaches; the shadow bias
#else
out vec3 vBase;
out vec3 vSun;
#endif
// NO_FOG: for what lies nearer than the fog begins.
#ifdef NO_FOG
out vec3 vLightFog;  // shadow map coordinates and depth
#else
out vec4 vLightFog;  // shadow map coordinates and depth; the fog
#endif
void SunAndFog(vec3 world, vec3 N, vec3 albedo) {
  float ndl = max(dot(N, -uSunDir), 0.0);
  vec3 amb = mix(uGroundAmb, uSkyAmb, N.y * 0.5 + 0.5);
  vBase = albedo * (amb * 0.56 + uSunColor * (ndl * 0.132));
  vSun.rgb = albedo * uSunColor * (ndl * 0.468);
  // The backdrops' change of colour; its added part goes per pixel where the
  // colour does (PIXEL_ALBEDO).
  vBase *= uDim.w;
  vSun.rgb *= uDim.w;
#ifndef PIXEL_ALBEDO
  vBase += uDim.rgb;
#endif
  vec3 lp = (uLightViewProj * vec4(world, 1.0)).xyz * 0.5 + 0.5;
  float bias = 0.0008 + 0.002 * (1.0 - ndl);
  // Fog: linear in the position, so exact per vertex; clamped per pixel, as
  // a large triangle may reach from before the fog into it.
  float fog = dot(world, uFogPlane.xyz) + uFogPlane.w;
#ifdef FLAT_FACES
  vSun.w = bias;
#ifdef NO_FOG
  vLightFog = lp;
#else
  vLightFog = vec4(lp, fog);
#endif
#elif defined(NO_FOG)
  vLightFog = vec3(lp.xy, min(lp.z - bias, 1.0));
#else
  vLightFog = vec4(lp.xy, min(lp.z - bias, 1.0), fog);
#endif
}
)";

// The shader twin of GlDim::On. Uniforms start at zero, so a program that never had uDim set draws
// black.
const char* const kGlDimFS = R"(
uniform vec4 uDim;
vec3 Dimmed(vec3 c) { return c * uDim.w + uDim.rgb; }
)";

// The inputs must match the vertex stage, so both need the same defines. Under PIXEL_ALBEDO the
// dim's added part comes after the multiplication, or the albedo would tint it.
const char* const kGlSunAndFogFS = R"(
#ifdef FLAT_FACES
flat in vec3 vBase;
flat in vec4 vSun;
#else
in vec3 vBase;
in vec3 vSun;
#endif
#ifdef NO_FOG
in vec3 vLightFog;
#else
in vec4 vLightFog;
#endif
uniform sampler2DShadow uShadow;
uniform vec3 uFogColor;
#ifdef PIXEL_ALBEDO
uniform vec4 uDim;
#endif
vec3 Lit(vec3 albedo) {
  // One tap of the hardware's 2x2 comparison: the map is coarse enough that
  // its bilinear step is the penumbra.
#ifdef FLAT_FACES
  vec3 col = albedo * (vBase + vSun.rgb * texture(uShadow, vec3(vLightFog.xy, min(vLightFog.z - vSun.w, 1.0))));
#else
  vec3 col = albedo * (vBase + vSun * texture(uShadow, vLightFog.xyz));
#endif
#ifdef PIXEL_ALBEDO
  col += uDim.rgb;
#endif
#ifdef NO_FOG
  return col;
#else
  return mix(col, uFogColor, clamp(vLightFog.w, 0.0, 1.0));
#endif
}
)";

void GlSunAndFog::Apply(GlProgram& p) const {
  GlSetMat(p.U("uLightViewProj"), lightViewProj);
  gl::Uniform3f(p.U("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
  GlSetColor3(p.U("uSunColor"), sunColor);
  GlSetColor3(p.U("uSkyAmb"), skyAmb);
  GlSetColor3(p.U("uGroundAmb"), groundAmb);
  // Lit mixes the fog in after the surface colour has been dimmed, so the fog colour has to arrive
  // dimmed too.
  GlSetColor3(p.U("uFogColor"), dim.On(fogColor));
  gl::Uniform4f(p.U("uFogPlane"), fogPlane[0], fogPlane[1], fogPlane[2], fogPlane[3]);
  dim.Apply(p);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex);
  gl::Uniform1i(p.U("uShadow"), 0);
}

}  // namespace hb
