// The play HUD: jet gauge, speed readout, combat panel, objective panels, chain, world message,
// results card and session message, drawn straight into ImGui's foreground list.
#include "Games/Corvane/Session/Hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>
#include <glm/geometric.hpp>

#include "Games/Corvane/Session/Session.h"

namespace Corvane {

// Paints the play HUD for one frame from the session and world state. DrawUi is the entry: it runs
// the overlays that can throw, each behind its own guard, then calls the parts of a HudPainter
// built for that frame from back to front. Nearly all positions are layout units multiplied by
// HudScale, which is 1 when the shorter side of the display is 720 pixels. Painter labels also
// leave their rectangles in hudBoxes, which is emptied each frame and which popups read to avoid
// covering one another. The small free functions hold rules that need no draw list.
float HudScale(float width, float height) { return std::clamp(std::min(width, height) / 720.0f, 0.7f, 1.6f); }

// Clamps before converting, because a negative or too large float has no defined unsigned value.
// Fractions are cut off, so 0.5 becomes 127.
static uint32_t Byte(float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// Takes alpha as 0 to 1, while StyleA takes it as a byte of 0 to 255. Mixing the two up gives a
// nearly invisible or a wrongly tinted colour.
uint32_t PackColour(Vec3 c, float alpha) {
    return Byte(c.x) | Byte(c.y) << 8 | Byte(c.z) << 16 | Byte(alpha) << 24;
}

int LitPips(float hp, float maxHp) {
    // Rounding up keeps one pip lit for as long as any hit points are left: 1 of 100 gives 0.1 and
    // lights one, 55 of 100 lights six and 0 lights none. The lower bound on maxHp prevents a
    // division by zero.
    return static_cast<int>(std::ceil(std::clamp(hp / std::max(maxHp, 1.0f), 0.0f, 1.0f) * 10.0f));
}

char StyleRank(float clearTime, int bestFlow, int hits) {
    // The strictest rank is tested first and the limits are inclusive. A clear in 70 s with a flow
    // of 7 but 3 hits misses S on hits alone and falls to A, where flow no longer counts.
    if (clearTime <= 75.0f && bestFlow >= 6 && hits <= 2) return 'S';
    if (clearTime <= 130.0f && hits <= 5) return 'A';
    return 'B';
}

namespace {

// The channels are not clamped, so callers must pass 0 to 255. Fading callers clamp their factor
// to 0..1 before they multiply; a larger value would spill into the neighbouring channel.
ImU32 Rgba(int r, int g, int b, int a) { return IM_COL32(r, g, b, a); }
// A style colour with an alpha byte.
ImU32 StyleA(Vec3 c, int a) { return Byte(c.x) | Byte(c.y) << 8 | Byte(c.z) << 16 | uint32_t(a) << 24; }

// The corners run clockwise from the top, and thick matters for the outline only. Filled callers
// pass 0 for it.
void Diamond(ImDrawList* dl, ImVec2 c, float r, ImU32 col, bool filled, float thick) {
    const ImVec2 pts[4] = {{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}};
    if (filled) dl->AddConvexPolyFilled(pts, 4, col);
    else dl->AddPolyline(pts, 4, col, ImDrawFlags_Closed, thick);
}

}  // namespace

float RepShare(int rep, int targetRep) {
    // A target of 0 counts as 1, so the division is defined and any positive rep then fills the
    // bar. 150 of 200 gives 0.75.
    return std::clamp(float(rep) / float(std::max(targetRep, 1)), 0.0f, 1.0f);
}

bool TurfHintShown(bool spotInReach, bool tour, bool chain, float runClock) {
    // The hint belongs to the first 14 seconds of a run and gives way to a tag prompt, the tour or
    // an open chain.
    return !spotInReach && !tour && !chain && runClock < 14.0f;
}

namespace {

// A size of 0 or less means the current font size. SizedExtent follows the same rule, so a text
// measured with one size is drawn at that size.
void SizedText(ImDrawList* dl, float size, ImVec2 at, ImU32 col, const char* text) {
    dl->AddText(ImGui::GetFont(), size > 0.0f ? size : ImGui::GetFontSize(), at, col, text);
}
ImVec2 SizedExtent(float size, const char* text) {
    return ImGui::GetFont()->CalcTextSizeA(size > 0.0f ? size : ImGui::GetFontSize(), 1e9f, 0.0f, text);
}

}  // namespace

void Session::DrawTurfHud(ImDrawList* dl, float W, float H, float s) {
    if (!world.IsTurf()) return;
    const ImU32 panel = Rgba(9, 32, 54, 232), amber = Rgba(255, 196, 36, 255), cyan = Rgba(36, 234, 245, 255),
                cream = Rgba(255, 245, 210, 245), red = Rgba(246, 74, 48, 255), dim = Rgba(120, 150, 175, 160);
    // Shadow, panel, stripe and outline are drawn in that order because later shapes cover earlier
    // ones. The shadow is the same rectangle moved by 4 units.
    dl->AddRectFilled(ImVec2(26 * s, 24 * s), ImVec2(302 * s, 120 * s), Rgba(0, 16, 32, 95), 6 * s);
    dl->AddRectFilled(ImVec2(22 * s, 20 * s), ImVec2(298 * s, 116 * s), panel, 6 * s);
    dl->AddRectFilled(ImVec2(22 * s, 20 * s), ImVec2(29 * s, 116 * s), amber, 3 * s);
    dl->AddRect(ImVec2(22 * s, 20 * s), ImVec2(298 * s, 116 * s), cyan, 6 * s, 0, 1.6f * s);
    const Turf& turf = world.level.turf;
    SizedText(dl, 15 * s, ImVec2(38 * s, 27 * s), amber, turf.district.c_str());
    char buf[128];
    std::snprintf(buf, sizeof buf, "SCORE  %d%s", world.score, world.rivalBeaten ? "  [RIVAL KO]" : "");
    SizedText(dl, 17 * s, ImVec2(38 * s, 47 * s), cream, buf);
    std::snprintf(buf, sizeof buf, "REP  %d/%d   TAGS  %d/%d", world.rep, turf.target_rep, world.tagsDone,
                  int(world.level.tag_spots.size()));
    SizedText(dl, 13 * s, ImVec2(38 * s, 69 * s), cyan, buf);
    dl->AddRectFilled(ImVec2(38 * s, 88 * s), ImVec2(190 * s, 98 * s), Rgba(18, 46, 72, 230), 3 * s);
    // 152 is the inner length of the bar, from 38 to 190 units. A rep share of 0.75 fills 114
    // units.
    const float fill = 152 * s * RepShare(world.rep, turf.target_rep);
    if (fill > 0.01f) dl->AddRectFilled(ImVec2(38 * s, 88 * s), ImVec2(38 * s + fill, 98 * s), amber, 3 * s);
    SizedText(dl, 12 * s, ImVec2(200 * s, 86 * s), world.heat == 0 ? Rgba(150, 180, 205, 180) : red, "HEAT");
    // Heat lights the diamonds from the left: at 2 the first two are amber and the third is a dim
    // outline. The third turns red once heat reaches 3.
    for (int n = 1; n <= 3; ++n) {
        const ImVec2 c((242 + 18 * (n - 1)) * s, 92 * s);
        if (world.heat >= n) Diamond(dl, c, 7 * s, n == 3 ? red : amber, true, 0.0f);
        else Diamond(dl, c, 5.5f * s, dim, false, 1.4f * s);
    }

    const Player& p = world.player;
    const bool finished = world.missionState == 2;
    const float cx = W * 0.5f;
    // A text centred on cx with its top at y, on a rounded panel reaching padX beside it.
    auto panelText = [&](const char* text, float size, float top, float padX, float padTop, float padBottom,
                         ImU32 fill, ImU32 colour, ImU32 outline, float outlineThick) {
        // The text is measured first and the panel is built around it, so the box follows the
        // text's length. top is where the text starts; the panel itself begins padTop above that.
        const ImVec2 ext = SizedExtent(size, text);
        const ImVec2 at(cx - std::ceil(ext.x) * 0.5f, top);
        const ImVec2 a(at.x - padX, top - padTop), b(at.x + std::ceil(ext.x) + padX, top + ext.y + padBottom);
        dl->AddRectFilled(a, b, fill, 6 * s);
        if (outlineThick > 0.0f) dl->AddRect(a, b, outline, 6 * s, 0, outlineThick);
        SizedText(dl, size, at, colour, text);
    };

    // Flow chain.
    const float chainTop = H - 102 * s;
    // An open chain hides the banked popup further down, which needs both multiplier and points at
    // 0, so the two do not overlap.
    if (world.chainMultiplier > 0 && !finished) {
        const std::string title = world.chainLabel.empty() ? "FLOW CHAIN" : world.chainLabel;
        std::snprintf(buf, sizeof buf, "%d  x %d   =   %d", world.chainPoints, world.chainMultiplier,
                      world.chainPoints * world.chainMultiplier);
        const ImVec2 te = SizedExtent(15 * s, title.c_str()), se = SizedExtent(24 * s, buf);
        // Half the panel's width, taken from the wider of the two lines plus 46 units: a line of
        // 154 units gives 100.
        const float hw = (std::max(te.x, se.x) + 46 * s) * 0.5f;
        // The top edge is moved 12 units right and the bottom edge 12 left. This slants the panel
        // while its middle height stays centred on cx.
        const ImVec2 quad[4] = {{cx - hw + 12 * s, chainTop}, {cx + hw + 12 * s, chainTop},
                                {cx + hw - 12 * s, chainTop + 56 * s}, {cx - hw - 12 * s, chainTop + 56 * s}};
        dl->AddConvexPolyFilled(quad, 4, panel);
        dl->AddPolyline(quad, 4, p.state == PlayerState::Manual ? cyan : amber, ImDrawFlags_Closed, 2.4f * s);
        SizedText(dl, 15 * s, ImVec2(cx - te.x * 0.5f, chainTop + 6 * s), cyan, title.c_str());
        SizedText(dl, 24 * s, ImVec2(cx - se.x * 0.5f, chainTop + 25 * s), amber, buf);
    }

    // Jet-manual meter.
    if (p.state == PlayerState::Manual) {
        // The chain panel is 56 units tall, so starting 62 below its top leaves a gap of 6. The
        // meter keeps this place even when no chain is open.
        const float top = chainTop + 62 * s, left = cx - 95 * s;
        dl->AddRectFilled(ImVec2(left, top), ImVec2(left + 190 * s, top + 8 * s), panel, 3 * s);
        // Clamped so the bar cannot run out of its trough. Below a quarter the bar turns red as a
        // warning.
        const float balance = std::clamp(p.manualBalance, 0.0f, 1.0f);
        if (balance > 0.0f)
            dl->AddRectFilled(ImVec2(left, top), ImVec2(left + 190 * s * balance, top + 8 * s),
                              balance < 0.25f ? red : cyan, 3 * s);
        const ImVec2 ext = SizedExtent(11.5f * s, "MANUAL [C]");
        SizedText(dl, 11.5f * s, ImVec2(left + 198 * s, top + 4 * s - ext.y * 0.5f), cream, "MANUAL [C]");
    }

    // Banked bonus.
    if (world.chainMultiplier == 0 && world.chainPoints == 0 && world.bankPopupTimer > 0.0f && world.lastBank >= 1) {
        // The timer doubles as the fade: above 1 the popup is fully opaque, then it fades over the
        // last second. At 0.4 the text's alpha is 102 and the panel's 90.
        const float t = std::clamp(world.bankPopupTimer, 0.0f, 1.0f);
        std::snprintf(buf, sizeof buf, "BANKED  +%d!", world.lastBank);
        panelText(buf, 24 * s, H - 88 * s, 18 * s, 6 * s, 8 * s, Rgba(9, 32, 54, int(225 * t)),
                  Rgba(255, 206, 46, int(255 * t)), 0, 0.0f);
    }

    const auto& spots = world.level.tag_spots;
    // The index is tested against the list before it is used, since the state can say Tagging
    // while activeTag is -1 or out of range.
    const bool spraying = p.state == PlayerState::Tagging && world.activeTag >= 0 &&
                          world.activeTag < static_cast<int32_t>(spots.size());
    if (spraying) {
        const TagSpot& spot = spots[size_t(world.activeTag)];
        const ImVec2 c(cx, H * 0.5f);
        dl->AddCircleFilled(c, 84 * s, Rgba(9, 32, 54, 215));
        dl->AddCircle(c, 83.5f * s, world.tagError > 0.0f ? red : amber, 0, 3 * s);
        // The order is up, right, down, left. It has to match the offsets below and the stroke
        // values in a spot's pattern, so that a pattern value of 1 lights the right-hand key.
        static const char* const kLabels[4] = {"W / UP", "D / RT", "S / DN", "A / LT"};
        const ImVec2 offsets[4] = {{0, -0.62f * 68 * s}, {0.68f * 68 * s, 0}, {0, 0.62f * 68 * s}, {-0.68f * 68 * s, 0}};
        // Becomes -1 once every stroke of the pattern is done, so no key is highlighted after the
        // last one.
        const int expected = world.tagStroke < static_cast<int32_t>(spot.pattern.size())
                                 ? spot.pattern[size_t(world.tagStroke)]
                                 : -1;
        for (int d = 0; d < 4; ++d) {
            const ImVec2 at(c.x + offsets[d].x, c.y + offsets[d].y);
            const bool next = d == expected;
            if (next) {
                dl->AddCircleFilled(at, 22 * s, amber);
                dl->AddCircle(at, 26 * s, cream, 0, 2 * s);
            } else {
                dl->AddCircleFilled(at, 14 * s, Rgba(28, 56, 84, 220));
            }
            const float size = (next ? 13.0f : 11.0f) * s;
            const ImVec2 ext = SizedExtent(size, kLabels[d]);
            SizedText(dl, size, ImVec2(at.x - ext.x * 0.5f, at.y - ext.y * 0.5f), next ? panel : cream, kLabels[d]);
        }
        std::snprintf(buf, sizeof buf, "SPRAYING: %s  (%d/%d)   [SPACE] Cancel", spot.name.c_str(), world.tagStroke,
                      int(spot.pattern.size()));
        panelText(buf, 15 * s, H * 0.5f + 97 * s, 14 * s, 5 * s, 6 * s, panel, cream, 0, 0.0f);
    } else if (!finished) {
        // The result is checked at both ends before it indexes the list, so a negative answer
        // simply means there is no prompt.
        const int32_t near = world.NearestTagSpot(5.2f);
        if (near >= 0 && near < static_cast<int32_t>(spots.size())) {
            const TagSpot& spot = spots[size_t(near)];
            static const char* const kKinds[3] = {"SLAP TAG", "PAINT MURAL", "XL PIECE"};
            // The clamp keeps the level's size value inside the three names; a 5 would be shown as
            // the largest kind.
            const int kind = std::clamp(spot.size, 0, 2);
            std::snprintf(buf, sizeof buf, "[E / LMB]  %s: %s  (+%d REP)", kKinds[kind], spot.name.c_str(), spot.rep);
            // The outline tells the largest pieces apart: red for kind 2, amber for the rest.
            panelText(buf, 16 * s, H - 152 * s, 16 * s, 6 * s, 8 * s, panel, cream, kind == 2 ? red : amber, 2 * s);
        } else if (TurfHintShown(false, tourActive, world.chainMultiplier > 0 || world.chainPoints > 0,
                                 world.runClock)) {
            const char* hint = "[Q/F/RMB] Tricks   [C] Jet-Manual (links combos)   [E] Tag Graffiti   [[ / ]] Radio";
            panelText(hint, 13.5f * s, H - 36 * s, 14 * s, 5 * s, 6 * s, Rgba(9, 32, 54, 200), cream, 0, 0.0f);
        }
    }
}

void Session::DrawRadioHud(ImDrawList* dl, float W, float s) {
    const bool turf = world.IsTurf();
    // With no stations and no message there is nothing to show. The next line adds that outside
    // turf levels the box appears for messages only, for as long as messageLeft runs.
    if (sound.stations.empty() && sound.messageLeft <= 0.0f) return;
    if (!turf && sound.messageLeft <= 0.0f) return;
    // On turf the box is permanent and nearly opaque. Elsewhere it fades out over the message's
    // last second, and every colour below is multiplied by this factor.
    const float a = turf ? 0.94f : std::clamp(sound.messageLeft, 0.0f, 1.0f);
    const std::string name = world.missionState == 1 ? "IRON AEGIS RIOT" : sound.CurrentName();
    // Outside turf a message is certain to be running at this point, so the station line is the
    // turf case. There, messages are not shown in this box.
    const std::string line = sound.messageLeft > 0.0f && !turf ? sound.message : "RADIO  [ / ]   " + name;
    const float w = SizedExtent(13.5f * s, line.c_str()).x;
    // The box hangs from the right margin and grows leftwards. The 48 units are 36 for the bars
    // before the text and 12 after it.
    const float left = W - 22 * s - (48 * s + w);
    dl->AddRectFilled(ImVec2(left, 20 * s), ImVec2(W - 22 * s, 48 * s), Rgba(10, 28, 46, int(222 * a)), 5 * s);
    dl->AddRect(ImVec2(left, 20 * s), ImVec2(W - 22 * s, 48 * s),
                world.missionState == 1 ? Rgba(255, 76, 56, int(240 * a)) : Rgba(255, 198, 36, int(255 * a)), 5 * s, 0,
                1.6f * s);
    for (int i = 0; i < 4; ++i) {
        // Each bar has its own speed and phase, so they do not move together. The absolute sine
        // keeps the height between 5 and 15 units, measured up from a common base line.
        const float h = (std::fabs(std::sin((1.9f * i + 7.5f) * clock + 1.1f * i)) * 10 + 5) * s;
        const float x = left + (10 + 5.5f * i) * s;
        dl->AddRectFilled(ImVec2(x, 42 * s - h), ImVec2(x + 3.5f * s, 42 * s),
                          i % 2 == 0 ? Rgba(255, 198, 36, int(255 * a)) : Rgba(48, 236, 245, int(255 * a)));
    }
    SizedText(dl, 13.5f * s, ImVec2(left + 36 * s, 27 * s), Rgba(255, 249, 220, int(255 * a)), line.c_str());
}

float SpeedLineNoise(int seed) {
    // A cheap repeatable noise from 0 to 1: equal seeds give equal values, so the speed lines hold
    // still until their seed changes. Subtracting the floor gives a positive fraction for negative
    // sines too.
    const float v = std::sin(static_cast<float>(seed) * 12.9898f) * 43758.547f;
    return v - std::floor(v);
}

bool RelayEdgeMarker(const glm::mat4& viewProjection, Vec3 point, float W, float H, float u, glm::vec2& at) {
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    glm::vec2 n;
    // At or behind the camera plane the point is not divided by w. The direction is flipped
    // instead, and the marker then always goes to the rim.
    if (clip.w <= 0.1f) {
        n = glm::vec2(-clip.x, -clip.y);
    } else {
        n = glm::vec2(clip.x, clip.y) / clip.w;
        // A point well inside the view needs no edge marker. The function returns false and leaves
        // at unwritten, so callers must not use it then.
        if (std::fabs(n.x) <= 0.92f && std::fabs(n.y) <= 0.88f) return false;
    }
    // The lower bound avoids a division by zero for a point straight behind the camera, where both
    // components can be 0.
    const float d = std::max(glm::length(n), 0.001f);
    // Places the marker on an ellipse around the screen's centre and then keeps it inside fixed
    // margins. For n = (2, 0) on 1280 x 720 at u = 1 it lands at (1216, 360). The y term is
    // subtracted because screen y grows downwards.
    at.x = std::clamp((0.5f + 0.45f * n.x / d) * W, 38.0f * u, W - 38.0f * u);
    at.y = std::clamp((0.5f - 0.42f * n.y / d) * H, 64.0f * u, H - 64.0f * u);
    return true;
}

bool BackCoreMarkerShown(Vec3 eye, const Boss& boss) {
    const float yaw = glm::radians(boss.yaw);
    // Projects the offset from boss to eye onto the direction of the boss's yaw and ignores
    // height. At yaw 0, an eye 3 units towards -x gives -3 and shows the marker; 2 units towards
    // +x hides it. The 0.25 lets it appear just before the eye gets level with the boss.
    return (eye.x - boss.pos.x) * std::cos(yaw) + (eye.y - boss.pos.y) * std::sin(yaw) < 0.25f;
}

namespace {

// The play HUD of one frame in the order it is drawn: the pen (draw list, unit, font and the
// boxes the tests read back) and what the HUD reads of the session; each part draws its own panel.
class HudPainter {
public:
    // Most members are references into the session, so a painter is meant for one frame and must
    // not outlive the session it was built from.
    HudPainter(Session& s, ImDrawList* list, float width, float height)
        : dl(list), W(width), H(height), u(HudScale(width, height)), font(ImGui::GetFont()),
          fs(ImGui::GetFontSize() * u), world(s.world), st(s.world.style), p(s.world.player), hudBoxes(s.hudBoxes),
          popups(s.popups), viewProjection(s.viewProjection), eye(s.camera.eye), clock(s.clock),
          messageTimer(s.messageTimer), message(s.message), tourActive(s.tourActive),
          resultsDismissed(s.resultsDismissed), route(s.world.level.HasRoute()) {}

    // Text is the interface font scaled by the same unit as every position.
    ImVec2 Extent(const char* t, float size = 0.0f) const {
        // A size of 0 selects the HUD's own size fs, in Extent and Label alike. The width is
        // rounded up so that boxes built from it do not cut the last glyph.
        const ImVec2 e = font->CalcTextSizeA(size > 0.0f ? size : fs, 1e9f, 0.0f, t);
        return ImVec2(std::ceil(e.x), e.y);
    }
    // Besides drawing, it records the text's rectangle under the name given in what. The last
    // field is true for these text boxes and false for the diamonds recorded elsewhere. Popups
    // stack by these rectangles, so their text has to go through here.
    void Label(ImVec2 at, ImU32 col, const char* t, const char* what, float size = 0.0f) {
        dl->AddText(font, size > 0.0f ? size : fs, at, col, t);
        const ImVec2 e = Extent(t, size);
        hudBoxes.push_back({what, at.x, at.y, at.x + e.x, at.y + e.y, true});
    }
    // The size that fits a text into width, never above the HUD's own.
    float Fitted(const char* t, float width) const { return std::min(fs, fs * width / std::max(Extent(t).x, 1.0f)); }

    // The session message alone, before the run starts or after it ends on a route.
    void RouteMessage() {
        // DrawUi uses this instead of SessionMessage while a route is not being run. It sits at
        // the top left at full strength until the timer ends, with no fade.
        if (messageTimer > 0.0f && !message.empty()) {
            const ImVec2 at(22.0f * u, 22.0f * u), e = Extent(message.c_str());
            dl->AddRectFilled(ImVec2(at.x - 6 * u, at.y - 3 * u), ImVec2(at.x + e.x + 6 * u, at.y + e.y + 3 * u),
                              Rgba(16, 24, 34, 210), 4 * u);
            Label(at, Rgba(255, 255, 255, 255), message.c_str(), "message");
        }
    }

    // Speed lines: 24 spokes from the screen's centre, reshuffled 24 times a second.
    void SpeedLines() {
        const PlayerState ps = p.state;
        // Lines appear in these six fast states only. The two wall runs and the dive kick get the
        // stronger opacity of 0.44, the other three 0.28.
        if (ps == PlayerState::GroundDash || ps == PlayerState::WallSprintVJet || ps == PlayerState::WallLateral ||
            ps == PlayerState::WallKick || ps == PlayerState::DiveKick || ps == PlayerState::RailGrind) {
            const float L = (ps == PlayerState::WallSprintVJet || ps == PlayerState::WallLateral ||
                             ps == PlayerState::DiveKick)
                                ? 0.44f
                                : 0.28f;
            const ImVec2 c(W * 0.5f, H * 0.5f);
            // R is half the screen's diagonal, so spokes ending at 1.06 R always run past the
            // corners. On 1280 x 720 it is about 734, and the inner ends lie between 0.72 and 0.86
            // of that, leaving the centre clear.
            const float R = std::sqrt(c.x * c.x + c.y * c.y), outer = 1.06f * R;
            // Cutting off the fraction holds the seed for a 24th of a second whatever the frame
            // rate. At a clock of 2.0 the step is 48 and the seed 336.
            const int s0 = 7 * static_cast<int>(clock * 24.0f);
            const ImU32 white = Rgba(255, 255, 255, int(L * 255.0f));
            const ImU32 lead = StyleA(ps == PlayerState::DiveKick ? st.vfx_spark_hi : st.hud_gauge,
                                      int(std::clamp(0.85f * L, 0.0f, 1.0f) * 255.0f));
            for (int j = 0; j < 24; ++j) {
                const float r = SpeedLineNoise(s0 + 19 * j);
                // Each spoke owns a sector of 15 degrees and the noise moves it by at most 6.75,
                // so neighbours cannot cross or merge.
                const float angle = glm::radians((float(j) + 0.45f * r) * 15.0f);
                const float inner = (0.72f + 0.14f * r) * R;
                const float ca = std::cos(angle), sa = std::sin(angle);
                // Every fourth spoke, six in all, takes the lead colour. The same noise value
                // drives angle, length and thickness.
                dl->AddLine(ImVec2(c.x + inner * ca, c.y + inner * sa), ImVec2(c.x + outer * ca, c.y + outer * sa),
                            j % 4 == 0 ? lead : white, (1.5f + 1.5f * r) * u);
            }
        }
    }

    // Jet gauge, with a dark plate under the label: the sky or a sunlit wall may be behind it.
    void JetGauge() {
        const float x0 = W - 52.0f * u, x1 = W - 28.0f * u, y0 = H - 182.0f * u, y1 = H - 28.0f * u;
        dl->AddRectFilled(ImVec2(x0 - 5 * u, y0 - 10 * u), ImVec2(x1 + 5 * u, y1 + 6 * u), Rgba(28, 35, 42, 230), 5 * u);
        dl->AddRect(ImVec2(x0 - 5 * u, y0 - 10 * u), ImVec2(x1 + 5 * u, y1 + 6 * u), StyleA(st.hud_frame, 255), 5 * u, 0,
                    2 * u);
        dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), Rgba(16, 22, 28, 240), 3 * u);
        // The trough is 154 units tall, so a gauge of 0.5 fills 77 units from the bottom. The
        // clamp keeps a value outside 0..1 from drawing past its frame.
        const float F = std::clamp(p.gauge, 0.0f, 1.0f) * 154.0f * u;
        if (F > 1.0f) {
            // Below 0.22 the fill changes to the low colour. The narrow strip drawn after it is a
            // highlight and has to come second to stay visible.
            dl->AddRectFilled(ImVec2(x0 + 3 * u, y1 - F), ImVec2(x1 - 3 * u, y1 - 2 * u),
                              StyleA(p.gauge < 0.22f ? st.hud_gauge_lo : st.hud_gauge, 255), 2 * u);
            dl->AddRectFilled(ImVec2(x0 + 5 * u, y1 - F + 2 * u), ImVec2(x0 + 8 * u, y1 - 3 * u), Rgba(230, 255, 250, 175), u);
        }
        // A dark plate under the label: the sky or a sunlit wall may be behind it.
        const ImVec2 dashAt(x0 - 6 * u, y0 - 28 * u), dashExt = Extent(world.Text("dash").c_str());
        dl->AddRectFilled(ImVec2(dashAt.x - 4 * u, dashAt.y - u), ImVec2(dashAt.x + dashExt.x + 4 * u, dashAt.y + dashExt.y + u),
                          Rgba(16, 24, 34, 210), 4 * u);
        Label(dashAt, Rgba(235, 245, 255, 220), world.Text("dash").c_str(), "dash");
    }

    // Speed readout.
    void SpeedReadout() {
        const float x1 = W - 28.0f * u, y0 = H - 182.0f * u;  // beside the jet gauge
        // Horizontal speed only, so falling or climbing does not count. A velocity of (9, 8) gives
        // 12.04, which is above the 11.8 threshold and reads "12.0 m/s".
        const float S = std::sqrt(p.vel.x * p.vel.x + p.vel.y * p.vel.y);
        if (S > 11.8f && world.missionState != 2) {
            char speed[24];
            std::snprintf(speed, sizeof speed, "%.1f m/s", S);
            const float size = 13.0f * u;
            const ImVec2 ext = Extent(speed, size);
            // The right end is fixed beside the gauge, so a longer number grows to the left.
            const ImVec2 at(x1 - ext.x - 10 * u, y0 - 54 * u);
            dl->AddRectFilled(ImVec2(at.x - 6 * u, at.y - 3 * u), ImVec2(x1 + 5 * u, at.y + ext.y + 4 * u),
                              Rgba(16, 24, 34, 210), 4 * u);
            Label(at, StyleA(S > 16.5f ? st.vfx_spark_hi : st.hud_gauge, 255), speed, "speed", size);
        }
    }

    // The combat colour: hot while jetting, diving or charged, else the weapon's.
    ImU32 CombatColour() const {
        // CombatPanel and StateBox share this colour. The charge limit of 0.85 is the same one the
        // reticle uses, so both change at the same moment.
        const bool hot = p.state == PlayerState::WallSprintVJet || p.state == PlayerState::WallLateral ||
                         p.state == PlayerState::DiveKick || p.charge >= 0.85f;
        return hot ? StyleA(st.vfx_spark_hi, 255)
                   : p.weapon == 1 ? PackColour(Vec3(1.0f, 0.56f, 0.16f), 1.0f) : StyleA(st.hud_gauge, 255);
    }

    // Combat panel: hit points, the combat colour and the weapon's tag; returns where the tag ends.
    float CombatPanel() {
        const ImU32 K = CombatColour();
        float tagRight = 0.0f;  // where the weapon tag ends, so the state box starts after it
        // Without objectives no panel is drawn and the function returns 0. StateBox then falls
        // back to its own minimum position.
        if (world.HasObjectives()) {
            dl->AddRectFilled(ImVec2(22 * u, H - 154 * u), ImVec2(46 * u, H - 26 * u), Rgba(28, 35, 42, 225), 5 * u);
            dl->AddRect(ImVec2(22 * u, H - 154 * u), ImVec2(46 * u, H - 26 * u), StyleA(st.hud_frame, 255), 5 * u, 0, 2 * u);
            const int n = LitPips(p.hp, p.maxHp);
            // Pips stack upwards in steps of 11.2 units, so the lowest ones stay lit longest: with
            // n = 6, pips 0 to 5 are lit.
            for (int i = 0; i < 10; ++i)
                dl->AddRectFilled(ImVec2(27 * u, H - 40 * u - 11.2f * u * i), ImVec2(41 * u, H - 32 * u - 11.2f * u * i),
                                  i < n ? StyleA(st.hud_amber, 255) : Rgba(36, 44, 54, 190), 1.5f * u);
            dl->AddCircleFilled(ImVec2(60 * u, H - 38 * u), 13 * u, Rgba(28, 35, 42, 235));
            dl->AddCircleFilled(ImVec2(60 * u, H - 38 * u), 9.5f * u, K);
            const ImU32 tag = p.weapon == 1 ? Rgba(255, 192, 62, 245) : StyleA(st.hud_gauge, 255);
            const std::string& weapon = world.Text(p.weapon == 1 ? "spread" : "pulse");
            // The tag is at least 158 units at its right edge. A longer weapon name pushes that
            // edge out, leaving 8 units after the text, which starts at 88.
            tagRight = std::max(158 * u, 88 * u + Extent(weapon.c_str()).x + 8 * u);
            dl->AddRectFilled(ImVec2(80 * u, H - 50 * u), ImVec2(tagRight, H - 27 * u), Rgba(20, 27, 36, 220), 4 * u);
            dl->AddRect(ImVec2(80 * u, H - 50 * u), ImVec2(tagRight, H - 27 * u), tag, 4 * u, 0, 1.5f * u);
            Label(ImVec2(88 * u, H - 45 * u), tag, weapon.c_str(), "weapon");
        }
        return tagRight;
    }

    // Top panel: the parkour pass, the relays or the boss's bar.
    void TopPanel() {
        char buf[96];
        const auto& gates = world.level.checkpoints;
        // The branches exclude each other in this order: a level with gates shows the pass even if
        // it has relays, then come the relays in mission state 0, and the boss in state 1.
        if (!gates.empty() && world.missionState != 2) {
            // The time reads 0.0 until the pass has started, even if the run clock is already
            // counting.
            std::snprintf(buf, sizeof buf, "PARKOUR PASS   %d / %d   |   %.1f s", world.nextGate, int(gates.size()),
                          world.passStarted ? world.runClock : 0.0f);
            const float right = std::max(300 * u, 34 * u + Extent(buf).x + 12 * u);
            dl->AddRectFilled(ImVec2(22 * u, 20 * u), ImVec2(right, 54 * u), Rgba(18, 25, 34, 215), 6 * u);
            dl->AddRect(ImVec2(22 * u, 20 * u), ImVec2(right, 54 * u), StyleA(st.hud_gauge, 229), 6 * u, 0, 1.6f * u);
            Label(ImVec2(34 * u, 29 * u), Rgba(238, 246, 255, 245), buf, "pass");
        } else if (world.missionState == 0 && !world.relays.empty()) {
            int shattered = 0;
            for (const Relay& r : world.relays) shattered += r.alive ? 0 : 1;
            char relays[64];
            std::snprintf(relays, sizeof relays, "RELAYS  %d / %d", shattered, int(world.relays.size()));
            // The diamonds follow the text, however wide the font draws it.
            const float first = std::max(136 * u, 34 * u + Extent(relays).x + 14 * u);
            // The branch requires at least one relay, so size() - 1 cannot wrap around. Three
            // relays starting at 136 need 136 + 36 + 24 = 196 units, which is also the minimum.
            const float right = std::max(196 * u, first + 18 * u * float(world.relays.size() - 1) + 24 * u);
            dl->AddRectFilled(ImVec2(22 * u, 20 * u), ImVec2(right, 54 * u), Rgba(18, 25, 34, 212), 6 * u);
            dl->AddRect(ImVec2(22 * u, 20 * u), ImVec2(right, 54 * u), StyleA(st.hud_frame, 216), 6 * u, 0, 1.6f * u);
            Label(ImVec2(34 * u, 29 * u), Rgba(238, 246, 255, 240), relays, "relays");
            for (size_t i = 0; i < world.relays.size(); ++i) {
                const ImVec2 c(first + 18 * u * float(i), 37 * u);
                hudBoxes.push_back({"relay", c.x - 6 * u, c.y - 6 * u, c.x + 6 * u, c.y + 6 * u, false});
                if (world.relays[i].alive) Diamond(dl, c, 6 * u, StyleA(st.hud_gauge, 242), true, 0.0f);
                else Diamond(dl, c, 6 * u, Rgba(140, 165, 190, 150), false, 1.5f * u);
            }
        } else if (world.missionState == 1 && world.boss.active && world.boss.alive) {
            // Takes 430 units, or 38 % of the width where that is less: at u = 1 a display 1000
            // wide gives 380.
            const float B = std::min(430 * u, 0.38f * W), left = (W - B) / 2;
            dl->AddRectFilled(ImVec2(left - 10 * u, 4 * u), ImVec2(left + B + 10 * u, 50 * u), Rgba(18, 24, 34, 222), 6 * u);
            dl->AddRect(ImVec2(left - 10 * u, 4 * u), ImVec2(left + B + 10 * u, 50 * u), Rgba(240, 92, 68, 210), 6 * u, 0,
                        1.8f * u);
            // The boss's name shrinks to leave the flank hint its room on the same line.
            const std::string& title = world.Text("boss");
            float room = B;
            // The flank hint shows until the first critical is counted. It is fitted into 40 % of
            // the bar first, and the name gets what is left minus a gap of 12 units.
            if (world.stats.criticals == 0) {
                const std::string& flank = world.Text("flank");
                const float flankSize = Fitted(flank.c_str(), 0.4f * B);
                const float w = Extent(flank.c_str(), flankSize).x;
                Label(ImVec2(left + B - w, 8 * u), PackColour(st.hud_gauge, 0.95f), flank.c_str(), "flank", flankSize);
                room = B - w - 12 * u;
            }
            Label(ImVec2(left, 8 * u), Rgba(255, 232, 185, 245), title.c_str(), "boss", Fitted(title.c_str(), room));
            dl->AddRectFilled(ImVec2(left, 26 * u), ImVec2(left + B, 40 * u), Rgba(34, 22, 26, 240), 3 * u);
            // The lower bound on fullHp avoids a division by zero. The fill is inset by 2 units at
            // each end: at B = 430 and half the hit points it is 213 units long.
            const float share = std::clamp(world.boss.hp / std::max(world.boss.fullHp, 1.0f), 0.0f, 1.0f);
            dl->AddRectFilled(ImVec2(left + 2 * u, 28 * u), ImVec2(left + 2 * u + (B - 4 * u) * share, 38 * u),
                              world.boss.staggerTimer > 0.0f ? Rgba(255, 214, 72, 250) : Rgba(236, 64, 58, 250), 2 * u);
        }
    }

    // Flow chain.
    void FlowChain() {
        // Turf levels are left out because DrawTurfHud draws its own chain panel. A count of 1 is
        // not yet a chain.
        if (!world.IsTurf() && p.flowCount >= 2 && world.missionState != 2) {
            char chain[32];
            std::snprintf(chain, sizeof chain, "x%d CHAIN", p.flowCount);
            // The right edge is fixed, so the box grows to the left for a wide number and is never
            // narrower than 104 units.
            const float left = std::min(W - 132 * u, W - 28 * u - Extent(chain).x - 20 * u);
            dl->AddRectFilled(ImVec2(left, 66 * u), ImVec2(W - 28 * u, 96 * u), Rgba(20, 26, 36, 215), 5 * u);
            dl->AddRect(ImVec2(left, 66 * u), ImVec2(W - 28 * u, 96 * u), StyleA(st.vfx_spark_hi, 234), 5 * u, 0, 1.6f * u);
            Label(ImVec2(left + 10 * u, 73 * u), StyleA(st.vfx_spark_hi, 255), chain, "chain");
        }
    }

    // World-point layer: reticle, lock-on, relay edge markers, the back core and popups.
    void WorldPoints() {
        if (world.missionState != 2) {
            // Turns a world point into pixels. It returns false, leaving at untouched, when the
            // point is too near the camera plane or behind it. The result may lie off the screen,
            // so callers test their own margins afterwards.
            auto project = [&](Vec3 point, float minW, glm::vec2& at) {
                const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
                if (clip.w <= minW) return false;
                at = glm::vec2((clip.x / clip.w * 0.5f + 0.5f) * W, (0.5f - clip.y / clip.w * 0.5f) * H);
                return true;
            };
            if (world.HasObjectives() || p.lockTarget > 0 || p.shotPoseTimer > 0.0f) {
                const ImVec2 c(W * 0.5f, H * 0.5f);
                // Recoil widens the ring from 7 units at rest to 13 at a recoil of 1.
                const float ring = (7.0f + 6.0f * p.recoil) * u;
                const ImU32 col = p.charge >= 0.85f || p.weapon == 1 ? StyleA(st.vfx_spark_hi, 234)
                                  : p.lockTarget > 0                 ? StyleA(st.hud_gauge, 216)
                                                                     : Rgba(240, 248, 255, 130);
                if (ring >= 0.5f) dl->AddCircle(c, ring, col, 18, 1.6f * u);
                dl->AddCircleFilled(c, 2.2f * u, col);
                if (p.charge > 0.06f) {
                    // Angles grow clockwise on the screen, so -90 degrees starts the arc at the
                    // top. A charge of 0.5 ends at 90 degrees, the bottom, which makes half a
                    // circle.
                    const float a0 = glm::radians(-90.0f), a1 = glm::radians(p.charge * 360.0f - 90.0f);
                    dl->PathArcTo(c, ring + 5.0f * u, a0, a1, 24);
                    dl->PathStroke(StyleA(p.charge >= 0.85f ? st.vfx_spark_hi : st.hud_gauge, 242), 0, 2.8f * u);
                }
            }
            TargetInfo target;
            glm::vec2 at;
            // The order matters: DescribeTarget fills target, project then needs its point and
            // writes at, and only then do the margin tests mean anything.
            if (world.DescribeTarget(p.lockTarget, target) && project(target.point, 0.2f, at) && at.x > 10 &&
                at.x < W - 10 && at.y > 10 && at.y < H - 10) {
                // These are the values for a mere candidate, a still diamond 15 units in radius.
                // An active lock replaces them with a larger, brighter mark that turns with the
                // clock.
                float markSize = 15.0f * u, spin = glm::radians(45.0f), thick = 1.8f * u;
                ImU32 col = PackColour(st.hud_gauge, 0.78f);
                if (p.lockActive) {
                    markSize = (target.boss ? 28.0f : 22.0f) * u;
                    spin = clock * 2.4f;
                    col = PackColour(st.vfx_spark_hi, 0.96f);
                    thick = 2.6f * u;
                }
                ImVec2 pts[4];
                for (int k = 0; k < 4; ++k) {
                    const float a = spin + glm::radians(90.0f * float(k));
                    pts[k] = ImVec2(at.x + markSize * std::cos(a), at.y + markSize * std::sin(a));
                }
                dl->AddPolyline(pts, 4, col, ImDrawFlags_Closed, thick);
                // The small hit point bar is for targets other than the boss, whose bar is already
                // in the top panel.
                if (p.lockActive && !target.boss) {
                    dl->AddCircle(ImVec2(at.x, at.y), 0.45f * markSize, PackColour(st.hud_gauge, 0.9f), 16, 1.8f * u);
                    const float bw = 46.0f * u, bh = 5.5f * u;
                    const ImVec2 b0(at.x - bw * 0.5f, at.y - markSize - 14.0f * u);
                    dl->AddRectFilled(ImVec2(b0.x - 2, b0.y - 2), ImVec2(b0.x + bw + 2, b0.y + bh + 2), Rgba(20, 26, 34, 215),
                                      2.0f);
                    const float share = std::clamp(target.hp / std::max(target.fullHp, 1.0f), 0.0f, 1.0f);
                    dl->AddRectFilled(b0, ImVec2(b0.x + share * bw, b0.y + bh),
                                      target.relay ? PackColour(st.hud_gauge, 1.0f) : Rgba(255, 86, 68, 245), 1.5f);
                }
            }
            if (world.missionState == 0 && !tourActive) {
                // A marker on the top edge goes below the world message banner while it shows.
                const bool banner = !route && world.messageTimer > 0.0f && !world.message.empty();
                // Measures the banner with the same fitted size that WorldBanner draws with, and
                // the lines below repeat its top of 66 and its padding. Changes there must be made
                // here too, or edge markers will slip under the banner.
                const ImVec2 bannerText =
                    banner ? Extent(world.message.c_str(), Fitted(world.message.c_str(), W - 60 * u)) : ImVec2(0.0f, 0.0f);
                const float bannerBottom = banner ? 66 * u + bannerText.y + 8 * u : 0.0f;
                const float bannerHalf = bannerText.x * 0.5f + 18 * u + 7 * u;
                for (const Relay& r : world.relays) {
                    // The marker is for living relays outside the view and aims 2.95 above their
                    // base. A false result skips the rest, because at has not been set for this
                    // relay.
                    if (!r.alive || !RelayEdgeMarker(viewProjection, r.pos + Vec3(0.0f, 0.0f, 2.95f), W, H, u, at)) continue;
                    // Only a marker that touches the banner is moved. Nine units below the edge
                    // leaves a gap of 2 above a diamond with a radius of 7.
                    if (at.y - 7 * u < bannerBottom && std::fabs(at.x - W * 0.5f) < bannerHalf) at.y = bannerBottom + 9 * u;
                    hudBoxes.push_back({"edge", at.x - 7 * u, at.y - 7 * u, at.x + 7 * u, at.y + 7 * u, false});
                    Diamond(dl, ImVec2(at.x, at.y), 7.0f * u, StyleA(st.hud_gauge, 219), true, 0.0f);
                    Diamond(dl, ImVec2(at.x, at.y), 7.0f * u, Rgba(255, 255, 255, 210), false, 1.4f * u);
                }
            }
            // The marker needs a live boss and an eye beside or behind it, then a core point on
            // the screen. Its ring pulses between 11 and 17 units.
            if (world.missionState == 1 && world.boss.active && world.boss.alive && BackCoreMarkerShown(eye, world.boss) &&
                project(world.boss.BackCorePoint(), 0.2f, at) && at.x > 20 && at.x < W - 20 && at.y > 20 && at.y < H - 20)
                dl->AddCircle(ImVec2(at.x, at.y), (14.0f + 3.0f * std::sin(10.0f * clock)) * u,
                              PackColour(st.vfx_cyan, 0.92f), 20, 2.2f * u);

            // Popups of one moment share a point (a dive kick that downs the boss): each later one
            // stacks above the ones it would cover.
            const size_t popupsFrom = hudBoxes.size();
            for (const Popup& pop : popups) {
                if (!project(pop.pos, 0.2f, at)) continue;
                const float sx = at.x, sy = at.y;
                if (sx < 10 || sx > W - 10 || sy < 10 || sy > H - 10) continue;
                const float t = pop.age / pop.life;
                // The square keeps a popup readable for longer and fades it late: at half its life
                // the alpha is still 0.75.
                const float a = std::clamp(1.0f - t * t, 0.0f, 1.0f);
                const ImVec2 ext = Extent(pop.text.c_str());
                ImVec2 tp(sx - ext.x / 2, sy - ext.y / 2);
                // Starts over after each move, since stepping above one box can run into another
                // that was already passed. Each move goes strictly upwards and the number of boxes
                // is fixed meanwhile, so the loop ends.
                for (bool moved = true; moved;) {
                    moved = false;
                    for (size_t i = popupsFrom; i < hudBoxes.size(); ++i) {
                        const HudBox& b = hudBoxes[i];
                        // The comparisons are strict, so boxes that merely touch do not count as
                        // overlapping.
                        if (tp.x < b.x1 && tp.x + ext.x > b.x0 && tp.y < b.y1 && tp.y + ext.y > b.y0) {
                            tp.y = b.y0 - ext.y - 2 * u;
                            moved = true;
                        }
                    }
                }
                // The dark copy is drawn first so that it lies under the text. Label then records
                // the final rectangle, which is how the next popup learns of this one.
                dl->AddText(font, fs, ImVec2(tp.x + 1.5f * u, tp.y + 1.5f * u), Rgba(12, 18, 26, int(210 * a)), pop.text.c_str());
                Label(tp, PackColour(pop.color, a), pop.text.c_str(), "popup");
            }
        }
    }

    // Player-state box while the settings window is open.
    void StateBox(float tagRight) {
        const ImU32 K = CombatColour();
        const char* state = PlayerStateName(p.state);
        // Starts 8 units after the weapon tag, whose right edge CombatPanel returned, and never
        // further left than 166.
        const float left = std::max(166 * u, tagRight + 8 * u);
        const float right = std::max(left + 136 * u, left + 8 * u + Extent(state).x + 8 * u);
        dl->AddRectFilled(ImVec2(left, H - 50 * u), ImVec2(right, H - 27 * u), Rgba(18, 24, 32, 210), 4 * u);
        Label(ImVec2(left + 8 * u, H - 45 * u), K | 0xFF000000u, state, "state");
    }

    // World message banner.
    void WorldBanner() {
        // Routes have the dispatch card for this, and a finished run or a tour hides the banner
        // too.
        if (!route && world.messageTimer > 0.0f && !world.message.empty() && world.missionState != 2 && !tourActive) {
            // Full strength until one second is left, then the timer itself is the opacity. Panel,
            // outline and text share it and fade together.
            const float f = std::min(world.messageTimer, 1.0f);
            const char* banner = world.message.c_str();
            const float size = Fitted(banner, W - 60 * u);
            const ImVec2 ext = Extent(banner, size);
            const float tx = (W - ext.x) / 2, ty = 66 * u;
            const bool fight = world.missionState == 1;
            dl->AddRectFilled(ImVec2(tx - 18 * u, ty - 8 * u), ImVec2(tx + ext.x + 18 * u, ty + ext.y + 8 * u),
                              Rgba(fight ? 64 : 18, 24, 34, int(218 * f)), 6.0f * u);
            dl->AddRect(ImVec2(tx - 18 * u, ty - 8 * u), ImVec2(tx + ext.x + 18 * u, ty + ext.y + 8 * u),
                        fight ? Rgba(255, 96, 68, int(235 * f)) : StyleA(st.hud_gauge, int(std::clamp(f, 0.0f, 1.0f) * 255)),
                        6.0f * u, 0, 1.8f * u);
            Label(ImVec2(tx, ty), Rgba(250, 250, 255, int(255 * f)), banner, "banner", size);
        }
    }

    // Results card.
    void ResultsCard() {
        const auto& gates = world.level.checkpoints;
        // Stays up from the finish until the player dismisses it. Finished routes do not get this
        // far, because DrawUi returns earlier for them.
        if (world.missionState == 2 && !resultsDismissed) {
            const float cx = (W - 380 * u) / 2, cy = (H - 218 * u) / 2 - 24 * u;
            const bool turf = world.IsTurf();
            dl->AddRectFilled(ImVec2(cx, cy), ImVec2(cx + 380 * u, cy + 218 * u), Rgba(14, 28, 44, 236), 10 * u);
            dl->AddRect(ImVec2(cx, cy), ImVec2(cx + 380 * u, cy + 218 * u), StyleA(turf ? st.vfx_spark_hi : st.hud_gauge, 255),
                        10 * u, 0, 2.4f * u);
            dl->AddRectFilled(ImVec2(cx + 10 * u, cy + 10 * u), ImVec2(cx + 370 * u, cy + 44 * u), Rgba(24, 46, 68, 224), 6 * u);
            const std::string title = turf ? world.level.turf.district + "  /  TURF SECURED!"
                                           : world.Text(gates.empty() ? "raid_result" : "pass_result");
            Label(ImVec2(cx + 24 * u, cy + 20 * u), StyleA(st.vfx_spark_hi, 255), title.c_str(), "result",
                 Fitted(title.c_str(), 336 * u));
            // Each line has 64 bytes and snprintf cuts off what does not fit, so very large scores
            // shorten a line instead of overrunning it.
            char lines[4][64];
            if (turf) {
                std::snprintf(lines[0], 64, "TOTAL SCORE:  %d   (BEST COMBO: %d)", world.score, world.bestCombo);
                std::snprintf(lines[1], 64, "REP EARNED:   %d / %d   |   TIME: %.1f s", world.rep,
                              world.level.turf.target_rep, world.clearTime);
                std::snprintf(lines[2], 64, "MURALS TAGGED: %d / %d   |   CANS: %d", world.tagsDone,
                              int(world.level.tag_spots.size()), world.stats.cans);
                std::snprintf(lines[3], 64, "CORNER BOOSTS: %d   |   MANUALS: %d", world.stats.corners,
                              world.stats.manuals);
            } else {
                std::snprintf(lines[0], 64, "STYLE RANK:  %c", StyleRank(world.clearTime, p.bestFlow, p.hitCount));
                std::snprintf(lines[1], 64, "CLEAR TIME:  %.1f s", world.clearTime);
                std::snprintf(lines[2], 64, "MAX CHAIN:   x%d   |   DIVE-KICKS: %d", p.bestFlow, world.stats.diveKicks);
                std::snprintf(lines[3], 64, "CORE CRITS:  %d   |   RELAYS: %d / %d", world.stats.criticals,
                              world.stats.relaysBroken, int(world.relays.size()));
            }
            const ImU32 colours[4] = {StyleA(st.vfx_spark_hi, 255), Rgba(238, 246, 255, 245), Rgba(214, 238, 255, 235),
                                      StyleA(st.hud_gauge, 255)};
            // Rows are 26 units apart, at 62, 88, 114 and 140. Each one is shrunk on its own if it
            // is wider than 328 units.
            for (int i = 0; i < 4; ++i)
                Label(ImVec2(cx + 26 * u, cy + (62 + 26 * i) * u), colours[i], lines[i], "result", Fitted(lines[i], 328 * u));
            const char* again = "[R] PLAY AGAIN   |   [SPACE] FREE-ROAM";
            Label(ImVec2(cx + 26 * u, cy + 178 * u), Rgba(255, 224, 130, 235), again, "result", Fitted(again, 328 * u));
        }
    }

    // Session message.
    void SessionMessage() {
        // Sits at 22 units from the top, above the world banner at 66, so short one-line texts can
        // show together.
        if (messageTimer > 0.0f && !message.empty() && !tourActive) {
            const float f = std::min(messageTimer, 1.0f);
            const float size = Fitted(message.c_str(), W - 60 * u);
            const ImVec2 ext = Extent(message.c_str(), size);
            const float tx = (W - ext.x) / 2, ty = 22 * u;
            dl->AddRectFilled(ImVec2(tx - 14 * u, ty - 7 * u), ImVec2(tx + ext.x + 14 * u, ty + ext.y + 7 * u),
                              Rgba(18, 24, 34, int(205 * f)), 6.0f * u);
            Label(ImVec2(tx, ty), Rgba(245, 248, 255, int(255 * f)), message.c_str(), "message", size);
        }
    }

    // Members are initialised in this declared order, whatever the constructor's list says. fs is
    // computed from u and must stay after it.
    ImDrawList* const dl;
    const float W, H, u;
    ImFont* const font;
    const float fs;
    const World& world;
    const Style& st;
    const Player& p;
    std::vector<HudBox>& hudBoxes;
    const std::vector<Popup>& popups;
    const glm::mat4& viewProjection;
    const Vec3 eye;
    const float clock, messageTimer;
    const std::string& message;
    const bool tourActive, resultsDismissed, route;
};

}  // namespace

