#pragma once
// The bot's hands on the popups: it takes the level-up reward (three times
// the money when a rewarded ad is ready) and buys an upgrade through the
// upgrade screen when one is affordable and small beside the pad it saves
// for. Taps, not walks, so they run beside the walking goals.
class AutoplayBot;
class LevelMangament;

void AddPopupsAutoplay(AutoplayBot& bot);

// The open line whose next upgrade is affordable and cheap beside the pad on
// offer, the cheapest first; none while the player stands on a money pad that
// still owes, which takes the money while the upgrade screen slides in.
LevelMangament* AffordableUpgrade();
