// The `ui` table: the interface canvas drawn over the frame. Fonts load at any time; the shapes
// draw only inside the ui hook (arguments are still checked outside it).
#include <cmath>
#include <optional>
#include <string>

#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

void BindUi(Session& s, sol::table ui) {
    Session* session = &s;
    Vorn::Canvas2D::Context* canvas = &s.canvas;
    ui.set_function("font", [session](const std::string& file) { return session->LoadFont(file); });
    ui.set_function("rect", [session, canvas](double x, double y, double w, double h, double colour,
                                              std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->FillRect(x, y, w, h);
    });
    ui.set_function("rrect", [session, canvas](double x, double y, double w, double h, double radius, double colour,
                                               std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->BeginPath();
        canvas->RoundRectRadius(x, y, w, h, radius);
        canvas->Fill();
    });
    ui.set_function("circle", [session, canvas](double x, double y, double r, double colour,
                                                std::optional<double> alpha) {
        if (!session->inUiPass) return;
        canvas->SetFillStyle(Vorn::Canvas2D::Paint::Solid(UiColour(colour, alpha)));
        canvas->BeginPath();
        canvas->Ellipse(x, y, r, r, 0, 0, kTwoPi);
        canvas->Fill();
    });
}

}  // namespace Ferrant
