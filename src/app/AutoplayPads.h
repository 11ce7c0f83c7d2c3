#pragma once
// The bot's pad goal: walk to the offered pad once the purse covers a good
// part of it and stand there until it opens (or the purse is empty).
class AutoplayBot;

void AddPadAutoplayGoals(AutoplayBot& bot);
