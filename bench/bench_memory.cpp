// The game's own memory in a window, against a bare SDL + OpenGL program on
// the same driver, in one run: each runs in a child process of its own (the
// bare one opens the same window and context and clears and swaps; the game
// plays the gameplay scene for a few seconds) and the peak
// resident size of each is read when it ends. The difference is what the
// game itself holds: meshes, textures, sounds, text images, the scene.
// For information a third child draws one lit triangle with one small
// program: on a software rasteriser that alone costs several MB (the shader
// compiler's and JIT's code and state), which no game that shades at all can
// avoid; `game_own_vs_lit_triangle_mb` is the game's share above that.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_memory
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Options.h"
#include "app/WindowedRun.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlCommon.h"

namespace {

constexpr int kFrames = 240;
constexpr double kSeconds = 6;

int BareProgram() {
  hb::SdlWindow window;
  hb::WindowConfig wc;
  wc.vsync = false;
  if (!window.Open(wc)) return 1;
  for (int i = 0; i < kFrames; ++i) {
    hb::gl::ClearColor(0.2f, 0.5f, 0.8f, 1);
    hb::gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
  }
  window.Close();
  return 0;
}

int LitTriangleProgram() {
  hb::SdlWindow window;
  hb::WindowConfig wc;
  wc.vsync = false;
  if (!window.Open(wc)) return 1;
  hb::GlProgram program;
  const char* vs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
out vec3 vColor;
void main() {
  float ndl = max(dot(normalize(aNormal), normalize(vec3(0.4, 1.0, 0.3))), 0.0);
  vColor = vec3(0.9, 0.6, 0.3) * (0.3 + 0.7 * ndl);
  gl_Position = vec4(aPos, 1.0);
}
)";
  const char* fs = R"(
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";
  if (!program.Build(vs, fs, window.gles(), "Lit triangle")) return 1;
  const float tri[] = {-0.5f, -0.5f, 0, 0, 0, 1, 0.5f, -0.5f, 0, 0, 1, 1, 0, 0.5f, 0, 1, 0, 1};
  GLuint vao = 0, vbo = 0;
  hb::GlMakeVertexArray(vao, vbo, 6 * sizeof(float), {{0, 3, 0}, {1, 3, 3 * sizeof(float)}}, tri, sizeof tri);
  for (int i = 0; i < kFrames; ++i) {
    hb::gl::ClearColor(0.2f, 0.5f, 0.8f, 1);
    hb::gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hb::gl::UseProgram(program.id);
    hb::gl::DrawArrays(GL_TRIANGLES, 0, 3);
    window.Swap();
  }
  hb::GlDeleteVertexArray(vao, vbo);
  program.Release();
  window.Close();
  return 0;
}

// The game as played for a few seconds: not a screenshot run, whose picture
// read back and encoded at the end (some 20 MB at 1280×720) is no part of
// what a player's game holds.
int Game(const std::string& dir) {
  Options o;
  o.quiet = true;
  o.dataDir = dir + "/data";
  o.seconds = kSeconds;
  o.scene = "Haybrook";
  return RunWindowed(o);
}

// Runs `fn` in a child process; its peak resident size in MB, or -1.
template <class Fn>
double PeakMb(Fn fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  if (pid < 0) return -1;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(use.ru_maxrss) / 1024.0;
}

void BM_WindowedMemory(benchmark::State& state) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("hb_bench_memory_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  double bare = 0, lit = 0, first = 0, game = 0;
  for (auto _ : state) {
    bare = PeakMb(BareProgram);
    lit = PeakMb(LitTriangleProgram);
    // The first start in a fresh data folder also bakes the navigation mesh
    // (and caches it); the figure that counts is a start after that.
    first = PeakMb([&] { return Game(dir); });
    game = PeakMb([&] { return Game(dir); });
  }
  std::filesystem::remove_all(dir);
  if (bare < 0 || lit < 0 || first < 0 || game < 0) {
    state.SkipWithError("a child could not open a window (run under xvfb-run)");
    return;
  }
  state.counters["bare_sdl_gl_mb"] = bare;
  state.counters["game_first_start_mb"] = first;
  state.counters["game_mb"] = game;
  state.counters["game_own_mb"] = game - bare;
  state.counters["lit_triangle_mb"] = lit;
  state.counters["game_own_vs_lit_triangle_mb"] = game - lit;
}
BENCHMARK(BM_WindowedMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
