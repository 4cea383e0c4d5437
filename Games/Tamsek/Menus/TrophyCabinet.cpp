// The trophy cabinet screen, the toast of a new trophy and the trophy pictures.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Platform/MenuNav.h"
#include "Games/Tamsek/Data/Art/ArtAtlas.h"
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Menus/TrophyCabinet.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/Menus/Trophies.h"
#include "Games/Tamsek/UI/CardPictures.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/PicturePen.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// Searches the list in order and returns null for an id the data does not have. The pointer goes
// into data.achievements, so it holds only while that list stays unchanged.
const AchievementDef* FindTrophy(const DataSet& data, const std::string& id) {
    for (const AchievementDef& a : data.achievements)
        if (a.id == id) return &a;
    return nullptr;
}

// The icon drawings, in fractions of the square (x, y, c).
struct IconPen {
    // The pen keeps a reference, so it must not outlive the canvas it was made with.
    const UI::Canvas& canvas;
    // The square's left and top edges and its side, in design units.
    float x, y, c;

    ImDrawList* List() const { return canvas.list; }
    // Maps a fraction of the square to pixels: with x = 100 and c = 96, u = 0.5 is design position
    // 148 before the canvas maps it.
    ImVec2 P(float u, float v) const { return canvas.Map(x + u * c, y + v * c); }
    float L(float f) const { return f * c * canvas.scale; }  // a fraction of the side, in pixels
    float D(float units) const { return units * canvas.scale; }  // design units, in pixels

    // FillRect takes design units and scales them itself, so the values are multiplied by the side
    // only. The disc and line helpers hand ImGui pixels and need P and L.
    void Rect(float u, float v, float w, float h, uint32_t colour, float rounding) const {
        canvas.FillRect(x + u * c, y + v * c, w * c, h * c, colour, rounding * c);
    }
    void Disc(float u, float v, float r, uint32_t colour) const { List()->AddCircleFilled(P(u, v), L(r), colour, 32); }
    // The thickness goes to ImGui as pixels: callers pass D for a line that keeps its width at
    // every icon size, or L for one that grows with the icon.
    void Circle(float u, float v, float r, int points, uint32_t colour, float thickness) const {
        List()->AddCircle(P(u, v), L(r), colour, points, thickness);
    }
    void Triangle(float u1, float v1, float u2, float v2, float u3, float v3, uint32_t colour) const {
        List()->AddTriangleFilled(P(u1, v1), P(u2, v2), P(u3, v3), colour);
    }
    void Line(float u1, float v1, float u2, float v2, uint32_t colour, float thickness) const {
        List()->AddLine(P(u1, v1), P(u2, v2), colour, thickness);
    }
    void StarAt(float u, float v, float r) const { canvas.Star(x + u * c, y + v * c, r * c, UI::Theme.Highlight, 0); }

    // The football of "ball" and "goal".
    void Ball(float w, float R) const {
        Disc(0.5f, w, R, UI::Theme.PanelFill);
        ImVec2 inner[5];
        for (int k = 0; k < 5; ++k) {
            // The step is a fifth of a turn and the offset a quarter turn back, so the first
            // corner points up, since y grows downwards.
            const float a = 1.2566f * float(k) - 1.5708f;
            // The corners lie at 0.38 of the radius, and a seam runs from each of them out to the
            // rim.
            inner[k] = P(0.5f + 0.38f * R * std::cos(a), w + 0.38f * R * std::sin(a));
            Line(0.5f + 0.38f * R * std::cos(a), w + 0.38f * R * std::sin(a), 0.5f + R * std::cos(a),
                 w + R * std::sin(a), UI::Theme.Ink, D(2));
        }
        List()->AddConvexPolyFilled(inner, 5, UI::Theme.Ink);
        // The outline comes last and covers the outer ends of the seams.
        Circle(0.5f, w, R, 32, UI::Theme.Ink, D(2));
    }
};

