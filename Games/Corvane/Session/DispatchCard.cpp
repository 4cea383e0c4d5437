// The route ticket: every frame the run's numbers go to dispatch.card in the course's Lua state
// and the returned words are drawn as a paper ticket while running, or as the larger result card
// before the start and after the finish, with the guide marker and the ghost's tag.
#include "Games/Corvane/Session/DispatchCard.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <imgui.h>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Corvane/Session/Session.h"

namespace Corvane {

// Once per draw, DrawDispatchCard calls CallDispatchCard, which packs the run's state into a Lua
// table, runs the course's dispatch.card on it and copies the answer into a DispatchCard. While
// the run is on, that card becomes a small ticket at the top left, and DispatchMarkers works out
// from the same card where the guide marker and the ghost's tag go. Before the start and after the
// finish it becomes the large card at the bottom left instead. Script trouble leaves as a
// std::runtime_error before anything is drawn, so the caller has to catch it. Layout numbers are
// unscaled units that get multiplied by s.
const std::string& DispatchCard::Field(const std::string& key) const {
    // The fallback is static because Field returns a reference, which has to outlive the call. An
    // unknown key therefore reads as an empty text, and DrawCardText draws nothing for it.
    static const std::string empty;
    if (key == "title") return title;
    if (key == "line") return line;
    if (key == "prompt") return prompt;
    if (key == "detail") return detail;
    if (key == "header") return header;
    if (key == "medal") return medal;
    if (key == "badge") return badge;
    return empty;
}

uint32_t ColorU32(Vec3 c) {
    // The clamp comes before the cast because turning a negative or too large float into an
    // unsigned integer is undefined. The cast truncates, so 0.5 gives 127 and 1.0 gives 255.
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16 | 0xFF000000u;
}

glm::vec2 GuideScreenPoint(const glm::mat4& vp, Vec3 point, float W, float H, float s) {
    const glm::vec4 clip = vp * glm::vec4(point, 1.0f);
    // At or behind the camera plane the divide by w would blow up or mirror the point, so no
    // projection is made. The sign of clip.x alone picks the side edge.
    if (clip.w <= 0.1f) return {clip.x >= 0.0f ? 44.0f * s : W - 44.0f * s, 0.48f * H};
    float sx = std::clamp((clip.x * 0.5f / clip.w + 0.5f) * W, 44.0f * s, W - 44.0f * s);
    float sy = std::clamp((0.5f - clip.y * 0.5f / clip.w) * H, 106.0f * s, H - 100.0f * s);
    // Keeps the marker off the middle of the view, where the player looks. On a 1280 x 720 display
    // at s = 1, a point at (640, 400) is inside the 70 unit column and below 230.4, so it moves up
    // to y = 230.4.
    if (sy > 0.32f * H && std::fabs(sx - W * 0.5f) < 70.0f * s) sy = 0.32f * H;
    return {sx, sy};
}

// Both limits are inclusive. DispatchMarkers asks this before it projects the ghost, so a tag that
// passes here can still be dropped for lying off the screen.
bool GhostTagInRange(float distance) { return distance >= 1.8f && distance <= 95.0f; }

void DrawCardText(ImDrawList* dl, const DispatchCard& card, const std::string& key, float x, float y, float size,
                  float maxWidth, uint32_t colour, float s) {
    const std::string& text = card.Field(key);
    if (text.empty() || (colour >> 24) == 0) return;
    ImFont* font = ImGui::GetFont();
    const float base = ImGui::GetFontSize();
    // The text is measured once at the font's base size. The small lower bound keeps the next line
    // from dividing by zero when a text measures no width at all.
    const float width = std::max(std::ceil(font->CalcTextSizeA(base, FLT_MAX, 0.0f, text.c_str()).x), 0.01f * base);
    // Width grows in step with font size, so maxWidth * base / width is the largest size that
    // still fits. With base 13, a measured width of 260 and maxWidth 135 that is 6.75, which wins
    // over a wanted size of 17. Scaling by s comes last, so size and maxWidth must be passed
    // unscaled.
    const float fontSize = std::min(size, maxWidth * base / width) * s;
    dl->AddText(font, fontSize, ImVec2(x, y), colour, text.c_str());
}

namespace {

// Takes and returns pixels: callers pass a size already multiplied by s.
float TextWidthAt(float size, const std::string& text) {
    return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str()).x;
}

// Scripts may hand over a number where a text is expected, so numbers are formatted and strings
// are copied. Nil, booleans and tables give an empty text, which the drawing code treats as an
// absent field.
std::string TextField(const sol::table& card, const char* key) {
    sol::object v = card[key];
    if (v.get_type() == sol::type::string) return v.as<std::string>();
    if (v.get_type() == sol::type::number) {
        char buf[32];
        // Fourteen significant digits print whole numbers without a decimal point, so 3.0 becomes
        // "3" and 2.5 stays "2.5".
        std::snprintf(buf, sizeof buf, "%.14g", v.as<double>());
        return buf;
    }
    return {};
}

}  // namespace

