// The title screen: title()'s table read strictly, the wordmark and bottom panel laid out for the
// view, and the view handed to the painter (Screens/TitleView.cpp).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Engine/Scripting/Sol.h"
#include "Games/Nivo/Data/Tables.h"
#include "Games/Nivo/Screens/TitleView.h"
#include "Games/Nivo/Session/TitleScreen.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

namespace {

// Turns the answer of title() into texts, a layout and buttons, then into a picture. LayoutTitle
// drives it: the gate calls CallTitleScript, which has the readers fill uiTitle in place, and the
// panel, the buttons and the camera point are worked out from what was filled. DrawTitle only
// hands on that state, so it must run after LayoutTitle. Texts are stored as they are read, so an
// answer that fails halfway keeps its earlier ones and the layout goes on with them. LayoutTitle
// appends to the menus' button list without clearing it, so whoever calls it starts from an empty
// list.
void ReadTitleTile(const Ui::ScriptResult& t, Menus::UiTitle& out) {
    t.Fields({"id", "label", "sub", "hot", "badge", "icon", "ink", "disabled"});
    Menus::UiTitleTile tile;
    t.String(tile.id, "id");
    t.String(tile.label, "label");
    t.String(tile.sub, "sub", "");
    t.String(tile.badge, "badge", "");
    tile.icon = t.Icon("icon");
    t.Color(tile.ink, "ink");
    tile.hot = t.Bool("hot", false);
    tile.disabled = t.Bool("disabled", false);
    // Pushed last, so a tile whose fields fail to read never reaches the list half filled.
    out.tiles.push_back(std::move(tile));
}

}  // namespace

// The order decides what survives a failure. An unknown key stops the reading before play is
// stored, while a bad tile stops it after, so the play button keeps its label.
void Menus::ReadTitle(const Ui::ScriptResult& r, UiTitle& out) {
    r.Fields({"play", "endless", "tiles", "tagline", "thanks", "footer"});
    r.String(out.play, "play");
    r.String(out.tagline, "tagline", "");
    r.String(out.thanks, "thanks", "");
    r.String(out.footer, "footer", "");
    lua_State* L = r.State();
    lua_getfield(L, r.Index(), "endless");
    // The endless entry may be left out: nil skips its reader and leaves the label empty, which
    // the layout takes as no endless button.
    const bool endless = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (endless) r.TitleEndless(out.endlessLabel, out.endlessBadge);
    r.TitleTiles([&](const Ui::ScriptResult& t) { ReadTitleTile(t, out); });
}

void TitleScreen::CallTitleScript(Lua::Tables& set, int table) {
    // Tiles are appended while reading, so each call has to start empty, or the tiles of an
    // earlier attempt would stay in front.
    uiTitle = Menus::UiTitle{};
    lua_State* L = set.lua.lua_state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, set.actionRef);
    const int g = lua_gettop(L);
    Menus::CallMenusScript(L, table, g, "title", "title()", {}, [&](lua_State* S, int at) {
        // The result is given a pointer to this string, so it is static and outlives the call.
        static const std::string root = "title()";
        lua_pushvalue(S, at);
        const Ui::ScriptResult r(S, "ui/menus.lua", &root);
        Menus::ReadTitle(r, uiTitle);
    });
}

