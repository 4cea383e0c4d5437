#pragma once
// The loading screen's work-unit counter and step log, callable from every loader: once per
// shader compiled, texture loaded, sound or script read, and once per named start-up step.
// Both do nothing unless the loading screen (Engine/App/LoadingScreen) is up and the caller is
// its thread; the screen connects itself through SetLoadingSink while it runs.
#include <string>

namespace Vorn::Loading {

void Pulse();
// Logs the step's duration since the last step, then pulses. `text` is for the caller's own use.
void Step(const std::string& name, const std::string& text = {});

struct LoadingSink {
    void (*pulse)() = nullptr;
    void (*step)(const std::string& name) = nullptr;
};
// Null (the default) disconnects.
void SetLoadingSink(const LoadingSink* sink);

}  // namespace Vorn::Loading
