/*
 * Sets the application's target frame rate once, on creation.
 */
#include "game/shell/AppFps.h"

#include "platform/app/Application.h"

void AppFps::OnCreate() { hb::Application::targetFrameRate = 60; }
