// What the scripts' drawing and host functions do; the Lua side of them is SessionBindings.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Launcher/Library/BuildFileList.h"
#include "Games/Launcher/Session/Session.h"

namespace Launcher {

namespace fs = std::filesystem;
using Vorn::Canvas2D::Paint;

// Turns a script's number into an int within lo to hi, which must be in that order. NaN has to
// become 0 first, because std::clamp passes NaN through and casting NaN to an integer is
// undefined. Infinities end at a bound, and the cast drops the fraction: 3.9 gives 3, while NaN
// with a range of 4 to 128 gives 4.
int32_t ClampToInt(double value, int32_t lo, int32_t hi) {
    if (std::isnan(value)) value = 0;
    value = std::clamp(value, static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<int32_t>(value);
}

// Unpacks a colour written as 0xRRGGBB: 0x273936 gives red 39, green 57 and blue 54. Numbers below
// 0 end as black and numbers above 0xFFFFFF as white. An alpha of NaN counts as 0, fully
// transparent.
Vorn::Canvas2D::Rgba RgbaFromNumber(double colour, double alpha) {
    const int32_t c = ClampToInt(colour, 0, 16777215);
    if (std::isnan(alpha)) alpha = 0;
    return Vorn::Canvas2D::Rgba((c >> 16) & 255, (c >> 8) & 255, c & 255, std::clamp(alpha, 0.0, 1.0));
}

// Trailing whitespace is cut, so a final newline in the file does not reach the caller. The result
// of the read is not checked: text that stays empty, or holds only whitespace, gives "0.0.0".
std::string Session::ReadVersion() const {
    std::string text;
    Vorn::Util::ReadWholeFile(Vorn::Package::AssetPath(fs::path(spec_.dir) / "VERSION.txt"), text);
    while (!text.empty() && std::string(" \t\r\n\v\f").find(text.back()) != std::string::npos) text.pop_back();
    return text.empty() ? "0.0.0" : text;
}

int Session::LoadFont(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        throw std::runtime_error("'" + name + "' is not a font file name");
    const fs::path path = Vorn::Package::AssetPath(fs::path(spec_.dir) / "Fonts" / name);
    const int index = canvas_.LoadFont(path.string());
    // Callers get the position in fonts_, not the canvas's own index, and FontEntry maps it back.
    // Loading the same name twice adds two entries.
    fonts_.push_back(index);
    return static_cast<int>(fonts_.size()) - 1;
}

void Session::Log(const std::string& message) {
    std::printf("LAUNCHER: %s\n", message.c_str());
    std::fflush(stdout);
}

// False means either that launcher.report was not given or that the write did not succeed.
bool Session::Report(const std::string& text) const {
    if (!ArgSet("launcher.report")) return false;
    return Vorn::Util::WriteNamedOutput(WidePath(*Arg("launcher.report")), text);
}

// Screenshots go only into the home folder: a relative path that never climbs.
void Session::SetCapture(const std::string& path) {
    if (path.empty()) {
        capturePath_.clear();
        return;
    }
    // Inside the launcher's folder, links included; a backslash would name a folder elsewhere.
    if (path.find('\\') != std::string::npos) throw std::runtime_error("Script path leaves the game folder: " + path);
    const fs::path target = Vorn::Scripts::FileInFolder(home_, WidePath(path).string());
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot make the folder for " + path + " (" + ec.message() + ")");
    // Set last, so a path that throws above leaves the earlier capture path in force.
    capturePath_ = target.string();
}

// Needs at least one loaded font, since an empty list would give the clamp a range of 0 to -1.
// Numbers out of range pick the nearest entry: with three fonts, 7.9 gives the last, and -1 or NaN
// the first.
int Session::FontEntry(double font) const {
    return fonts_[static_cast<size_t>(ClampToInt(std::trunc(font), 0, static_cast<int32_t>(fonts_.size()) - 1))];
}

// Paints the base colour over the whole canvas, then the dot pattern if its tile is already in
// wallTiles_. A missing tile is only noted in pendingTile_, so that call shows the plain base
// colour. There is room for one pending key: a later miss replaces an earlier one.
void Session::Wall(double base, double dot, double tileSize, double dotRadius) {
    WallTileKey key;
    key.size = ClampToInt(std::round(std::isnan(tileSize) ? 0 : tileSize), 4, 128);
    key.colour = ClampToInt(dot, INT32_MIN, INT32_MAX);
    // The radius is keyed in tenths, so 2.5 and 2.54 both give 25 and share a tile, while 2.6 gets
    // its own.
    key.radius = ClampToInt(std::round(std::isnan(dotRadius) ? 0 : dotRadius * 10), INT32_MIN, INT32_MAX);
    canvas_.Save();
    // The fills are in canvas units and must cover everything, whatever transform and alpha the
    // script has set; Restore brings those back.
    canvas_.ResetTransform();
    canvas_.globalAlpha = 1;
    canvas_.SetFillStyle(Paint::Solid(RgbaFromNumber(base, 1)));
    canvas_.FillRect(0, 0, canvasWidth_, canvasHeight_);
    auto found = wallTiles_.find(key);
    if (found != wallTiles_.end()) {
        Paint pattern = Paint::Pattern(found->second);
        pattern.color = Vorn::Canvas2D::Rgba(0, 0, 0, 1);
        canvas_.SetFillStyle(pattern);
        canvas_.FillRect(0, 0, canvasWidth_, canvasHeight_);
    } else {
        pendingTile_ = key;
        tilePending_ = true;
    }
    canvas_.Restore();
}

void Session::Line(double x1, double y1, double x2, double y2, double width, double colour, double alpha,
                   std::optional<double> dash) {
    canvas_.SetStrokeStyle(Paint::Solid(RgbaFromNumber(colour, alpha)));
    canvas_.SetLineWidth(width);
    canvas_.SetLineCap(Vorn::Canvas2D::kButtCap);
    // One number serves as both dash and gap length. A missing, zero, negative, NaN or infinite
    // dash draws a solid line.
    if (dash && *dash > 0 && std::isfinite(*dash)) canvas_.SetLineDash({*dash, *dash});
    else canvas_.SetLineDash({});
    canvas_.BeginPath();
    canvas_.MoveTo(x1, y1);
    canvas_.LineTo(x2, y2);
    canvas_.Stroke();
    // Keeps the dashes from leaking into later strokes; the stroke style, width and cap stay as
    // set here.
    canvas_.SetLineDash({});
}

void Session::Frame(double x, double y, double w, double h, double width, double colour, double alpha) {
    canvas_.SetStrokeStyle(Paint::Solid(RgbaFromNumber(colour, alpha)));
    canvas_.SetLineWidth(width);
    canvas_.SetLineDash({});
    canvas_.BeginPath();
    // A stroke lies half on each side of its path, so the path is moved in by half the width to
    // keep the frame inside the rectangle. With x 10, w 100 and width 4 it runs from 12 to 108 and
    // the ink covers 10 to 110.
    const double d = width / 2;
    canvas_.MoveTo(x + d, y + d);
    canvas_.LineTo(x + w - d, y + d);
    canvas_.LineTo(x + w - d, y + h - d);
    canvas_.LineTo(x + d, y + h - d);
    canvas_.ClosePath();
    canvas_.Stroke();
}

double Session::TextWidth(const std::string& text, double size, double font, double spacing) {
    // FontEntry must not be called on an empty list, so text measures 0 until a font is loaded.
    if (fonts_.empty()) return 0;
    canvas_.font = FontEntry(font);
    canvas_.fontSize = size;
    canvas_.letterSpacing = spacing;
    const double width = canvas_.MeasureText(text);
    // Only the letter spacing is put back; the font and size stay changed on the canvas.
    canvas_.letterSpacing = 0;
    return width;
}

}  // namespace Launcher
