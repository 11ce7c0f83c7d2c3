#pragma once
// The bot's staff goal: walk up to a hired hand that fell asleep and slap it
// awake.
class AutoplayBot;

void AddWorkersAutoplayGoals(AutoplayBot& bot);
