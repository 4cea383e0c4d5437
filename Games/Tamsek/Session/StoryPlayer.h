#pragma once
// The story player's state: the staged scene, its clock and how it was opened, the films opened so
// far, and the credits shown over the ending's last picture. The session stages, plays and ends
// scenes (Session/StoryPlayer.cpp, StoryRender.cpp, CreditsDraw.cpp); the clock is the player's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/BrandLogo.h"
#include "Games/Tamsek/Menus/Screen.h"
#include "Games/Tamsek/Play/CreditsScreen.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/Story/CinematicScene.h"
#include "Games/Tamsek/Story/Credits.h"

namespace Tamsek {

struct StoryPlayer {
    Screen returnTo = Screen::Play;        // the screen shown when the scene ends
    std::string scene;                     // the staged scene's script path
    std::unique_ptr<StudioPreview> stage;  // the staged current scene
    std::unique_ptr<Renderer> renderer;    // draws the stage's kitchen; rebuilt on each load
    float time = 0;
    bool record = false;  // the save records the scene when it ends, and the ending opens the credits
    bool paused = false;
    bool frozen = false;  // a --ui-screen film fixture holds its time
    double start = 0;     // the seconds a film fixture asked for
    bool seek = false;
    std::vector<std::string> started;  // every film opened, in order
    Credits credits;
    CreditsRoll roll;
    Vorn::App::BrandLogo engineLogo;
    Screen creditsReturn = Screen::Title;

    // A new scene's clock from its start, running.
    void Begin(Screen returnTo, bool record);
    // Steps the clock by dt (at most 0.1 s) up to the scene's end and calls play for every line
    // it passes; lines are in file order, which is time order, so a long frame skips none.
    void Advance(float dt, const std::function<void(const std::string&)>& play);
    bool Ended() const { return stage && time >= stage->scene.duration; }
};

}  // namespace Tamsek
