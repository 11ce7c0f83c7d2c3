#pragma once
// The bot's shop goals: stand at the checkout while customers wait, and walk
// over a money pile that holds money.
class AutoplayBot;

void AddShopAutoplayGoals(AutoplayBot& bot);
