// The tours' walking grid over the running kitchen and the one-line JSON picture of its layout.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Session/Session.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Refusal.h"

namespace Tamsek {

namespace {

float Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string Fixed(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", double(v));
    return buf;
}

// Two decimals keep the picture short; single measures go through Fixed with six.
std::string PointText(Point p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.2f,%.2f]", double(p.x), double(p.y));
    return buf;
}

std::string Quoted(const std::string& text) { return "\"" + JsonEscape(text) + "\""; }

// Distance from a point to an axis-aligned box given by its centre and half size, 0 inside it.
// With half size 0.5 by 0.5 at the origin, the point (2, 0.25) gives 1.5.
float RectDistance(Point p, Point centre, Point half) {
    const float dx = std::max(0.0f, std::fabs(p.x - centre.x) - half.x);
    const float dy = std::max(0.0f, std::fabs(p.y - centre.y) - half.y);
    return std::hypot(dx, dy);
}

// What the day planner lists as new today: the recipes and guests the previous campaign day did
// not have, and tables or incidents where it had none. Outside the campaign nothing is new.
// (Stands in for the day planner's own list until the menus bring it.)
std::vector<std::string> NewForShift(const Session& session) {
    const DataSet& data = session.data;
    std::vector<std::string> names;
    const auto at = std::find(data.campaign.begin(), data.campaign.end(), data.shift.id);
    if (at == data.campaign.end()) return names;
    // The first campaign day has no day before it, so all its recipes count as new, but its
    // guests, tables and incidents are not listed.
    if (at == data.campaign.begin()) {
        for (int32_t r : data.shift.recipes) names.push_back(data.recipes[size_t(r)].name);
        return names;
    }
    DataSet before;
    try {
        // The previous day is loaded into its own DataSet, leaving the session's data alone. If
        // that load throws, the list stays empty and the layout is still written.
        DataSet::Load(before, session.spec, "shifts/" + *(at - 1) + ".lua");
    } catch (const std::exception&) {
        return names;
    }
    // Recipes and guests are matched by id, because the indices in each shift's lists point into
    // that DataSet's own tables.
    auto had = [](const std::vector<int32_t>& list, const auto& defs, const std::string& id) {
        for (int32_t i : list)
            if (defs[size_t(i)].id == id) return true;
        return false;
    };
    for (int32_t r : data.shift.recipes)
        if (!had(before.shift.recipes, before.recipes, data.recipes[size_t(r)].id)) names.push_back(data.recipes[size_t(r)].name);
    for (int32_t c : data.shift.customerTypes)
        if (!had(before.shift.customerTypes, before.customers, data.customers[size_t(c)].id))
            names.push_back(data.customers[size_t(c)].name);
    if (data.shift.tables > 0 && before.shift.tables == 0) names.push_back("Patio tables");
    if (data.shift.incidents != 0 && before.shift.incidents == 0) names.push_back("Incidents");
    return names;
}

}  // namespace

std::string JsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

// Samples the kitchen into cells marked 1 where a chef fits and 0 where blocked. Without a running
// kitchen, or with refused bounds, freeCells stays empty, which makes NearestFreeCell return -1
// and TourPath return no points.
TourGrid NavGrid::Build(const Session& session) {
    TourGrid g;
    if (!session.sim) return g;
    const Sim& sim = *session.sim;
    const Kitchen& k = sim.Layout();
    g.cell = k.exterior ? 0.125f : 0.25f;
    // An exterior kitchen's grid reaches 4.9 units past x1 and 0.45 past y1, with cells half the
    // usual size.
    const float ex = k.exterior ? 4.9f : 0.0f, ey = k.exterior ? 0.45f : 0.0f;
    g.origin = {k.x0, k.y0};
    // The counts stay in double until they pass the check below, so huge bounds can't overflow an
    // int32_t. The extra 1 covers the far edge: 10 units at 0.25 make 41 columns.
    const double cols = std::trunc((double(k.x1) - k.x0 + ex) / g.cell) + 1;
    const double rows = std::trunc((double(k.y1) - k.y0 + ey) / g.cell) + 1;
    // A broken layout (inverted or enormous bounds) gets no grid rather than a huge one.
    if (!(cols >= 1 && rows >= 1 && cols * rows <= 4000000)) return g;
    g.columns = int32_t(cols);
    g.rows = int32_t(rows);
    // The 0.02 margin keeps the tour's points slightly further from obstacles than the chef's
    // radius requires.
    const float radius = session.data.chefRadius + 0.02f;
    g.freeCells.resize(size_t(g.columns) * size_t(g.rows));
    for (int32_t i = 0; i < g.columns * g.rows; ++i) g.freeCells[size_t(i)] = sim.IsBlocked(g.PointOf(i), radius) ? 0 : 1;
    return g;
}

