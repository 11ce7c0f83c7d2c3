#pragma once
// The bot's staff goal: walk up to a hired hand that fell asleep and slap it
// awake.
#include <cstdint>

class AutoplayBot;

void AddWorkersAutoplayGoals(AutoplayBot& bot);

// How quickly the bot wakes its staff: for every slap it gave, the seconds
// the hand had slept by then.
struct SlapReaction {
  int32_t slaps = 0;
  double totalSeconds = 0;
  double maxSeconds = 0;
  double meanSeconds() const { return slaps > 0 ? totalSeconds / slaps : 0.0; }
};

// The running bot's record; none while no bot runs.
const SlapReaction* BotSlapReaction();
