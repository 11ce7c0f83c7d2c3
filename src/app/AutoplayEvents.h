#pragma once
// The bot's event goals: take the delivery car when there is much to carry,
// and put the zombie to sleep while it drains the money. PressThroughMenus
// lets a windowed bot get from the boot scene into the game: it accepts the
// consent panel and presses the menu's start control.
class AutoplayBot;
namespace hb {
class Engine;
}

void AddEventsAutoplayGoals(AutoplayBot& bot);
// One frame of the bot before the gameplay scene; true once it pressed something.
bool PressThroughMenus(hb::Engine& engine);