void Session::DrawUi() {
    if (!ImGui::GetCurrentContext()) return;
    // These early returns come before hudBoxes is cleared, so while paused it still holds the
    // rectangles of the last drawn frame.
    if (paused || (tourActive && !animSheetFolder.empty())) return;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float W = size.x, H = size.y;
    if (W < 10.0f || H < 10.0f) return;
    // Beneath the interface's windows (the engine's settings window among them), over the world.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const float u = HudScale(W, H);
    // Emptied before any part draws; otherwise the boxes would pile up from frame to frame and
    // popups would dodge old ones.
    hudBoxes.clear();
    HudPainter hud(*this, dl, W, H);

    // The script-fed overlays; a script error is reported once and the rest of the HUD still draws.
    auto guarded = [&](auto&& draw) {
        try {
            draw();
        } catch (const std::runtime_error& e) {
            // A broken script fails again on every frame, so the text is compared with the last
            // one and printed only when it differs. Exceptions that are not runtime_errors pass
            // through.
            if (hudError != e.what()) {
                hudError = e.what();
                lastError = hudError;
                std::fprintf(stderr, "Corvane HUD error: %s\n", hudError.c_str());
            }
        }
    };
    if (world.level.HasRoute()) {
        // Each overlay has a guard of its own, so a failing dispatch card does not take the radio
        // box with it.
        guarded([&] { DrawDispatchCard(dl, W, H, u); });
        guarded([&] { DrawRadioHud(dl, W, u); });
        // Before the start and after the finish a route shows its large card, so the gauges and
        // panels below are skipped and only the session message is added.
        if (!world.started || world.missionState == 2) {
            hud.RouteMessage();
            return;
        }
    } else {
        guarded([&] { DrawRadioHud(dl, W, u); });
        guarded([&] { DrawTurfHud(dl, W, H, u); });
    }
    // Later calls cover earlier ones, so the speed lines lie at the bottom and the cards and
    // messages on top.
    hud.SpeedLines();
    hud.JetGauge();
    hud.SpeedReadout();
    // Must run before StateBox, which needs the returned edge to place itself beside the weapon
    // tag.
    const float tagRight = hud.CombatPanel();
    hud.TopPanel();
    hud.FlowChain();
    hud.WorldPoints();
    if (settingsOpen) hud.StateBox(tagRight);
    hud.WorldBanner();
    hud.ResultsCard();
    hud.SessionMessage();
}

}  // namespace Corvane
