#pragma once
// A small engine demo for headless checks of the platform layer: a routine, a
// tween, a trigger pair and two agents walking around an obstacle.
#include <nlohmann/json.hpp>

void BuildDemoScene();
void WriteDemoState(nlohmann::json& out);
