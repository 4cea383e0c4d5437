#pragma once
// A stand-in session for a game whose code is not in the build yet: it keeps the settings it
// is given, draws a plain background and says in its ready line which game is missing.
// Each game's placeholder goes away with the change that builds that game.
#include <string>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"

namespace Vorn::Games {

class PlaceholderSession : public IGame {
public:
    PlaceholderSession(std::string gameName, GameSpec spec, std::string savePath);

    const std::string& GameName() const { return gameName_; }
    const GameSpec& Spec() const { return spec_; }

    std::string TitleSuffix() override;
    std::string ReadyText() override;  // "<game> is not built yet"
    void ApplySettings(const Settings::UserSettings& settings) override;
    Settings::UserSettings GetSettings() override;
    bool IsPaused() override;
    void SetPaused(GLFWwindow* window, bool paused) override;
    void HandleKeys(GLFWwindow* window) override;
    void Update(float dt, const Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override;
    bool CapturesMouse() override;  // false: there is nothing to steer

private:
    std::string gameName_;
    GameSpec spec_;
    std::string savePath_;
    Settings::UserSettings settings_;
    bool paused_ = false;
};

}  // namespace Vorn::Games