sol::table Session::BuildDispatchTable() {
    // Dereferenced without a check here; CallDispatchCard tests the pointer before it calls this.
    sol::state& lua = *world.lua;
    const Player& p = world.player;
    const size_t passed = world.splits.size();
    sol::table t = lua.create_table();
    // The stop index counts from 0 and the script's stage from 1, so the first stop is sent as 1.
    t["stage"] = world.stopIndex + 1;
    t["total"] = static_cast<int>(world.level.delivery.stops.size());
    t["falls"] = world.falls;
    t["started"] = world.started;
    t["finished"] = world.missionState == 2;
    t["record"] = newRecord;
    t["best"] = best;
    t["time"] = world.runClock;
    t["x"] = p.pos.x;
    t["wall"] = p.state == PlayerState::WallLateral;
    t["y"] = p.pos.y;
    t["z"] = p.pos.z;
    t["rail"] = p.state == PlayerState::RailGrind;
    t["high"] = world.grindFlag;
    t["recovered"] = world.recoveryTimer > 0.0f;
    t["chain"] = p.chainCount;
    // The first two split times, sent as 0 until the run has passed them, so the script can do
    // arithmetic on them without testing for nil.
    t["clock"] = passed >= 1 ? world.splits[0] : 0.0f;
    t["bell"] = passed >= 2 ? world.splits[1] : 0.0f;
    t["pad"] = padActive;
    t["ghost_on"] = ghost.IsPlayable();
    t["ghost_label"] = ghost.label;
    // Compares the latest split with the best run's split at the same place: 41.5 against 43.0
    // gives -1.5, which means ahead. Without a passed split, or with too few stored ones, the key
    // stays nil, and the script can tell that apart from a difference of 0.
    if (passed >= 1 && bestSplits.size() >= passed) t["delta"] = world.splits[passed - 1] - bestSplits[passed - 1];
    return t;
}

