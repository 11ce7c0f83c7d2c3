#include "platform/render/gl/GlCommon.h"

#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/gl/GlApi.h"

namespace hb {
namespace {

GLuint CompileShader(GLenum type, const char* body, bool gles, const char* what) {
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

GLint GlProgram::U(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  GLint loc = gl::GetUniformLocation(id, name);
  uniforms[name] = loc;
  return loc;
}

bool GlProgram::Build(const char* vs, const char* fs, bool gles, const char* what) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, gles, what);
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, gles, what);
  if (!v || !f) return false;
  id = gl::CreateProgram();
  gl::AttachShader(id, v);
  gl::AttachShader(id, f);
  gl::LinkProgram(id);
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
  uniforms.clear();
}

void GlSetMat(GLint loc, const Mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, m.m); }
void GlSetColor3(GLint loc, Color c) { gl::Uniform3f(loc, c.r, c.g, c.b); }

void GlMakeVertexArray(GLuint& vao, GLuint& vbo, GLsizei stride, std::initializer_list<GlAttrib> attribs,
                       const void* data, size_t bytes) {
  gl::GenVertexArrays(1, &vao);
  gl::BindVertexArray(vao);
  gl::GenBuffers(1, &vbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  if (data) gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  for (const GlAttrib& a : attribs) {
    gl::EnableVertexAttribArray(a.location);
    gl::VertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride, (void*)a.offset);
  }
}

void GlDeleteVertexArray(GLuint& vao, GLuint& vbo) {
  gl::DeleteVertexArrays(1, &vao);
  gl::DeleteBuffers(1, &vbo);
  vao = vbo = 0;
}

void GlTexImageRgba(int width, int height, const void* rgba, GLenum wrap) {
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
}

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
    if (len < 1e-12f) len = 1;
    out[k] = {n / len, p[k][3] / len};
  }
}

bool GlBoxVisible(const GlPlane planes[6], Vec3 c, Vec3 e) {
  for (int k = 0; k < 6; ++k) {
    const GlPlane& p = planes[k];
    float r = e.x * std::fabs(p.n.x) + e.y * std::fabs(p.n.y) + e.z * std::fabs(p.n.z);
    if (Dot(p.n, c) + p.d < -r) return false;
  }
  return true;
}

}  // namespace hb