// Scans every cell, so a point inside an obstacle still finds a free cell near it. On a tie the
// lowest index wins, and -1 means there is no free cell.
int32_t NavGrid::NearestFreeCell(const TourGrid& grid, Point p) {
    int32_t best = -1;
    float bestDistance = 1e9f;
    for (int32_t i = 0; i < int32_t(grid.freeCells.size()); ++i) {
        if (!grid.freeCells[size_t(i)]) continue;
        const float d = Distance(grid.PointOf(i), p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Builds a new grid for this one path; a caller with several goals should build once and use the
// other overload, as LayoutJsonText does.
std::vector<Point> NavGrid::TourPath(const Session& session, Point start, Point goal) {
    return TourPath(Build(session), start, goal);
}

// Breadth-first search over the four side neighbours, which gives a path with the fewest cell
// steps. The result leaves out the start cell and ends at the exact goal, which may lie off the
// grid's points; it is empty when no route exists.
std::vector<Point> NavGrid::TourPath(const TourGrid& grid, Point start, Point goal) {
    std::vector<Point> path;
    const int32_t from = NearestFreeCell(grid, start), to = NearestFreeCell(grid, goal);
    if (from < 0 || to < 0) return path;
    const int32_t count = grid.columns * grid.rows;
    std::vector<int32_t> parent(size_t(count), -1);
    std::vector<int32_t> queue;
    queue.reserve(size_t(count));
    // A parent of -1 also means unvisited, so the start is its own parent to keep the search from
    // entering it again.
    parent[size_t(from)] = from;
    queue.push_back(from);
    for (size_t head = 0; head < queue.size(); ++head) {
        if (parent[size_t(to)] >= 0) break;
        const int32_t c = queue[head];
        const int32_t col = c % grid.columns, row = c / grid.columns;
        const int32_t next[4][2] = {{col + 1, row}, {col - 1, row}, {col, row + 1}, {col, row - 1}};
        for (const auto& nb : next) {
            if (nb[0] < 0 || nb[0] >= grid.columns || nb[1] < 0 || nb[1] >= grid.rows) continue;
            const int32_t i = nb[1] * grid.columns + nb[0];
            if (parent[size_t(i)] >= 0 || !grid.freeCells[size_t(i)]) continue;
            parent[size_t(i)] = c;
            queue.push_back(i);
        }
    }
    if (parent[size_t(to)] < 0) return path;
    // Parents lead from the goal back to the start, so the points are collected in reverse and
    // then turned round.
    for (int32_t c = to; c != from; c = parent[size_t(c)]) path.push_back(grid.PointOf(c));
    std::reverse(path.begin(), path.end());
    path.push_back(goal);
    return path;
}

std::string LayoutJsonText(const Session& session) {
    if (!session.sim) return {};
    const Sim& k = *session.sim;
    const DataSet& data = session.data;
    const Kitchen& lay = k.Layout();
    const Point lo{lay.x0, lay.y0}, hi{lay.x1, lay.y1};
    // The playable area of an exterior kitchen also takes in the patio's width and a 0.45 strip
    // past the far y edge.
    const Point playMax = lay.exterior ? Point{hi.x + lay.patioWidth, hi.y + 0.45f} : hi;
    std::string j = "{\"shift\":" + Quoted(data.shift.id) + ",\"name\":" + Quoted(data.shift.name) +
                    ",\"chefs\":" + std::to_string(k.crewSize) + ",\"kitchen\":" + Quoted(lay.id) +
                    ",\"exterior\":" + (lay.exterior ? "true" : "false") + ",\"min\":" + PointText(lo) +
                    ",\"max\":" + PointText(hi) + ",\"playMax\":" + PointText(playMax) +
                    ",\"chefRadius\":" + Fixed(data.chefRadius) + ",\"new\":[";
    const std::vector<std::string> fresh = NewForShift(session);
    for (size_t i = 0; i < fresh.size(); ++i) j += (i ? "," : "") + Quoted(fresh[i]);
    j += "],\"stations\":[";
    std::vector<const Station*> windows;
    for (size_t i = 0; i < k.stations.size(); ++i) {
        const Station& s = k.stations[i];
        // A station without a definition has a negative def, which must not be used as an index;
        // its id is written as an empty string.
        const std::string id = s.def >= 0 ? data.stations[size_t(s.def)].id : std::string();
        j += std::string(i ? "," : "") + "{\"id\":" + Quoted(id) + ",\"kind\":" + std::to_string(int(s.kind)) +
             ",\"pos\":" + PointText(s.position) + ",\"anchor\":" + PointText(Sim::StationFrontPoint(s)) + "}";
        if (s.kind == uint8_t(StationKind::Service)) windows.push_back(&s);
    }
    j += "],\"windows\":[";
    const std::vector<WallRect> obstacles = Obstacles(lay);
    const TourGrid grid = NavGrid::Build(session);
    // Reachability is measured from the first spawn, or from the middle of the kitchen when it has
    // none.
    const Point from = lay.spawns.empty() ? Point{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f} : lay.spawns[0];
    for (size_t w = 0; w < windows.size(); ++w) {
        const Station& win = *windows[w];
        const Point a = Sim::StationFrontPoint(win);
        // Room is the gap from the window's front point to the nearest other station, taken as a 1
        // x 1 box, or obstacle. It starts at 9, so larger gaps are written as 9.
        float room = 9;
        for (const Station& s : k.stations)
            if (&s != &win) room = std::min(room, RectDistance(a, s.position, {0.5f, 0.5f}));
        for (const WallRect& r : obstacles)
            room = std::min(room, RectDistance(a, {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f},
                                               {std::fabs(r.x1 - r.x0) * 0.5f, std::fabs(r.y1 - r.y0) * 0.5f}));
        const std::vector<Point> path = NavGrid::TourPath(grid, from, a);
        // A path found always ends at the goal itself, so the point before it shows whether the
        // walk really got within 0.3 of the window.
        const bool reachable = path.size() >= 2 && Distance(path[path.size() - 2], a) < 0.3f;
        j += std::string(w ? "," : "") + "{\"pos\":" + PointText(win.position) + ",\"anchor\":" + PointText(a) +
             ",\"room\":" + Fixed(room) + ",\"reachable\":" + (reachable ? "true" : "false") + "}";
    }
    j += "],\"guests\":[";
    // Samples the even slots 0 to 10, six guests at progress 1 and without a table. With no
    // service window, toWindow stays at 99.
    for (int32_t slot = 0; slot <= 10; slot += 2) {
        GuestFields guest;
        guest.slot = slot;
        guest.progress = 1;
        guest.table = -1;
        const Point p = GuestPathPoint(lay, guest);
        float toWindow = 99;
        for (const Station* win : windows) toWindow = std::min(toWindow, Distance(p, win->position));
        j += std::string(slot ? "," : "") + "{\"pos\":" + PointText(p) + ",\"toWindow\":" + Fixed(toWindow) + "}";
    }
    j += "],\"spawns\":[";
    for (size_t i = 0; i < lay.spawns.size(); ++i) j += (i ? "," : "") + PointText(lay.spawns[i]);
    j += "],\"tables\":[";
    for (size_t i = 0; i < k.tables.size(); ++i) j += (i ? "," : "") + PointText(TablePoint(lay, int32_t(i)));
    j += "]";
    // These four keys appear only for kitchens with an exterior, so a reader must not expect them
    // in every layout.
    if (lay.exterior) {
        j += ",\"door\":" + PointText({hi.x, hi.y + lay.patioDoorOffset}) +
             ",\"gate\":" + PointText({hi.x + lay.fenceOffset, lo.y + lay.gateOffset}) +
             ",\"breaker\":" + PointText({hi.x + lay.breaker.x, hi.y + lay.breaker.y}) +
             ",\"tool\":" + PointText({hi.x + lay.extinguisher.x, hi.y + lay.extinguisher.y});
    }
    j += "}\n";
    return j;
}

void Session::LayoutJson(const std::string& file) {
    // Without a running kitchen the text is empty and no file is written; a failed write throws.
    const std::string text = LayoutJsonText(*this);
    if (text.empty()) return;
    // The run's status says a layout that could not be written, as for any output the user named.
    const Vorn::Lifecycle::Doing doing("writing the layout to " + file);
    const Vorn::Util::AtomicResult written = Vorn::Util::WriteNamedOutputFile(file, text);
    if (!written.Ok())
        throw Vorn::Util::OutputRefusal("--game-arg tamsek.layout-json", "layout", file, written.code, written.message);
}

}  // namespace Tamsek
