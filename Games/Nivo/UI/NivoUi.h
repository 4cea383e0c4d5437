#pragma once
// The winter game's card UI kit, painted on the engine canvas: the palette, text styles and
// text layout (Text.cpp), the 41 vector icons (Icons.cpp) and the widgets (Widgets.cpp).
// Every operation takes the canvas first and works in the UI's logical pixels. The kit sets the
// paints, line width, cap and font it needs and leaves them; only DrawIcon and Shine save and
// restore. Measuring and drawing text always leave the letter spacing at 0.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"

namespace Nivo {

namespace Ui {

using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Rgba;

// "RRGGBB" as an opaque colour.
Rgba HexColour(const char* rgb);

namespace Palette {
inline const Rgba Ink = HexColour("273936");
inline const Rgba Muted = HexColour("6F786B");
inline const Rgba Cream = HexColour("FAF5E6");
inline const Rgba Paper = HexColour("FFFCF0");
inline const Rgba Ice = HexColour("2874AE");
inline const Rgba IceLight = HexColour("3383C0");
inline const Rgba Terra = HexColour("BB5336");
inline const Rgba Gold = HexColour("DEA74B");
inline const Rgba Line = HexColour("E0DAC7");
inline const Rgba Sand = HexColour("EFE1C5");
}  // namespace Palette
using namespace Palette;

// Canvas font indices of the four faces of the UI font, set once the fonts are loaded.
inline int FaceRegular = -1;
inline int FaceSemibold = -1;
inline int FaceBold = -1;
inline int FaceExtraBold = -1;
// The face of a weight: 800+ extra bold, 700s bold, 600s semibold, else regular.
int FaceOf(int weight);

}  // namespace Ui

struct CssText {
    int weight = 400;
    double size = 16;
    double spacing = 0;
    double line = 0;  // 0 or less: from the font
    Vorn::Canvas2D::Rgba color = Ui::Ink;
};

// A text style in the order the screens give one: weight, size and colour, then spacing and line.
inline CssText TextStyle(int weight, double size, const Vorn::Canvas2D::Rgba& colour, double spacing = 0,
                         double line = 0) {
    return CssText{weight, size, spacing, line, colour};
}

namespace Ui {

struct FittedText {
    std::string text;
    CssText style;
    bool cut = false;
};

inline const std::string Ellipsis = "\xE2\x80\xA6";

// The texts cut short with the ellipsis in this frame; the session empties it every frame.
inline std::vector<std::string> CutTexts;

inline const CssText SheetText{600, 13, 0, 0, Ink};
inline const CssText SheetEmphasis{800, 13.5, 0, 0, Ice};
inline const CssText SheetNote{600, 12.5, 0, 0, Muted};
inline const CssText SheetMuted{600, 13, 0, 0, Muted};
inline const CssText SheetSmall{600, 11.5, 0, 0, Muted};

CssText LabelStyle(bool large);
double TextAscent(Context& c, double size);
double TextDescent(Context& c, double size);
double LineHeight(Context& c, const CssText& style);
double MeasureText(Context& c, const std::string& text, const CssText& style);
std::vector<std::string> WrapWords(Context& c, const std::string& text, const CssText& style, double maxWidth);
std::vector<std::string> WrapBalanced(Context& c, const std::string& text, const CssText& style, double maxWidth,
                                      bool balance);
std::string Ellipsize(Context& c, const std::string& text, const CssText& style, double maxWidth);
FittedText FitText(Context& c, const std::vector<std::string>& sayings, const CssText& style, double maxWidth,
                   double floorSize);
// One line whose line box starts at y; align 0 left, 1 centre, 2 right in maxWidth.
void DrawText(Context& c, const std::string& text, const CssText& style, double x, double y, double maxWidth, int align,
              double alpha);
void DrawFitted(Context& c, const FittedText& fitted, const CssText& base, double x, double y, double maxWidth,
                int align, double alpha);
bool ColorByName(const std::string& name, Rgba& out);

// ---- Icons: kinds 0 (none) to 41 on a 24-unit grid ----

enum IconKind : int {
    IconNone, IconPlay, IconGear, IconEmber, IconBack, IconRestart, IconHome, IconSun, IconMoon, IconPerson,
    IconLog, IconHouse, IconThermo, IconLock, IconSprout, IconFlag, IconSnow, IconTrophy, IconPack, IconAxe,
    IconCoat, IconHat, IconCheck, IconClose, IconStar, IconChevron, IconUp, IconDrop, IconWolf, IconWave,
    IconSpeaker, IconScreen, IconPad, IconAccess, IconGift, IconBell, IconAura, IconTorch, IconCleats,
    IconLantern, IconGale, IconHorn, IconCount
};

struct IconEntry {
    const char* name;
    int kind;
};
const std::vector<IconEntry>& IconNames();
// The kind of an exact name, -1 when there is none.
int IconByName(const std::string& name);
// The name of a kind, "none" when the kind is not in the table.
const char* IconNameOf(int kind);
// The icon in the square of side size at (x, y); back paints the cut-outs.
void DrawIcon(Context& c, int kind, double x, double y, double size, const Rgba& colour, const Rgba& back);

// ---- Widgets ----

inline const Rgba ShadowInk = HexColour("182B27");

struct ButtonLook {
    bool primary = false;
    bool focused = false;
    bool pressed = false;
    bool disabled = false;
    bool accent = false;
    bool gold = false;
    int icon = 0;
    double size = 0;
    double radius = 0;
};

void Card(Context& c, double x, double y, double w, double h, double radius, const Rgba& border, double borderWidth);
void SmallCard(Context& c, double x, double y, double w, double h, bool focused, bool selected, double radius);
void Button(Context& c, double x, double y, double w, double h, const std::string& label, const ButtonLook& look);
// How a button of width w fits its label: the line styles reached, the side margin and whether
// the icon stayed.
struct ButtonFit {
    std::string mainText, subText;
    bool hasSub = false;
    CssText main, sub;
    double margin = 0;
    bool icon = false;
    double iconSize = 0, iconRoom = 0, textWidth = 0;
};
ButtonFit FitButton(Context& c, double w, const std::string& label, const ButtonLook& look);
void Shine(Context& c, double x, double y, double w, double h, double radius, double time, double period,
           double phase, double strength);
void Sparkle(Context& c, double x, double y, double reach, const Rgba& colour);
std::vector<double> TabWidths(Context& c, std::vector<std::string> labels, double width, CssText& style, double extra,
                              double smallest, const std::vector<std::string>& shortLabels);
void Badge(Context& c, double cx, double cy, const std::string& text, const Rgba& colour);
double EmberPillWidth(Context& c, int64_t count, double height);
double EmberPill(Context& c, double right, double cy, int64_t count, double height);
void Pill(Context& c, double x, double y, double w, double h, int64_t count, bool affordable);
void Chip(Context& c, double x, double y, double w, double h, const std::string& text, int icon, const Rgba& fill,
          const Rgba& ink);
void Segments(Context& c, double cx, double cy, double width, int filled, int total);
void ProgressRing(Context& c, double cx, double cy, double radius, double fraction, const Rgba& colour,
                  double lineWidth);
// A tier medal (tier held to 0..3); not earned: grey, without ribbons or gleam.
void Medal(Context& c, double cx, double cy, double radius, int tier, bool earned, int icon);
// A milestone's art tile: a rounded square filled from the left to the fraction, with its icon.
void MilestoneArt(Context& c, double x, double y, double size, double fraction, bool ready, int icon);

}  // namespace Ui
}  // namespace Nivo