DispatchCard Session::CallDispatchCard() {
    if (!world.lua) throw std::runtime_error("Corvane dispatch card: the course has no script state");
    sol::state& lua = *world.lua;
    DispatchCard card;
    // Held as a local so that it lasts to the end of the function, covering both the script call
    // and the reading of its result.
    Vorn::Scripts::InstructionBudget budget(lua.lua_state(), kCallBudget);
    sol::table hud = BuildDispatchTable();
    sol::object dispatch = lua["dispatch"];
    if (dispatch.get_type() != sol::type::table) throw std::runtime_error("Corvane dispatch card: no dispatch table");
    sol::object fn = dispatch.as<sol::table>()["card"];
    // The value must be a plain function; a table made callable through a metatable is refused as
    // well.
    if (fn.get_type() != sol::type::function) throw std::runtime_error("Corvane dispatch card: no dispatch.card");
    sol::protected_function call = fn.as<sol::protected_function>();
    // A protected call hands a Lua error back as an invalid result, which is then rethrown below
    // as a C++ exception with the script's own message.
    sol::protected_function_result result = call(hud);
    if (!result.valid()) {
        sol::error e = result;
        throw std::runtime_error(std::string("Corvane Lua error (dispatch.card): ") + e.what());
    }
    sol::object value = result;
    // A script that returns nil or some other non-table is not an error. The card stays empty, so
    // its panels are drawn without texts.
    if (value.get_type() != sol::type::table) return card;
    sol::table t = value.as<sol::table>();
    card.title = TextField(t, "title");
    card.line = TextField(t, "line");
    card.prompt = TextField(t, "prompt");
    card.detail = TextField(t, "detail");
    card.header = TextField(t, "header");
    card.medal = TextField(t, "medal");
    card.badge = TextField(t, "badge");
    sol::object guide = t["guide"];
    if (guide.get_type() == sol::type::table) {
        sol::table g = guide.as<sol::table>();
        // Lua arrays count from 1. All three entries must be numbers; otherwise hasGuide stays
        // false and DispatchMarkers falls back to the current stop.
        sol::object gx = g[1], gy = g[2], gz = g[3];
        if (gx.get_type() == sol::type::number && gy.get_type() == sol::type::number &&
            gz.get_type() == sol::type::number) {
            card.hasGuide = true;
            card.guide = Vec3(gx.as<float>(), gy.as<float>(), gz.as<float>());
        }
    }
    return card;
}

Session::DispatchMarks Session::DispatchMarkers(const DispatchCard& card, float W, float H, float s) const {
    DispatchMarks marks;
    const Player& p = world.player;
    const auto& stops = world.level.delivery.stops;
    Vec3 target(0.0f);
    bool haveTarget = card.hasGuide;
    // A guide point from the script wins over the current stop. With neither, for instance when
    // stopIndex has run past the last stop, no guide marker is placed.
    if (haveTarget) {
        target = card.guide;
    } else if (world.stopIndex >= 0 && world.stopIndex < static_cast<int32_t>(stops.size())) {
        const DeliveryStop& stop = stops[size_t(world.stopIndex)];
        target = stop.at;
        // A "board" stop moves along x with the world's block offset, so the marker has to take
        // the same shift or it would point beside it.
        if (stop.action == "board") target.x += world.blockOffset;
        haveTarget = true;
    }
    if (haveTarget && !p.hideGuide) {
        const float distance = glm::length(target - p.pos);
        // Closer than 8 the guide marker is left out. The distance is taken to the target itself,
        // while the marker is drawn for a point 1.8 higher.
        if (distance >= 8.0f) {
            marks.guide = true;
            marks.guideDistance = distance;
            marks.guideAt = GuideScreenPoint(viewProjection, target + Vec3(0.0f, 0.0f, 1.8f), W, H, s);
        }
    }
    if (world.started && ghost.IsPlayable()) {
        const GhostPose pose = ghost.SampleAt(world.runClock);
        const float distance = glm::length(pose.pos - p.pos);
        if (pose.valid && !pose.ended && GhostTagInRange(distance)) {
            const glm::vec4 clip = viewProjection * glm::vec4(pose.pos + Vec3(0.0f, 0.0f, 2.6f), 1.0f);
            // Tested before the divide, since a w near zero or below has no usable screen
            // position.
            if (clip.w > 0.2f) {
                const float sx = (clip.x / clip.w * 0.5f + 0.5f) * W, sy = (0.5f - clip.y / clip.w * 0.5f) * H;
                // Unlike the guide marker, the tag is not clamped to the edges: it disappears once
                // the ghost leaves this inner area, which keeps a wider margin at the bottom.
                if (sx >= 40.0f * s && sx <= W - 40.0f * s && sy >= 40.0f * s && sy <= H - 80.0f * s) {
                    marks.ghost = true;
                    marks.ghostDistance = distance;
                    marks.ghostAt = {sx, sy};
                }
            }
        }
    }
    return marks;
}

