#pragma once
#include "app/Options.h"

// Runs the game without a window or sound card for the given game seconds.
int RunHeadless(const Options& options);

// Shared start-up of both runs: log file, settings store, network override.
// Returns false (after logging why) when the data folder cannot be used.
bool SetUpServices(const Options& options);