// Draws the icon's row; false when no row names it.
bool DrawIconRow(const IconPen& p, const std::string& icon) {
    const UI::ThemeSlots& t = UI::Theme;
    if (icon == "tea" || icon == "koshary" || icon == "hawawshi") {
        // These pictures come from the canvas by name, at 0.76 of the side, which leaves 0.12 free
        // on the left and right.
        p.canvas.Icon(p.x + 0.12f * p.c, p.y + 0.14f * p.c, icon, 0.76f * p.c);
    } else if (icon == "star") {
        p.StarAt(0.5f, 0.53f, 0.34f);
    } else if (icon == "stars") {
        for (int k = 0; k < 3; ++k) p.StarAt(0.22f + 0.28f * float(k), k == 1 ? 0.44f : 0.58f, 0.15f);
    } else if (icon == "combo") {
        // Each bar starts 0.16 higher and is 0.16 taller than the one before, so all three end at
        // 0.8: 0.66 + 0.14, 0.5 + 0.3 and 0.34 + 0.46.
        for (int k = 0; k < 3; ++k)
            p.Rect(0.2f + 0.22f * float(k), 0.66f - 0.16f * float(k), 0.16f, 0.14f + 0.16f * float(k),
                   k == 2 ? t.Alert : t.Highlight, 0.04f);
    } else if (icon == "cup") {
        p.Rect(0.3f, 0.2f, 0.4f, 0.34f, t.Highlight, 0.12f);
        p.Rect(0.44f, 0.54f, 0.12f, 0.14f, t.Highlight, 0.02f);
        p.Rect(0.3f, 0.68f, 0.4f, 0.1f, t.Accent, 0.03f);
        p.Circle(0.3f, 0.34f, 0.09f, 20, t.Highlight, p.L(0.04f));
        p.Circle(0.7f, 0.34f, 0.09f, 20, t.Highlight, p.L(0.04f));
    } else if (icon == "chef") {
        for (float u : {0.33f, 0.5f, 0.67f}) {
            // The larger disc under the lighter one leaves a rim 0.025 wide. The band drawn after
            // the loop covers the rims inside the hat.
            p.Disc(u, 0.4f, 0.15f, t.Border);
            p.Disc(u, 0.4f, 0.125f, t.PanelFill);
        }
        p.Rect(0.27f, 0.44f, 0.46f, 0.1f, t.PanelFill, 0);
        p.Rect(0.29f, 0.54f, 0.42f, 0.2f, t.Accent, 0.04f);
        p.Rect(0.29f, 0.58f, 0.42f, 0.04f, t.Highlight, 0);
    } else if (icon == "knife") {
        const ImVec2 blade[4] = {p.P(0.44f, 0.36f), p.P(0.86f, 0.3f), p.P(0.7f, 0.5f), p.P(0.44f, 0.52f)};
        p.List()->AddConvexPolyFilled(blade, 4, t.Muted);
        p.List()->AddPolyline(blade, 4, t.Border, ImDrawFlags_Closed, p.D(2));
        p.Rect(0.14f, 0.38f, 0.32f, 0.12f, t.Accent, 0.05f);
        for (int k = 0; k < 3; ++k) p.Rect(0.2f + 0.18f * float(k), 0.66f, 0.12f, 0.12f, k == 1 ? t.Alert : t.Highlight, 0.03f);
    } else if (icon == "bolt") {
        const ImVec2 bolt[6] = {p.P(0.56f, 0.14f), p.P(0.3f, 0.54f),  p.P(0.48f, 0.54f),
                                p.P(0.42f, 0.86f), p.P(0.7f, 0.42f), p.P(0.52f, 0.42f)};
        // The bolt's outline turns inwards, so ImGui's convex fill would not draw it correctly.
        UI::FillConcave(p.List(), bolt, 6, t.Highlight);
    } else if (icon == "flame") {
        p.Triangle(0.5f, 0.14f, 0.27f, 0.58f, 0.73f, 0.58f, t.Alert);
        p.Disc(0.5f, 0.6f, 0.23f, t.Alert);
        p.Disc(0.5f, 0.66f, 0.12f, t.Highlight);
    } else if (icon == "drop") {
        UI::FillEllipse(p.List(), p.P(0.5f, 0.72f), p.L(0.34f), p.L(0.1f), t.Accent);
        p.Triangle(0.5f, 0.16f, 0.36f, 0.42f, 0.64f, 0.42f, t.Accent);
        p.Disc(0.5f, 0.44f, 0.14f, t.Accent);
    } else if (icon == "ball") {
        p.Ball(0.5f, 0.3f);
    } else if (icon == "goal") {
        p.List()->AddRect(p.P(0.12f, 0.2f), p.P(0.88f, 0.7f), t.Accent, p.D(2), 0, p.D(3));
        for (int k = 1; k <= 4; ++k) {
            // Four bars split the goal's width of 0.76 into five gaps of 0.152.
            const ImVec2 a = p.P(0.12f + 0.152f * float(k), 0.2f);
            p.List()->AddRectFilled(a, ImVec2(a.x + p.D(1.5f), p.P(0, 0.7f).y), t.Muted);
        }
        p.Ball(0.62f, 0.16f);
    } else if (icon == "lift") {
        p.Rect(0.24f, 0.46f, 0.52f, 0.38f, t.Accent, 0.06f);
        p.Rect(0.32f, 0.54f, 0.36f, 0.1f, t.Muted, 0.03f);
        p.Triangle(0.5f, 0.1f, 0.34f, 0.3f, 0.66f, 0.3f, t.Highlight);
        p.Rect(0.45f, 0.28f, 0.1f, 0.14f, t.Highlight, 0.01f);
    } else if (icon == "crew") {
        for (int k = 0; k < 4; ++k) {
            const float u = 0.2f + 0.2f * float(k);
            // ChefColors must hold at least four entries, one for each figure.
            const glm::vec3 colour = ChefColors[size_t(k)];
            p.Disc(u, 0.4f, 0.08f, t.PanelFill);
            p.Rect(u - 0.08f, 0.52f, 0.16f, 0.24f, ImGui::ColorConvertFloat4ToU32(ImVec4(colour.r, colour.g, colour.b, 1)),
                   0.05f);
        }
    } else if (icon == "online") {
        for (int k = 0; k < 3; ++k) {
            const float r = p.L(0.14f + 0.14f * float(k));
            const ImVec2 centre = p.P(0.5f, 0.72f);
            // An arc with a radius under half a pixel is left out. The draw list's path is
            // emptied, because points left in it would join the next stroke.
            if (r < 0.5f) {
                p.List()->PathLineTo(centre);
                p.List()->PathClear();
                continue;
            }
            for (int j = 0; j <= 16; ++j) {
                // The 17 points run from -2.4 to -0.74 radians, evenly to both sides of straight
                // up, so the arcs open upwards above the dot.
                const float a = -2.4f + 1.66f * float(j) / 16;
                p.List()->PathLineTo(ImVec2(centre.x + std::cos(a) * r, centre.y + std::sin(a) * r));
            }
            p.List()->PathStroke(t.Accent, 0, p.L(0.05f));
        }
        p.Disc(0.5f, 0.72f, 0.06f, t.Accent);
    } else if (icon == "sun") {
        for (int k = 0; k < 8; ++k) {
            // An eighth of a turn for each ray.
            const float a = 0.7854f * float(k);
            p.Line(0.5f + 0.26f * std::cos(a), 0.5f + 0.26f * std::sin(a), 0.5f + 0.35f * std::cos(a),
                   0.5f + 0.35f * std::sin(a), t.Highlight, p.L(0.05f));
        }
        p.Disc(0.5f, 0.5f, 0.2f, t.Highlight);
        p.Rect(0.12f, 0.9f, 0.76f, 0.045f, t.Accent, 0.02f);
    } else if (icon == "moon") {
        p.Disc(0.5f, 0.5f, 0.3f, t.Highlight);
        // The crescent is a full disc with a second one in Paper laid over it. That works because
        // PaintTrophyArt fills the square with Paper first; the gear's hole relies on the same.
        p.Disc(0.62f, 0.4f, 0.26f, t.Paper);
    } else if (icon == "gear") {
        for (int k = 0; k < 8; ++k) {
            const float a = 0.7854f * float(k);
            p.Disc(0.5f + 0.27f * std::cos(a), 0.5f + 0.27f * std::sin(a), 0.08f, t.Highlight);
        }
        p.Disc(0.5f, 0.5f, 0.28f, t.Highlight);
        p.Disc(0.5f, 0.5f, 0.11f, t.Paper);
    } else if (icon == "scroll") {
        p.Rect(0.2f, 0.24f, 0.6f, 0.52f, t.PanelFill, 0.03f);
        p.Disc(0.2f, 0.5f, 0.1f, t.Muted);
        p.Disc(0.8f, 0.5f, 0.1f, t.Muted);
        p.Disc(0.44f, 0.46f, 0.07f, t.Alert);
        p.Disc(0.56f, 0.46f, 0.07f, t.Alert);
        p.Triangle(0.37f, 0.49f, 0.63f, 0.49f, 0.5f, 0.64f, t.Alert);
    } else {
        // Tells the caller that nothing was drawn, so it can draw another icon.
        return false;
    }
    return true;
}

}  // namespace