void Session::DrawDispatchCard(ImDrawList* dl, float W, float H, float s) {
    // The script runs before the first draw call, so an exception here leaves no half-drawn ticket
    // behind.
    const DispatchCard card = CallDispatchCard();
    const Ticket& tk = world.ticket;
    const ImU32 paper = ColorU32(tk.paper), ink = ColorU32(tk.ink), stamp = ColorU32(tk.stamp),
                accent = ColorU32(tk.accent);
    const float B = 24.0f, C = 22.0f;
    auto P = [s](float x, float y) { return ImVec2(x * s, y * s); };
    // Positions are scaled here, but size and width go through unscaled because DrawCardText
    // multiplies them by s itself. Scaling them here too would apply s twice.
    auto text = [&](const char* key, float x, float y, float size, float width, ImU32 colour) {
        DrawCardText(dl, card, key, x * s, y * s, size, width, colour, s);
    };

    if (world.started && world.missionState != 2) {
        dl->AddRectFilled(P(B, C), P(B + 263, C + 38), ink, 4 * s);
        dl->AddRectFilled(P(B, C), P(B + 6, C + 38), accent);
        text("title", B + 16, C + 10, 17, 135, paper);
        text("line", B + 159, C + 8, 20, 94, accent);
        dl->AddRectFilled(P(B, C + 39), P(B + 263, C + 65), paper, 3 * s);
        text("prompt", B + 14, C + 44, 15, 235, ink);
        // The strip only behind a detail: without one it would stand empty at the bottom centre.
        if (!card.detail.empty()) {
            // Dividing by s brings the measured width back to layout units. A width of 300 gives a
            // strip of 334, with 17 of padding on each side. A width of 500 stops at 460, and the
            // text is then shrunk to the 426 that remain.
            const float w = TextWidthAt(17 * s, card.detail) / s;
            const float F = std::min(w + 34.0f, 460.0f) * s;
            const float left = W * 0.5f - F * 0.5f;
            dl->AddRectFilled(ImVec2(left, H - 61 * s), ImVec2(left + F, H - 26 * s), ink, 6 * s);
            DrawCardText(dl, card, "detail", left + 17 * s, H - 52 * s, 17, 426, paper, s);
        }

        const DispatchMarks marks = DispatchMarkers(card, W, H, s);
        if (marks.guide) {
            const float sx = marks.guideAt.x, sy = marks.guideAt.y;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f m", marks.guideDistance);
            dl->AddRectFilled(ImVec2(sx - 29 * s, sy - 30 * s), ImVec2(sx + 29 * s, sy - 9 * s), ink, 4 * s);
            dl->AddText(ImGui::GetFont(), 14 * s, ImVec2(sx - 19 * s, sy - 27 * s), paper, buf);
            // The triangle points down, with its tip 3 units below the projected point and the
            // distance label above it.
            dl->AddTriangleFilled(ImVec2(sx - 9 * s, sy - 8 * s), ImVec2(sx + 9 * s, sy - 8 * s), ImVec2(sx, sy + 3 * s),
                                  accent);
        }
        if (marks.ghost) {
            const float sx = marks.ghostAt.x, sy = marks.ghostAt.y;
            // Just the exact label "PB" gets the cyan tag; any other label is shown as "PAR" in
            // the ticket's accent colour.
            const bool pb = ghost.label == "PB";
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s  %.0fm", pb ? "PB" : "PAR", marks.ghostDistance);
            const float w = TextWidthAt(12.5f * s, buf);
            const float left = sx - w * 0.5f, right = sx + w * 0.5f;
            const ImU32 line = pb ? IM_COL32(72, 240, 255, 245) : accent;
            dl->AddRectFilled(ImVec2(left - 8 * s, sy - 22 * s), ImVec2(right + 8 * s, sy - 4 * s),
                              IM_COL32(8, 28, 44, 215), 4 * s);
            dl->AddRect(ImVec2(left - 8 * s, sy - 22 * s), ImVec2(right + 8 * s, sy - 4 * s), line, 4 * s, 0, 1.4f * s);
            dl->AddTriangleFilled(ImVec2(sx - 5 * s, sy - 3 * s), ImVec2(sx + 5 * s, sy - 3 * s), ImVec2(sx, sy + 4 * s),
                                  line);
            dl->AddText(ImGui::GetFont(), 12.5f * s, ImVec2(left, sy - 19.5f * s), line, buf);
        }
        return;
    }

    // The result card, before the start and after the finish.
    const float y0 = H / s - 215.0f;
    // A medal needs 68 more units of width for its disc. The card's top, y0, is in unscaled units:
    // at H = 720 and s = 1 it is 505, which puts the bottom edge at 683.
    const float D = card.medal.empty() ? 366.0f : 434.0f;
    dl->AddRectFilled(P(B + 5, y0 + 6), P(B + D + 5, y0 + 184), IM_COL32(0, 20, 40, 90), 7 * s);
    dl->AddRectFilled(P(B, y0), P(B + D, y0 + 178), paper, 7 * s);
    dl->AddRectFilled(P(B, y0), P(B + D, y0 + 34), ink, 7 * s, ImDrawFlags_RoundCornersTop);
    dl->AddRectFilled(P(B + 14, y0 + 10), P(B + 28, y0 + 24), accent);
    text("header", B + 39, y0 + 9, 15, D - 54, paper);
    text("title", B + 15, y0 + 42, 32, 331, stamp);
    text("line", B + 16, y0 + 80, 18, 334, ink);
    text("detail", B + 16, y0 + 106, 16, 334, ink);
    // The truncation keeps the dashes inside the card: 338 / 10.6 gives 31 on the narrow card and
    // 406 / 10.6 gives 38 on the wide one.
    const int dashes = static_cast<int>((D - 28.0f) / 10.6f);
    for (int i = 0; i < dashes; ++i) {
        const float x = B + 14 + 10.6f * float(i);
        dl->AddLine(ImVec2(x * s + 0.5f, (y0 + 134) * s + 0.5f), ImVec2((x + 5) * s + 0.5f, (y0 + 134) * s + 0.5f), ink,
                    1.0f);
    }
    text("prompt", B + 16, y0 + 145, 18, D - 32, ink);
    if (!card.medal.empty()) {
        const ImVec2 c = P(B + D - 44, y0 + 84);
        ImU32 medal = ink;
        // S is gold, A takes the ticket's stamp colour and B is teal. Other medal texts keep the
        // ink colour set above.
        if (card.medal == "S") medal = IM_COL32(236, 172, 24, 255);
        else if (card.medal == "A") medal = stamp;
        else if (card.medal == "B") medal = IM_COL32(22, 148, 162, 255);
        dl->AddCircleFilled(ImVec2(c.x + 2 * s, c.y + 3 * s), 30 * s, IM_COL32(0, 20, 40, 70), 31);
        dl->AddCircleFilled(c, 30 * s, medal, 31);
        dl->AddCircle(c, 24.5f * s, paper, 31, 2 * s);
        const ImVec2 ext = ImGui::GetFont()->CalcTextSizeA(34 * s, FLT_MAX, 0.0f, card.medal.c_str());
        dl->AddText(ImGui::GetFont(), 34 * s, ImVec2(c.x - ext.x * 0.5f, c.y - ext.y * 0.5f - s), paper,
                    card.medal.c_str());
    }
    if (!card.badge.empty()) {
        // This width is in pixels, with 10 units of padding on each side. The badge is anchored at
        // its right end, so longer texts grow to the left.
        const float w = TextWidthAt(13 * s, card.badge) + 20 * s;
        const float right = (B + D - 4) * s, left = right - w;
        const bool clean = card.badge == "CLEAN RUN";
        dl->AddRectFilled(ImVec2(left, (y0 - 28) * s), ImVec2(right, (y0 - 6) * s), clean ? accent : ink, 4 * s);
        dl->AddText(ImGui::GetFont(), 13 * s, ImVec2(left + 10 * s, (y0 - 24) * s), clean ? ink : paper,
                    card.badge.c_str());
    }
}

}  // namespace Corvane
