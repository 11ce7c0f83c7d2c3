#pragma once
// The bot's farm goals: plant and harvest the fields, collect from the
// animals, fetch feed from a pile and hand it to a pen or a factory.
class AutoplayBot;

void AddFarmAutoplayGoals(AutoplayBot& bot);