// Only "count" trophies show a number, so a goal of 30 gives "30". The empty text for other kinds
// makes PaintTrophyArt leave out the badge.
std::string TrophyGoalText(const AchievementDef& achievement) {
    return achievement.kind == "count" ? std::to_string(achievement.goal) : std::string();
}

void PaintTrophyArt(const UI::Canvas& canvas, const std::string& icon, float x, float y, float c, bool unlocked,
                    const std::string& goalText, bool cached) {
    const std::string artKey = "trophy:" + icon;
    // The callback calls this function again with cached still true. Only Baking() being true or
    // PixelPictures being off during that call takes it past this branch to the drawing below.
    if (UI::Theme.PixelPictures && !ArtAtlas::Baking() && cached) {
        const bool art = ArtIndex::Find(artKey) != 0;
        canvas.PixelCanvas(
            artKey + (unlocked ? ":got:" : ":locked:") + goalText, x, y, c,
            [&](UI::Canvas& off, float ox, float oy, float side) {
                PaintTrophyArt(off, icon, ox, oy, side, unlocked, goalText, cached);
            },
            art);
        return;
    }
    const UI::ThemeSlots& t = UI::Theme;
    // The picture is chosen in order: art from the index, then a borrowed upgrade picture, then
    // the drawn icon.
    if (const uint32_t art = ArtIndex::Find(artKey)) {
        canvas.FillRect(x, y, c, c, t.Paper, 0.18f * c);
        canvas.DrawImage(art, x + 0.08f * c, y + 0.08f * c, 0.84f * c);
    } else if (icon == "table" || icon == "takeaway" || icon == "shop") {
        UI::UpgradeArt(canvas, icon == "table" ? "patio_table" : icon == "takeaway" ? "takeaway_boxes" : "larger_pots", x, y,
                   c, false);
    } else {
        canvas.FillRect(x, y, c, c, t.Paper, 0.18f * c);
        const IconPen pen{canvas, x, y, c};
        // An icon name that no row knows, such as one in newly added data, shows the star instead
        // of an empty square.
        if (!DrawIconRow(pen, icon)) DrawIconRow(pen, "star");
    }
    if (!goalText.empty()) {
        // The badge grows with the number: the text begins 0.07 of the side inside it, and the
        // added 0.14 leaves the same room at the other end.
        const float width = UI::TextSize(goalText, 0.2f * c, 0, true).x;
        canvas.FillRect(x + 0.06f * c, y + 0.7f * c, width + 0.14f * c, 0.24f * c, t.Accent, 0.12f * c);
        canvas.Text(x + 0.13f * c, y + 0.72f * c, goalText, 0.2f * c, t.PanelFill, 0, true);
    }
    if (!unlocked) {
        // The veil lies over the picture and the goal badge, at 175 of 255 opacity, so both still
        // show through faintly. The mark is drawn after it and stays clear.
        canvas.FillRect(x, y, c, c, IM_COL32(0xFA, 0xF5, 0xE6, 175), 0.18f * c);
        canvas.CupIcon(x + 0.7f * c, y + 0.66f * c, 0.24f * c, t.Border);
    }
}

