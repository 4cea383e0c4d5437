#pragma once
// For the UI kit's tests: the painter fixture with the game's four UI faces loaded into its canvas.
#include <filesystem>
#include <string>

#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo::Testing {

// Loads the four faces into the canvas and points the kit at them.
inline void LoadUiFonts(Vorn::Canvas2D::Context& canvas) {
    const std::filesystem::path dir = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Fonts";
    Ui::FaceRegular = canvas.LoadFont((dir / "OpenSans-Regular.ttf").string());
    Ui::FaceSemibold = canvas.LoadFont((dir / "OpenSans-Semibold.ttf").string());
    Ui::FaceBold = canvas.LoadFont((dir / "OpenSans-Bold.ttf").string());
    Ui::FaceExtraBold = canvas.LoadFont((dir / "OpenSans-ExtraBold.ttf").string());
}

class UiFixture : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        if (IsSkipped()) return;
        LoadUiFonts(*canvas);
        Ui::CutTexts.clear();
    }
};

}  // namespace Nivo::Testing
