#pragma once
// The windowed main loop: window and GL context, event pump, engine frames,
// rendering with the UI on top, screenshots. (The F1 debug panel is a scene
// object of the gameplay scene: world::BuildDebugPanel.)
//
// Timing: a normal run uses the measured frame time, vsync and a frame cap at
// Application::targetFrameRate. A screenshot run (--screenshot FILE --frames
// N) steps fixed 1/60 s frames as fast as it can, so the N-th frame always
// shows the same game moment, then writes it and exits.
// Exit codes: 0 done, 1 no window or GL context could be made, 2 the
// screenshot could not be written.
struct Options;

int RunWindowed(const Options& options);

#ifdef HB_WINDOWED
namespace hb {
class GlRenderer;
}
// Gives the renderer the UI's sprite atlas and text rasteriser (world texts).
void ConnectRendererImages(hb::GlRenderer& renderer);
#endif
