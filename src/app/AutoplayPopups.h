#pragma once
// The bot's hands on the popups: it takes the level-up reward (three times
// the money when a rewarded ad is ready) and buys an upgrade through the
// upgrade screen when one is affordable and small beside the pad it saves
// for. Taps, not walks, so they run beside the walking goals.
class AutoplayBot;

void AddPopupsAutoplay(AutoplayBot& bot);
