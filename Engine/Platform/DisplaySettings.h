#pragma once
// The display part of the per-user settings: what the window applies and the post-processing
// reads. It lives below the shell so that the window can take it without a cycle.

namespace Vorn::Settings {

struct DisplaySettings {
    int mode = -1;  // -1 no wish, 0 windowed, 1 borderless
    int width = 1280;
    int height = 720;
    bool vsync = true;
    int frameLimit = 0;  // frames per second; 0 means no cap
    int msaa = 0;        // 0, 2, 4 or 8 samples
    float brightness = 1.0f;
    bool softLighting = true;
    bool crt = false;

    void Clamp();
};

}  // namespace Vorn::Settings
