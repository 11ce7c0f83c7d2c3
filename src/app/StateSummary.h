#pragma once
// The --state-out summary: one JSON object with the engine's counts and each
// subsystem's members (see StateSections.h).
#include <string>

#include <nlohmann/json.hpp>

namespace hb {
class Engine;
}

nlohmann::json BuildStateSummary(hb::Engine& engine, bool gameScene);
// Writes the summary; logs an error and returns false when the file cannot be written.
bool WriteStateSummary(const nlohmann::json& summary, const std::string& path);
