/*
 * Declares one function pointer per OpenGL call from a single macro list, so callers write
 * gl::Clear where plain OpenGL has glClear. The list is expanded three times: here for the extern
 * declarations, and in GlApi.cpp for the definitions and for the lookups in Load. The pointers are
 * globals shared by the whole program, and Load has to fill them before the first call through any
 * of them.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded through the window's
// GetProcAddress so the same code runs on a desktop 3.3 core context and on an
// OpenGL ES 3.0 context (only functions present in both are listed).
#include <GL/glcorearb.h>

namespace hb::gl {

// Each entry gives the name twice because the preprocessor cannot change case: the capitals form
// the pointer type from glcorearb.h, the mixed case forms the variable and the looked-up string.
// X(CLEARCOLOR, ClearColor) becomes PFNGLCLEARCOLORPROC ClearColor, loaded from "glClearColor". A
// new function needs only a new entry here, but one that a context lacks makes Load return false
// there.
#define HB_GL_FUNCTIONS(X)                                                           \
  X(CLEAR, Clear) X(CLEARCOLOR, ClearColor) X(VIEWPORT, Viewport) X(ENABLE, Enable)   \
  X(DISABLE, Disable) X(BLENDFUNCSEPARATE, BlendFuncSeparate) X(DEPTHMASK, DepthMask) \
  X(DEPTHFUNC, DepthFunc) X(CULLFACE, CullFace) X(FRONTFACE, FrontFace)               \
  X(SCISSOR, Scissor) X(GETINTEGERV, GetIntegerv) X(GETSTRING, GetString)            \
  X(GETERROR, GetError) X(PIXELSTOREI, PixelStorei) X(READPIXELS, ReadPixels)         \
  X(READBUFFER, ReadBuffer) X(DRAWBUFFERS, DrawBuffers) X(GENTEXTURES, GenTextures)   \
  X(DELETETEXTURES, DeleteTextures) X(BINDTEXTURE, BindTexture)                       \
  X(TEXIMAGE2D, TexImage2D) X(TEXPARAMETERI, TexParameteri)                           \
  X(ACTIVETEXTURE, ActiveTexture) X(GENBUFFERS, GenBuffers)                           \
  X(DELETEBUFFERS, DeleteBuffers) X(BINDBUFFER, BindBuffer) X(BUFFERDATA, BufferData) \
  X(BUFFERSUBDATA, BufferSubData) X(GENVERTEXARRAYS, GenVertexArrays)                 \
  X(DELETEVERTEXARRAYS, DeleteVertexArrays) X(BINDVERTEXARRAY, BindVertexArray)       \
  X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)                                 \
  X(VERTEXATTRIBPOINTER, VertexAttribPointer) X(VERTEXATTRIBDIVISOR, VertexAttribDivisor) \
  X(DRAWELEMENTS, DrawElements) X(DRAWELEMENTSINSTANCED, DrawElementsInstanced)       \
  X(DRAWARRAYS, DrawArrays) X(CREATESHADER, CreateShader) X(SHADERSOURCE, ShaderSource) \
  X(COMPILESHADER, CompileShader) X(GETSHADERIV, GetShaderiv)                         \
  X(GETSHADERINFOLOG, GetShaderInfoLog) X(CREATEPROGRAM, CreateProgram)               \
  X(ATTACHSHADER, AttachShader) X(LINKPROGRAM, LinkProgram) X(GETPROGRAMIV, GetProgramiv) \
  X(GETPROGRAMINFOLOG, GetProgramInfoLog) X(DELETESHADER, DeleteShader)               \
  X(DELETEPROGRAM, DeleteProgram) X(USEPROGRAM, UseProgram)                           \
  X(GETUNIFORMLOCATION, GetUniformLocation) X(UNIFORM1I, Uniform1i)                   \
  X(UNIFORM1F, Uniform1f) X(UNIFORM2F, Uniform2f) X(UNIFORM3F, Uniform3f)             \
  X(UNIFORM4F, Uniform4f) X(UNIFORMMATRIX4FV, UniformMatrix4fv)                       \
  X(BINDATTRIBLOCATION, BindAttribLocation) X(GENFRAMEBUFFERS, GenFramebuffers)       \
  X(DELETEFRAMEBUFFERS, DeleteFramebuffers) X(BINDFRAMEBUFFER, BindFramebuffer)       \
  X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D)                                       \
  X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer)                                 \
  X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus) X(GENRENDERBUFFERS, GenRenderbuffers) \
  X(DELETERENDERBUFFERS, DeleteRenderbuffers) X(BINDRENDERBUFFER, BindRenderbuffer)   \
  X(RENDERBUFFERSTORAGEMULTISAMPLE, RenderbufferStorageMultisample)                   \
  X(BLITFRAMEBUFFER, BlitFramebuffer) X(POLYGONOFFSET, PolygonOffset)                 \
  X(COLORMASK, ColorMask) X(FINISH, Finish) X(UNIFORM2I, Uniform2i)                  \
  X(TEXSUBIMAGE2D, TexSubImage2D) X(COPYTEXSUBIMAGE2D, CopyTexSubImage2D)          \
  X(MAPBUFFERRANGE, MapBufferRange) X(UNMAPBUFFER, UnmapBuffer)

// The declarations are extern so that every file including this header uses the same pointers;
// without it each would define its own and the link would fail on duplicates.
#define HB_GL_DECLARE(UP, Name) extern PFNGL##UP##PROC Name;
HB_GL_FUNCTIONS(HB_GL_DECLARE)
#undef HB_GL_DECLARE

// Loads every entry point; returns false (and logs which) when one is missing.
bool Load(void* (*getProcAddress)(const char*));

}  // namespace hb::gl
