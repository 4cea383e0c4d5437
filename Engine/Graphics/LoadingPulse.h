#pragma once
// The loading screen's work-unit counter, called once per shader compiled and texture loaded.
// The loading screen defines it; until it is linked in, a no-op stands in (LoadingPulse.cpp).
namespace Vorn::Loading {
void Pulse();
}
