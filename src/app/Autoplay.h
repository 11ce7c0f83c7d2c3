#pragma once
// The autoplay bot: plays the game through the same joystick axes a player
// uses (hb::Input's scripted stick), never by writing game state.
namespace hb {
class Engine;
}

// Adds the bot to the running gameplay scene (called by the headless and the
// windowed runs for --autoplay, after the "Haybrook" scene has loaded).
void StartAutoplay(hb::Engine& engine);