// Draws the whole cabinet for one frame and returns true in the frame in which the back button is
// pressed. It leaves the change of screen to its caller.
bool PaintTrophies(const TrophiesView& view) {
    const DataSet& data = view.data;
    const CampaignProfile& profile = view.profile;
    UI::BeginScreenWindow("##tamsek_trophies", false);
    UI::Canvas canvas(true);
    const UI::ThemeSlots& t = UI::Theme;
    canvas.Dim(t.DimColour, 1);

    const int n = int(data.achievements.size());
    int u = 0;
    // Counts over the game's trophies and not over the profile's records, so a record whose id the
    // data lacks cannot raise the number above n.
    for (const AchievementDef& a : data.achievements) u += profile.trophy.count(a.id) ? 1 : 0;
    const std::string counts = std::to_string(u) + " / " + std::to_string(n);
    view.header(canvas, "Trophies", (UI::Language == 1 ? UI::Localize("Unlocked: ") : "Unlocked: ") + counts);
    // With no trophies in the data the bar stays at 0 and the division is avoided.
    canvas.ProgressBar(1148, 64, 400, 10, n > 0 ? float(u) / float(n) : 0.0f, t.Highlight);

    ImGui::SetCursorScreenPos(canvas.Map(40, 160));
    // NavFlattened lets keyboard and gamepad focus move between the cards and the back button
    // outside this child window. NoBackground keeps the dimmed backdrop visible behind the
    // shelves.
    ImGui::BeginChild("##trophyCards", ImVec2(1524 * canvas.scale, 640 * canvas.scale), false,
                      ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
    {
        UI::Canvas cards(true);
        // Turns the child's scrolled start from pixels into design units. All cards are placed
        // from D, so scrolling by 188 * scale pixels moves them up by exactly one row.
        const float D = (ImGui::GetCursorScreenPos().y - cards.offsetY) / cards.scale;
        // Rounds up to whole rows of four: 9 trophies need 3 rows, and none need 0.
        const int rows = (n + 3) / 4;
        // All shelves are drawn before the first card, so the pictures stand in front of them.
        for (int r = 0; r < rows; ++r) cards.Shelf(44, D + 120 + 188 * float(r), 1492);
        for (int k = 0; k < n; ++k) {
            const AchievementDef& a = data.achievements[size_t(k)];
            const bool unlocked = profile.trophy.count(a.id) != 0;
            // Card 5, for example, is the second in the second row: x = 48 + 374 = 422 and y = D +
            // 188.
            const float x = 48 + 374 * float(k % 4), y = D + 188 * float(k / 4);
            bool highlighted = false;
            // The hit area comes before the drawing because the tag needs to know whether it is
            // highlighted. The default focus below also applies to the item submitted last, so it
            // has to follow directly.
            cards.HitArea("trophy" + a.id, x, y, 360, 170, &highlighted);
            if (k == 0) ImGui::SetItemDefaultFocus();
            if (k == 0) Vorn::MenuNav::FocusOnOpen();
            const std::string goal = TrophyGoalText(a);
            PaintTrophyArt(cards, a.icon, x + 6, y + 24, 96, unlocked, goal, true);
            cards.HangingTag(x + 112, y + 18, 240, 146, false, highlighted);
            // The wrapped name may take more than one line, so its measured height decides where
            // the description starts and how much room is left for it.
            const float th = UI::TextSize(a.name, 22, 214, true).y;
            UI::DrawText(cards, x + 126, y + 28, a.name, 22, unlocked ? t.Ink : t.Border, 214, true);

            // -1 means that this kind has no progress to show, while 0 is real progress and still
            // draws an empty bar.
            int progress = -1;
            if (a.kind == "count") {
                // The argument gets the form in which counters are stored, or a name with '='
                // would never be found. A counter that does not exist yet reads as 0.
                const auto it = profile.count.find(TrophyCounterName(a.argument));
                progress = it == profile.count.end() ? 0 : it->second;
            } else if (a.kind == "stars") {
                progress = view.starTotal;
            }
            // Locked cards with progress give up 22 units at the bottom for the bar. With a name
            // 26 high the description has 98 units without a bar and 76 with one.
            const float room = ((unlocked || progress < 0) ? 156.0f : 134.0f) - (th + 28 + 4);
            float size = 15;
            // Takes the largest of the four sizes whose wrapped text fits the room; 15 remains
            // when none does.
            for (float s : {19.0f, 18.0f, 17.0f, 16.0f})
                if (UI::TextSize(a.text, s, 214, false).y <= room) {
                    size = s;
                    break;
                }
            UI::DrawText(cards, x + 126, y + 28 + th + 4, a.text, size, t.Border, 214, false);
            if (!unlocked && progress >= 0) {
                // Progress stops at the goal, so 37 of 30 reads "30 / 30". The divisor is at least
                // 1, which covers a goal of 0.
                const int shown = std::min(progress, a.goal);
                cards.ProgressBar(x + 126, y + 146, 140, 7, float(shown) / float(std::max(1, a.goal)), t.Accent);
                UI::DrawText(cards, x + 274, y + 138, std::to_string(shown) + " / " + std::to_string(a.goal), 15,
                             t.Border);
            }
        }
        ImGui::SetCursorScreenPos(cards.Map(40, D + 188 * float(rows)));
        // Moving the cursor alone does not extend an ImGui window. This small item after the last
        // row gives the child its full scroll height and some space below the cards.
        ImGui::Dummy(ImVec2(1, 16 * cards.scale));
        // A touch pointer drags the shelves.
        if (UI::ControlFamily == 4 && ImGui::IsWindowHovered() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0))
            ImGui::SetScrollY(ImGui::GetScrollY() - ImGui::GetIO().MouseDelta.y);
    }
    ImGui::EndChild();

    // The button belongs to the outer window, so it stays in place while the cards scroll. Its
    // result is kept because the window must be ended before returning.
    const bool back = UI::Button(canvas, "trophiesBack", 52, 823, 272, 54, "Back to title", false, true);
    UI::EndScreenWindow();
    return back;
}