void TitleScreen::LayoutTitle() {
    Menus::TitleLayout& l = titleLayout;
    const double W = s.uiW(), H = s.uiH();
    // The insets are ordered top, right, bottom, left.
    const double top = s.insets[0], right = s.insets[1], bottom = s.insets[2], left = s.insets[3];
    const bool shortView = H < 560;
    l.wide = W > 1.15 * H;
    const double avail = W - (left + 16) - (right + 16);
    if (shortView) {
        l.titleY = top + 10;
        l.titleSize = 40;
    } else {
        l.titleY = top + (H > 760 ? 46 : 26);
        l.titleSize = W < 360 ? 48 : 58;
    }
    const double g = shortView ? 0 : 28;
    // A tall view at size 58 gives 58 * 1.62 + 28 = 121.96; a short one at size 40 gives 64.8.
    l.blockH = l.titleSize * 1.62 + g;
    // Cleared before the call, so a failing script leaves empty texts here and not those of the
    // last layout. The call itself must come before the sizes below, which depend on the thanks
    // and endless texts.
    uiTitle = Menus::UiTitle{};
    s.kit.gate.CallUiScript("menus", "title", [&](Lua::Tables& set, int table) { CallTitleScript(set, table); });
    l.taglineY = uiTitle.thanks.empty() ? l.titleY + l.titleSize * 1.3 + g
                                        : l.titleY + l.titleSize * 1.3 + (shortView ? 4 : 30) + 21;
    const double playH = shortView ? 58 : 66;
    const double endlessH = uiTitle.endlessLabel.empty() ? 0 : (shortView ? 44 : 52);
    const double tileH = shortView ? 66 : 84;
    const double pad = shortView ? 10 : 14;
    const double gap = shortView ? 8 : 10;
    // Without an endless label its height and its gap both drop out: a tall view stacks 66 + 52 +
    // 10 = 128 with it and 66 without.
    const double stackH = playH + (endlessH > 0 ? endlessH + gap : 0);
    const double extra = shortView ? 0 : 20;
    const double row = std::max(tileH, stackH);
    if (l.wide) {
        l.panelW = std::min(820.0, avail);
        l.panelH = 2 * pad + row;
    } else {
        l.panelW = std::min(460.0, avail);
        l.panelH = 2 * pad + stackH + gap + tileH;
    }
    l.panelX = W / 2 - l.panelW / 2;
    // The panel hangs from the bottom edge. At 1280x720 with no insets and an endless button it is
    // 28 + 128 = 156 high, so it starts at 720 - 14 - 20 - 156 = 530.
    l.panelY = H - bottom - pad - extra - l.panelH;
    const double innerX = l.panelX + pad, innerW = l.panelW - 2 * pad;
    double playX = innerX, playY = 0, playW = 0, tilesX = 0, tilesY = 0, tilesW = 0;
    if (l.wide) {
        // At the full panel width of 820 the inner width is 792; 42% of that is 332.64, so the cap
        // of 320 holds and the tiles get 792 - 320 - 15 = 457.
        playW = std::min(innerW * 0.42, 320.0);
        playY = l.panelY + pad + (row - stackH) / 2;
        tilesX = innerX + playW + 1.5 * gap;
        tilesY = l.panelY + pad + (row - tileH) / 2;
        tilesW = innerW - playW - 1.5 * gap;
    } else {
        playW = innerW;
        playY = l.panelY + pad;
        tilesX = innerX;
        tilesY = l.panelY + pad + stackH + gap;
        tilesW = innerW;
    }
    Menus::Button play;
    play.id = "play";
    play.label = uiTitle.play;
    play.x = playX;
    play.y = playY;
    play.w = playW;
    play.h = playH;
    play.primary = true;
    // Play goes in first and unconditionally, so it is button 0 even when the script failed and
    // its label is empty.
    s.kit.menus.buttons.push_back(play);
    if (!uiTitle.endlessLabel.empty()) {
        Menus::Button endless;
        endless.id = "titleEndless";
        endless.label = uiTitle.endlessLabel;
        endless.x = playX;
        endless.y = playY + playH + gap;
        endless.w = playW;
        endless.h = endlessH;
        s.kit.menus.buttons.push_back(endless);
    }
    const size_t n = uiTitle.tiles.size();
    // Counting at least one tile keeps the division below from dividing by zero when the script
    // gave none.
    const double c = static_cast<double>(std::max<size_t>(n, 1));
    const double tileW = (tilesW - (c - 1) * gap) / c;
    for (size_t i = 0; i < n; ++i) {
        Menus::Button tile;
        tile.id = uiTitle.tiles[i].id;
        tile.label = uiTitle.tiles[i].label;
        tile.x = tilesX + static_cast<double>(i) * (tileW + gap);
        tile.y = tilesY;
        tile.w = tileW;
        tile.h = tileH;
        tile.disabled = uiTitle.tiles[i].disabled;
        s.kit.menus.buttons.push_back(tile);
    }
    const double y0 = l.titleY + l.blockH, y1 = l.panelY;
    // The point lies 8% of the band's height below its middle. With the band from 147.96 to 530
    // that is 338.98 + 30.56 = 369.54, which at 720 high and a scale of 1 puts cameraY at about
    // -39.54.
    const double mid = (y0 + y1) / 2 + (y1 - y0) * 0.08;
    const double zoom = 1.0;  // the title camp is seen at the camera's resting zoom
    l.cameraX = 0;
    l.cameraY = -30 - (mid - H / 2) * std::clamp(static_cast<double>(s.user.uiScale), 0.5, 2.0) / std::max(zoom, 0.3);
    // The camp behind the title is framed by this point.
    if (s.titleCamp && s.mode == 0) {
        s.lookAt(l.cameraX, l.cameraY);
    }
    s.kit.menus.titleAnchor = l.taglineY;
    s.kit.menus.titlePanelTop = l.panelY;
}

// The title's painter works from a view of the session that it is handed.
void TitleScreen::DrawTitle() {
    TitleView v(titleLayout, uiTitle, s.kit.menus);
    v.W = s.uiW();
    v.H = s.uiH();
    v.ratio = s.ratio;
    v.clock = s.kit.clock;
    std::copy(std::begin(s.insets), std::end(s.insets), v.insets);
    v.padInUse = s.kit.padInUse;
    v.padFamily = s.kit.padFamily;
    v.queueGlyph = s.kit.glyphs;
    PaintTitle(s.kit.canvas, v);
}

}  // namespace Nivo
