#pragma once
// The bot's hands on the reward buttons: it spins the first-run wheel, opens
// the wheel for every free spin, presses an idle boost while a rewarded ad
// is ready, and sits through ad cards (closing them once they allow it).
// These are taps, not walks, so they run beside the walking goals.
class AutoplayBot;

void AddRewardsAutoplay(AutoplayBot& bot);
