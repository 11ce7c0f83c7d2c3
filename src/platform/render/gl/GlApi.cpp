/*
 * Holds the one definition of each GL function pointer and fills them all from the caller's lookup
 * function; they start null, so nothing in hb::gl may be called before Load has succeeded.
 */
#include "platform/render/gl/GlApi.h"

#include "platform/core/Log.h"

namespace hb::gl {

#define HB_GL_DEFINE(UP, Name) PFNGL##UP##PROC Name = nullptr;
HB_GL_FUNCTIONS(HB_GL_DEFINE)
#undef HB_GL_DEFINE

bool Load(void* (*getProcAddress)(const char*)) {
  // A missing function only clears this flag, so one run logs every missing name.
  bool ok = true;
#define HB_GL_LOAD(UP, Name)                                                   \
  Name = reinterpret_cast<PFNGL##UP##PROC>(getProcAddress("gl" #Name));       \
  if (!Name) {                                                                 \
    Log::Error(std::string("OpenGL function missing: gl") + #Name);            \
    ok = false;                                                                \
  }
  HB_GL_FUNCTIONS(HB_GL_LOAD)
#undef HB_GL_LOAD
  return ok;
}

}  // namespace hb::gl
