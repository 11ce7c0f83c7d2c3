#pragma once
// When the settings store fell back to memory (the data folder cannot be
// used), the game scene says on screen that progress will not be saved.
namespace world {
// Builds the notice when the store has a problem; nothing otherwise.
void BuildSaveNotice();
} // namespace world