void PaintTrophyToast(std::vector<TrophyToast>& trophyToasts, const DataSet& data, bool play) {
    if (trophyToasts.empty()) return;
    TrophyToast& entry = trophyToasts.front();
    // Only the first toast loses time. The ones behind it keep their full seconds and are shown
    // one after another.
    entry.seconds -= UI::FrameSeconds();
    const AchievementDef* a = FindTrophy(data, entry.id);
    // A toast that has run out, or whose trophy the data does not have, is removed without
    // drawing. The next one starts in the following frame.
    if (entry.seconds <= 0 || !a) {
        trophyToasts.erase(trophyToasts.begin());
        return;
    }
    // A whole-display window like every screen's, but one that neither takes the pointer nor
    // the focus from the screen below it while it shows.
    ImGui::SetNextWindowPos(UI::ViewportOverride.width > 0 ? ImVec2(UI::ViewportOverride.x, UI::ViewportOverride.y)
                                                           : ImVec2(0, 0));
    ImGui::SetNextWindowSize(UI::ViewportOverride.width > 0
                                 ? ImVec2(UI::ViewportOverride.width, UI::ViewportOverride.height)
                                 : ImGui::GetIO().DisplaySize);
    // Without padding or border the canvas reaches the window's edges. Both pushes are matched by
    // the PopStyleVar(2) at the end.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##tamsek_trophy_toast", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    // Over the screen every frame: a screen window that appears or takes the focus comes to the
    // front, and would cover the toast.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // The view has to be set before the canvas is made. During play it anchors the toast to the
    // top centre, and on other screens to the bottom right corner. Restore puts the old view back
    // when the function ends.
    UI::Restore<UI::ViewRecord> view(UI::View, UI::ViewRecord{1, play ? 0.5f : 1.0f, play ? 0.0f : 1.0f, 0, 0,
                                                               UI::Compact ? UI::CompactZoom : 1.0f});
    UI::Canvas canvas(true);
    // Outside play the panel ends at 1196 + 380 = 1576 and 792 + 84 = 876, which leaves 24 units
    // to both edges of the 1600 by 900 design.
    const float x = play ? 600 : 1196, y = play ? 96 : 792;
    canvas.Panel(x, y, 380, 84, UI::Theme.PanelFill);
    PaintTrophyArt(canvas, a->icon, x + 12, y + 12, 60, true, TrophyGoalText(*a), true);
    UI::DrawText(canvas, x + 88, y + 13, "TROPHY UNLOCKED", 16, UI::Theme.Accent, 280, true);
    UI::DrawText(canvas, x + 88, y + 38, a->name, 23, UI::Theme.Ink, 280, true);
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace Tamsek
