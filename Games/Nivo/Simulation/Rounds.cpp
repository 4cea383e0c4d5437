// Rescue plans, the round set-up, the end of a round, the pins game and the run game.
#include "Games/Nivo/Simulation/Rounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo::BonusRounds {

namespace {

const RescueRules& Rules() {
    Lua::EnsureScripts();
    return NewestScripts().rescues;
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Hardened(int32_t wall, int32_t best, double tough, double hardness) {
    const int64_t top = std::max<int64_t>(wall, std::llround(best * tough));
    return Saturate(wall + std::llround(static_cast<double>(top - wall) * hardness));
}

double SegDist2(double px, double py, double ax, double ay, double bx, double by, double& nx, double& ny) {
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    const double u = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0;
    nx = ax + u * dx;
    ny = ay + u * dy;
    return (px - nx) * (px - nx) + (py - ny) * (py - ny);
}

double ClockOf(const Clock& c, double hardness) { return hardness > 0 ? c.base - hardness * c.per_hard : 0; }

}  // namespace

Plan::Plan(int32_t kind_, int32_t level_, int32_t rescue_, int32_t chapter) : kind(kind_), level(level_), rescue(rescue_) {
    const RescueRules& r = Rules();
    gift = rescue_ >= 0 && rescue_ < 12 ? r.gifts[static_cast<size_t>(rescue_)] : 0;
    logs = kind_ == kRun ? 0 : std::min(chapter, r.capture.chapters) * r.capture.per_chapter + r.capture.base;
    survivor = -1;
    cap = r.capture.cap;
}

Plan MakePlan(int32_t n, int32_t c, bool v, uint32_t s) {
    const RescueRules& r = Rules();
    const int32_t e = v ? static_cast<int32_t>(s & 7) : c >= 4 ? ((3 * c - 9) % 8 + 8) % 8 : 0;
    const int32_t k = e + n / 4;
    int32_t kind = kPins, level = 0;
    switch (((n % 4) + 4) % 4) {
        case 0: level = r.pin_order[static_cast<size_t>(std::clamp(2 * c, 0, 14) + k % 4)]; break;
        case 1:
            kind = kBath;
            level = r.bath_order[static_cast<size_t>(std::clamp(2 * c, 0, 13) + k % 6)];
            break;
        case 2:
            kind = kRun;
            level = r.run_order[static_cast<size_t>(std::clamp(2 * c, 0, 12) + k % 4)];
            break;
        default:
            kind = kNails;
            level = r.nail_order[static_cast<size_t>(std::clamp(c, 0, 4) + k % 4)];
            break;
    }
    Plan plan(kind, level, n, c);
    if (kind != kRun) plan.logs = std::min(c, r.rescue.chapters) * r.rescue.per_chapter + r.rescue.base;
    plan.cap = r.rescue.cap;
    plan.hardness = c < r.easy_chapters ? 0 : std::min(r.hard_first + (c - r.easy_chapters) * r.hard_step, r.hard_most);
    if (v || plan.hardness > 0) {
        const uint32_t w = ((static_cast<uint32_t>(n + 1) * 0x9E3779B1u) ^ s) * 0x85EBCA77u;
        if (w & (1u << 13)) plan.twist = static_cast<int32_t>((w | (1u << 16)) >> 16);
    }
    return plan;
}

Plan DailyPlan(int32_t code) {
    const RescueRules& r = Rules();
    const int32_t m = code & 3, p = (code >> 2) & 7;
    Plan plan;
    switch (m) {
        case 0: plan.kind = kPins; plan.level = r.pin_order[static_cast<size_t>(p + 10)]; break;
        case 1: plan.kind = kBath; plan.level = r.bath_order[static_cast<size_t>(p + 11)]; break;
        case 2: plan.kind = kRun; plan.level = r.run_order[static_cast<size_t>(p + 8)]; break;
        default: plan.kind = kNails; plan.level = r.nail_order[static_cast<size_t>((p & 3) + 4)]; break;
    }
    plan.cap = 0;
    plan.survivor = -2;
    return plan;
}

int32_t ApplyGate(int32_t count, const std::string& gate) {
    size_t at = 1;
    char sign = gate.empty() ? ' ' : gate[0];
    if (gate.compare(0, 2, "÷") == 0) {
        sign = '/';
        at = 2;
    }
    if (sign != '+' && sign != '-' && sign != 'x' && sign != '/') return count;
    // Any length of digits: the number saturates rather than wraps.
    int64_t n = 0;
    for (size_t i = at; i < gate.size() && gate[i] >= '0' && gate[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (gate[i] - '0'), int64_t{1} << 40);
    const int64_t c = count;
    switch (sign) {
        case '+': return Saturate(c + n);
        case '-': return Saturate(c - n);
        case 'x': return Saturate(n > 0 && std::llabs(c) > (int64_t{1} << 40) / n ? (c < 0 ? INT64_MIN / 2 : INT64_MAX / 2) : c * n);
        default: {
            if (n == 0) return count;
            int64_t q = c / n;
            if ((c % n != 0) && ((c < 0) != (n < 0))) --q;
            return Saturate(q);
        }
    }
}

std::string GateLabel(const std::string& gate) {
    if (!gate.empty() && gate[0] == 'x') return "×" + gate.substr(1);
    if (!gate.empty() && gate[0] == '-') return "−" + gate.substr(1);
    return gate;
}

std::string SwapSides(const std::string& text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const bool start = i == 0 || !letter(text[i - 1]);
        bool swapped = false;
        if (start) {
            static const char* const pairs[4][2] = {{"left", "right"}, {"right", "left"}, {"Left", "Right"}, {"Right", "Left"}};
            for (const auto& pr : pairs) {
                const size_t n = std::char_traits<char>::length(pr[0]);
                if (text.compare(i, n, pr[0]) == 0 && (i + n >= text.size() || !letter(text[i + n]))) {
                    out += pr[1];
                    i += n;
                    swapped = true;
                    break;
                }
            }
        }
        if (!swapped) out += text[i++];
    }
    return out;
}

const std::array<Point, 140>& CrowdLayout() {
    static const std::array<Point, 140> layout = [] {
        std::array<Point, 140> a{};
        for (int i = 0; i < 140; ++i) {
            const double r = 9 * std::sqrt(i + 0.5);
            a[static_cast<size_t>(i)] = {std::cos(2.39996 * i) * r, 0.7 * std::sin(2.39996 * i) * r};
        }
        return a;
    }();
    return layout;
}

RunLevel VaryRun(const RunLevel& level, int32_t twist, std::deque<std::string>& texts) {
    RunLevel copy = level;
    uint32_t state = static_cast<uint32_t>(twist);
    auto step = [&] { state = state * 1664525u + 1013904223u; };
    std::vector<std::array<std::string, 2>> gates;
    for (const RunRow& row : copy.rows) {
        std::array<std::string, 2> g{row.left, row.right};
        for (std::string& gate : g) {
            if (gate.empty() || (gate[0] != '+' && gate[0] != '-')) continue;
            step();
            int64_t n = 0;
            for (size_t i = 1; i < gate.size(); ++i) n = std::min<int64_t>(n * 10 + (gate[i] - '0'), 1 << 30);
            const int64_t c = std::max<int64_t>(1, n / 4);
            const int64_t v = std::max<int64_t>(1, n + static_cast<int64_t>((state >> 8) % static_cast<uint32_t>(2 * c + 1)) - c);
            gate = std::string(1, gate[0]) + std::to_string(v);
        }
        gates.push_back(g);
    }
    for (size_t r = 0; r < copy.rows.size(); ++r) {
        step();
        if (state & (1u << 8)) std::swap(gates[r][0], gates[r][1]);
        copy.rows[r].left = texts.emplace_back(gates[r][0]).c_str();
        copy.rows[r].right = texts.emplace_back(gates[r][1]).c_str();
    }
    return copy;
}

int32_t TryRun(const RunLevel& level, int32_t mode) {
    Round round;
    round.kind = kRun;
    round.run_level = &level;
    round.crowd = level.start;
    round.wall = round.wall_left = 1 << 30;
    round.rows_taken.assign(level.rows.size(), 0);
    round.balls_hit.assign(level.balls.size(), 0);
    round.auto_mode = mode;
    round.result_text.clear();
    for (int i = 0; i < 3600; ++i) {
        if (round.ended) break;
        if (round.at_wall) return round.crowd_at_wall;
        round.StepRun(1.0 / 60, 0);
    }
    return round.at_wall ? round.crowd_at_wall : 0;
}

namespace {

void MirrorRect(Rect& r) {  // by corners
    const double x0 = 360 - r.a, x1 = 360 - r.c;
    r.a = x1;
    r.c = x0;
}

}  // namespace

Round Round::Reset(const Plan& plan) {
    const RescueRules& r = Rules();
    Round round;
    round.kind = plan.kind;
    round.level = plan.level;
    round.plan = plan;
    round.texts = std::make_shared<std::deque<std::string>>();
    auto keep = [&](const std::string& s) { return round.texts->emplace_back(s).c_str(); };
    switch (plan.kind) {
        case kPins: {
            const PinLevel* level = &r.pins[static_cast<size_t>(plan.level)];
            if (plan.twist) {
                auto copy = std::make_shared<PinLevel>(*level);
                for (Rect& w : copy->walls) {
                    w.a = 360 - w.a;
                    w.c = 360 - w.c;
                }
                for (Pin& p : copy->pins) {
                    p.x1 = 360 - p.x1;
                    p.x2 = 360 - p.x2;
                }
                for (Fill& f : copy->fills) {
                    const double x0 = 360 - f.x1, x1 = 360 - f.x0;
                    f.x0 = x0;
                    f.x1 = x1;
                }
                copy->target.a = 360 - (copy->target.a + copy->target.c);
                for (Rect& p : copy->pits) MirrorRect(p);
                copy->text = keep(SwapSides(copy->text));
                round.pin_copy = copy;
                round.mirrored = true;
                level = copy.get();
            }
            round.pin_level = level;
            round.need = level->need;
            round.clock = ClockOf(r.pin_clock, plan.hardness);
            for (const Pin& p : level->pins) round.pin_states.push_back({p.x1, p.y1, p.x2, p.y2, p.ring, 0, 0});
            for (const Fill& f : level->fills) {
                const int32_t perRow = std::max(1, static_cast<int32_t>(std::floor((f.x1 - f.x0) / 13.65)));
                int32_t placed = 0;
                for (int32_t j = 0; placed < f.count && j < 40; ++j)
                    for (int32_t k = 0; k < perRow && placed < f.count; ++k) {
                        const double x = f.x0 + 6.5 + 13.65 * k + (j % 2 ? 6.5 : 0);
                        if (x > f.x1 - 6.5) continue;
                        round.balls.push_back({f.kind, x, f.y1 - 6.5 - 12.35 * j, 0, 0, 0});
                        ++placed;
                    }
            }
            break;
        }
        case kBath: {
            const CarveLevel* level = &r.baths[static_cast<size_t>(plan.level)];
            if (plan.twist) {
                auto copy = std::make_shared<CarveLevel>(*level);
                for (Shape& s : copy->shapes) {
                    if (s.shape == 'R') {
                        const double x0 = 360 - s.p[2], x1 = 360 - s.p[0];
                        s.p[0] = x0;
                        s.p[2] = x1;
                    } else if (s.shape == 'C') {
                        s.p[0] = 360 - s.p[0];
                    } else {
                        s.p[0] = 360 - s.p[0];
                        s.p[2] = 360 - s.p[2];
                    }
                }
                for (Water& w : copy->water) {
                    const double x0 = 360 - w.x1, x1 = 360 - w.x0;
                    w.x0 = x0;
                    w.x1 = x1;
                }
                copy->tub.a = 360 - (copy->tub.a + copy->tub.c);
                for (Point& e : copy->embers) e.x = 360 - e.x;
                for (Rect& p : copy->pits) MirrorRect(p);
                for (auto& stroke : copy->solution)
                    for (Point& q : stroke) q.x = 360 - q.x;
                copy->text = keep(SwapSides(copy->text));
                round.bath_copy = copy;
                round.mirrored = true;
                level = copy.get();
            }
            round.bath_level = level;
            BathState& b = round.bath;
            b.cells.assign(kBathCells, 1);
            b.ice.assign(kBathCells, 0.0f);
            b.lit.assign(level->embers.size(), 0);
            for (const Shape& s : level->shapes) PaintShape(b.cells, s);
            const Rect& tub = level->tub;
            Shape clear;
            clear.material = 'a';
            clear.shape = 'R';
            clear.p[0] = tub.a - 6;
            clear.p[1] = tub.b - 40;
            clear.p[2] = tub.a + tub.c + 6;
            clear.p[3] = tub.b + tub.d;
            PaintShape(b.cells, clear);
            for (int32_t row = 0; row < kBathRows; ++row)
                for (int32_t col = 0; col < kBathCols; ++col) {
                    const double cx = 30 + 6 * (col + 0.5), cy = 30 + 6 * (row + 0.5);
                    if (cx < tub.a || cx > tub.a + tub.c) continue;
                    const bool side = (cx - tub.a <= 6 || tub.a + tub.c - cx <= 6) && cy >= tub.b && cy <= tub.b + tub.d;
                    const bool floor = cy > tub.b + tub.d - 6 && cy <= tub.b + tub.d + 6;
                    if (side || floor) b.cells[static_cast<size_t>(col + kBathCols * row)] = 4;
                }
            int32_t drops = 0;
            for (const Water& w : level->water) {
                int32_t placed = 0;
                for (int32_t j = 0; placed < w.amount && j < 80; ++j)
                    for (double x = w.x0 + 3 + (j % 2 ? 2.3 : 0); x <= w.x1 - 3 && placed < w.amount; x += 4.6) {
                        Drop d;
                        d.x = d.px = x;
                        d.y = d.py = w.y1 - 3 - 4.002 * j;
                        b.drops.push_back(d);
                        ++placed;
                    }
                drops += placed;
            }
            const int32_t n = level->need;
            round.need = n + static_cast<int32_t>(std::lround(
                                 (std::max<double>(n, std::trunc(drops * Lua::BathTough)) - n) * plan.hardness));
            round.clock = ClockOf(r.bath_clock, plan.hardness);
            break;
        }
        case kNails: {
            const NailLevel* level = &r.nails[static_cast<size_t>(plan.level)];
            if (plan.twist) {
                auto copy = std::make_shared<NailLevel>(*level);
                const int32_t c0 = copy->body[0], c1 = copy->body[2], cols = copy->cols;
                copy->body[0] = cols - 1 - c1;
                copy->body[2] = cols - 1 - c0;
                for (auto& f : copy->faults)
                    for (int32_t& corner : f) {
                        const int32_t col = corner % (cols + 1), row = corner / (cols + 1);
                        corner = (cols - col) + row * (cols + 1);
                    }
                auto flip = [&](int32_t& plate) { plate = (cols - 1 - plate % cols) + (plate / cols) * cols; };
                for (int32_t& p : copy->blue) flip(p);
                for (int32_t& p : copy->solution) flip(p);
                copy->mirrored = copy->mirrored ? 0 : 1;
                copy->text = keep(SwapSides(copy->text));
                round.nail_copy = copy;
                round.mirrored = true;
                level = copy.get();
            }
            round.nail_level = level;
            SetupNails(round.nails, *level);
            const int32_t s = static_cast<int32_t>(level->solution.size());
            round.nails.nails_left =
                s + static_cast<int32_t>(std::lround(std::max(0, level->nails - s) * (1 - plan.hardness)));
            round.need = round.nails.need;
            round.clock = ClockOf(r.nail_clock, plan.hardness);
            break;
        }
        default: {
            const RunLevel* level = &r.runs[static_cast<size_t>(plan.level)];
            int32_t best = TryRun(*level, 1);
            if (plan.twist) {
                auto copy = std::make_shared<RunLevel>(VaryRun(*level, plan.twist, *round.texts));
                const int32_t b = TryRun(*copy, 1);
                const int32_t hard = Hardened(level->wall, b, Lua::RunTough, plan.hardness);
                if (b >= 1.1 * level->wall && TryRun(*copy, 2) < hard && TryRun(*copy, 3) < hard &&
                    TryRun(*copy, 0) < hard) {
                    round.run_copy = copy;
                    round.mirrored = true;
                    level = copy.get();
                    best = b;
                }
            }
            round.run_level = level;
            round.wall = round.wall_left = Hardened(level->wall, best, Lua::RunTough, plan.hardness);
            round.crowd = level->start;
            round.rows_taken.assign(level->rows.size(), 0);
            round.balls_hit.assign(level->balls.size(), 0);
            break;
        }
    }
    return round;
}

void Round::Finish(bool wonRound, const std::string& text, const std::string& outcomeName) {
    if (ended) return;
    ended = true;
    end_t = t;
    int32_t logs = 0;
    if (kind == kRun) logs = std::min(plan.cap, crowd_at_wall);
    else if (wonRound) logs = kind == kBath ? plan.logs + 2 * embers_lit : plan.logs;
    reward_gift = wonRound ? plan.gift : 0;
    won = wonRound;
    result_text = text;
    reward_logs = logs;
    outcome = outcomeName;
    has_result = true;
    if (!wonRound) Play(Cue::Fail);
    else if (kind != kRun) Play(Cue::Freed);
}

namespace {

const char* Result(int k) {
    const RescueRules& r = NewestScripts().rescues;
    return r.results[static_cast<size_t>(k)] ? r.results[static_cast<size_t>(k)] : "";
}

void AgeEffects(std::vector<Effect>& fx, double dt) {
    for (Effect& e : fx) e.age += dt;
    std::erase_if(fx, [](const Effect& e) { return e.age >= 0.7; });
}

}  // namespace

void Round::Step(double dt, int32_t steer) {
    switch (kind) {
    case kPins: StepPins(dt); break;
    case kBath: StepBath(dt); break;
    case kNails: StepNails(dt); break;
    default: StepRun(dt, steer); break;
    }
}

bool Round::EndedByCount(int32_t inPlay, int shortResult, const char* shortOutcome) {
    if (delivered >= need) {
        Finish(true, Result(0), "nivoed");
        return true;
    }
    if (clock > 0 && clock <= t) {
        Finish(false, Result(1), "frozen");
        return true;
    }
    if (delivered + inPlay < need) {
        Finish(false, Result(shortResult), shortOutcome);
        return true;
    }
    return false;
}

// ---- pins -----------------------------------------------------------------------------------

bool Round::PullPin(int32_t i) {
    if (kind != kPins || i < 0 || i >= static_cast<int32_t>(pin_states.size()) || pin_states[static_cast<size_t>(i)].pulled ||
        ended)
        return false;
    pin_states[static_cast<size_t>(i)].pulled = 1;
    pulled_any = true;
    still_time = 0;
    Play(Cue::PinPull);
    return true;
}

void Round::StepPins(double dt) {
    t += dt;
    for (PinState& p : pin_states)
        if (p.pulled) p.slide = std::min(1.0, p.slide + dt / 0.3);
    AgeEffects(fx, dt);
    if (ended) {
        after_end += dt;
        return;
    }
    for (int i = 0; i < 4; ++i) MovePins(dt / 4);
    int32_t live = 0;
    for (const Ball& b : balls) {
        if (b.kind != 1 || b.gone) continue;
        bool inPit = false;
        for (const Rect& p : pin_level->pits) inPit = inPit || (p.a < b.x && b.x < p.c && p.b < b.y && b.y < p.d);
        live += !inPit;
    }
    if (EndedByCount(live, 2, "embers_out")) return;
    double motion = 0;
    for (const Ball& b : balls) motion += std::fabs(b.vx) + std::fabs(b.vy);
    motion /= std::max<double>(1, static_cast<double>(balls.size()));
    if (pulled_any && motion < 8) still_time += dt;
    else still_time = 0;
    bool all = true;
    for (const PinState& p : pin_states) all = all && p.pulled;
    if (all && still_time > 1.2) Finish(false, Result(3), "pins_short");
}

void Round::MovePins(double h) {
    struct Seg {
        double ax, ay, bx, by, r;
    };
    std::vector<Seg> segs;
    for (const Rect& w : pin_level->walls) segs.push_back({w.a, w.b, w.c, w.d, 7});
    for (const PinState& p : pin_states)
        if (!p.pulled) segs.push_back({p.x1, p.y1, p.x2, p.y2, 5});
    const Rect& tg = pin_level->target;
    segs.push_back({tg.a, tg.b, tg.a + tg.c, tg.b, 2});
    segs.push_back({tg.a, tg.b, tg.a, tg.b + tg.d, 2});
    segs.push_back({tg.a + tg.c, tg.b, tg.a + tg.c, tg.b + tg.d, 2});
    for (Ball& b : balls) {
        if (b.gone) continue;
        b.vy += 1100 * h;
        const double sp = std::hypot(b.vx, b.vy);
        if (sp > 900) {
            b.vx *= 900 / sp;
            b.vy *= 900 / sp;
        }
        b.x += b.vx * h;
        b.y += b.vy * h;
        for (const Seg& s : segs) {
            double nx = 0, ny = 0;
            const double d2 = SegDist2(b.x, b.y, s.ax, s.ay, s.bx, s.by, nx, ny);
            const double R = s.r + 6.5;
            if (d2 >= R * R) continue;
            double d = std::sqrt(d2);
            double ux = b.x - nx, uy = b.y - ny;
            if (d == 0) {
                d = 0.001;
                ux = 0;
                uy = -0.001;
            }
            ux /= d;
            uy /= d;
            b.x = nx + ux * R;
            b.y = ny + uy * R;
            const double vn = b.vx * ux + b.vy * uy;
            if (vn < 0) {
                b.vx = (b.vx - 1.1 * vn * ux) * 0.992;
                b.vy = (b.vy - 1.1 * vn * uy) * 0.992;
            }
        }
    }
    for (size_t i = 0; i < balls.size(); ++i) {
        for (size_t j = i + 1; j < balls.size(); ++j) {
            Ball& a = balls[i];
            Ball& b = balls[j];
            if (a.gone) break;
            if (b.gone) continue;
            const double dx = b.x - a.x, dy = b.y - a.y;
            if (std::fabs(dx) > 13 || std::fabs(dy) > 13 || dx * dx + dy * dy >= 169) continue;
            if (a.kind != b.kind) {
                a.gone = b.gone = 1;
                ++quenched;
                const Ball& snow = a.kind == 0 ? a : b;
                const Ball& ember = a.kind == 1 ? a : b;
                fx.push_back({snow.x, snow.y, 0, 's'});
                fx.push_back({ember.x, ember.y, 0, 'a'});
                Play(Cue::Sizzle);
                break;
            }
            double d = std::hypot(dx, dy);
            if (d == 0) d = 0.001;
            const double nx = dx / d, ny = dy / d, push = (13 - d) * 0.5;
            a.x -= nx * push;
            a.y -= ny * push;
            b.x += nx * push;
            b.y += ny * push;
            const double rel = (b.vx - a.vx) * nx + (b.vy - a.vy) * ny;
            if (rel < 0) {
                a.vx += nx * rel / 2;
                a.vy += ny * rel / 2;
                b.vx -= nx * rel / 2;
                b.vy -= ny * rel / 2;
            }
        }
    }
    for (Ball& b : balls) {
        if (b.gone || b.kind != 1) continue;
        if (b.x > tg.a - 10.5 && b.x < tg.a + tg.c + 10.5 && b.y > tg.b - 10.5 && b.y < tg.b + tg.d + 10.5) {
            b.gone = 1;
            ++delivered;
            fx.push_back({b.x, b.y, 0, 'p'});
            Play(Cue::EmberHeat);
        }
    }
    std::erase_if(balls, [](const Ball& b) { return b.gone != 0; });
}

// ---- run ------------------------------------------------------------------------------------

void Round::StepRun(double dt, int32_t steer) {
    t += dt;
    for (GateLog& g : gate_log) g.age += dt;
    for (RunEffect& e : run_fx) e.age += dt;
    std::erase_if(run_fx, [](const RunEffect& e) { return e.age >= 0.6; });
    if (ended) return;
    const RunLevel& lv = *run_level;
    const auto& layout = CrowdLayout();
    if (!at_wall) {
        if (steer != 0) steered = true;
        crowd_x += 330 * steer * dt;
        if (auto_mode != 0) {
            const double aim = AimRun();
            crowd_x += std::clamp(aim - crowd_x, -330 * dt, 330 * dt);
        }
        const double hw = (9 * std::sqrt(std::clamp(crowd, 1, 140)) + 6) * 0.55;
        crowd_x = std::clamp(crowd_x, hw - 150, 150 - hw);
        crowd_y += 300 * dt;
        for (size_t r = 0; r < lv.rows.size(); ++r) {
            if (rows_taken[r] || lv.rows[r].at > crowd_y) continue;
            const bool left = crowd_x < 0;
            rows_taken[r] = left ? 'L' : 'R';
            const std::string gate = left ? lv.rows[r].left : lv.rows[r].right;
            crowd = std::max(0, ApplyGate(crowd, gate));
            gate_log.push_back({static_cast<int32_t>(r), left ? 'L' : 'R', 0, gate});
            Play(!gate.empty() && (gate[0] == '+' || gate[0] == 'x') ? Cue::GateGood : Cue::GateBad);
        }
        auto lost = [&] {
            crowd_at_wall = 0;
            Finish(false, Result(4), "crowd_lost");
        };
        if (crowd <= 0) {
            lost();
            return;
        }
        for (size_t k = 0; k < lv.balls.size(); ++k) {
            if (balls_hit[k] || lv.balls[k].at > crowd_y) continue;
            balls_hit[k] = 1;
            const double b = 118 * std::sin(lv.balls[k].at + lv.balls[k].speed * t);
            int32_t gone = 0;
            for (int32_t p = std::min(crowd, 120) - 1; p >= 0; --p) {
                const double x = layout[static_cast<size_t>(p)].x + crowd_x;
                if (std::fabs(x - b) < 24) {
                    ++gone;
                    run_fx.push_back({x, layout[static_cast<size_t>(p)].y + crowd_y, 0, 0});
                }
            }
            crowd -= gone;
            if (gone > 0) {
                gate_log.push_back({-1, ' ', 0, "-" + std::to_string(gone)});
                Play(Cue::BallHit);
            }
        }
        if (crowd <= 0) {
            lost();
            return;
        }
        if (crowd_y >= lv.length - 46) {
            crowd_y = lv.length - 46;
            at_wall = true;
            crowd_at_wall = crowd;
            wall_left = wall;
            wall_timer = 0;
            wall_tick = std::clamp(1.9 / std::max(1, std::min(wall, crowd)), 0.0015, 0.035);
        }
        return;
    }
    wall_timer += dt;
    const int32_t n = std::max(1, static_cast<int32_t>(0.01 / wall_tick));
    while (wall_timer > wall_tick && crowd >= 1 && wall_left >= 1) {
        wall_timer -= wall_tick;
        --crowd;
        --wall_left;
        if (wall_left % n == 0) run_fx.push_back({((random ? random() : 0.5) - 0.5) * 260, lv.length - 20, 0, 1});
        Play(Cue::WallHit);
    }
    if (wall_left <= 0) {
        Play(Cue::WallSmash);
        Finish(true, Result(5), "wall_smashed");
    } else if (crowd <= 0) {
        Finish(false, Result(6), "wall_held");
    }
}

double Round::AimRun() const {
    const RunLevel& lv = *run_level;
    const RunRow* row = nullptr;
    for (size_t r = 0; r < lv.rows.size() && !row; ++r)
        if (!rows_taken[r]) row = &lv.rows[r];
    if (!row) return 0;
    if (auto_mode == 2) return -80;
    if (auto_mode == 3) return 80;
    const double aim = ApplyGate(crowd, row->right) > ApplyGate(crowd, row->left) ? 80 : -80;
    const double hw = (9 * std::sqrt(std::clamp(crowd, 1, 140)) + 6) * 0.55;
    for (size_t k = 0; k < lv.balls.size(); ++k) {
        const RunBall& b = lv.balls[k];
        if (balls_hit[k] || b.at - crowd_y >= 260 || !(row->at > b.at)) continue;
        const double g = 118 * std::sin(((b.at - crowd_y) / 300 + t) * b.speed + b.at);
        const double o = (9 * std::sqrt(std::clamp(crowd, 1, 140)) + 6) * 0.8 + 30;
        double best = 0;
        bool any = false;
        for (double c : {g - o, g + o}) {
            if (std::fabs(c) >= 150 - hw) continue;
            if (!any || std::fabs(c - crowd_x) < std::fabs(best - crowd_x)) best = c;
            any = true;
        }
        return any ? best : aim;
    }
    return aim;
}

// ---- nails ----------------------------------------------------------------------------------

int32_t Round::Strike(int32_t plate, double x, double y) {
    if (kind != kNails || ended || nails.end_at > 0) return 0;
    const NailLevel& lv = *nail_level;
    const int32_t n = nails.cols * nails.rows;
    int32_t result = 3;
    if (nails.selected < 0) {
        if (plate < 0 || plate >= n) return 0;
        const uint8_t kindOf = nails.plates[static_cast<size_t>(plate)];
        if (kindOf == 3) {
            nails.body_tap = t;
            Play(Cue::Tap);
            return 1;
        }
        if (kindOf == 0 || nails.nails_left <= 0) return 0;
        --nails.nails_left;
        nails.strikes.push_back({plate, x, y, 0, 0, t});
        nails.selected = static_cast<int32_t>(nails.strikes.size()) - 1;
        result = 2;
    }
    NailStrike& s = nails.strikes[static_cast<size_t>(nails.selected)];
    ++s.hits;
    s.last = t;
    fx.push_back({s.x, s.y, 0, 'k'});
    const int32_t hits = std::max(1, NewestScripts().rescues.nail_hits);
    if (s.hits < hits) {
        Play(Cue::Pick);
        return result;
    }
    nails.selected = -1;
    if (nails.plates[static_cast<size_t>(s.plate)] == 2) {
        s.bent = 1;
        Play(Cue::Bend);
        result = 5;
    } else {
        Play(Cue::Pick);
        const int32_t fell = CrackPlate(nails, lv, s.plate, t, {s.x, s.y});
        delivered = nails.removed;
        Play(Cue::Crack);
        if (fell > 0) Play(Cue::Shatter);
        result = 4;
    }
    if (nails.removed >= nails.need) nails.end_at = t + 0.5;
    else if (nails.nails_left <= 0) nails.end_at = t + 1;
    return result;
}

void Round::StepNails(double dt) {
    t += dt;
    AgeEffects(fx, dt);
    if (ended) {
        after_end += dt;
        return;
    }
    if (nails.end_at > 0) {
        if (t >= nails.end_at) {
            if (nails.removed < nails.need) Finish(false, Result(9), "ice_held");
            else Finish(true, Result(0), "nivoed");
        }
        return;
    }
    if (clock > 0 && clock <= t) Finish(false, Result(1), "frozen");
}

int32_t Round::PlateAt(double x, double y) const {
    const int32_t cols = nails.cols, w = cols + 1;
    for (int32_t p = 0; p < cols * nails.rows; ++p) {
        const int32_t c = p % cols, r = p / cols;
        const Point* q[4] = {&nails.corners[static_cast<size_t>(c + r * w)], &nails.corners[static_cast<size_t>(c + 1 + r * w)],
                             &nails.corners[static_cast<size_t>(c + 1 + (r + 1) * w)],
                             &nails.corners[static_cast<size_t>(c + (r + 1) * w)]};
        bool odd = false;
        for (int i = 0, j = 3; i < 4; j = i++)
            if ((q[i]->y > y) != (q[j]->y > y) &&
                x < (q[j]->x - q[i]->x) * (y - q[i]->y) / (q[j]->y - q[i]->y) + q[i]->x)
                odd = !odd;
        if (odd) return p;
    }
    return -1;
}

void FreeRescued(Sim& sim, const Plan& plan) {
    const int32_t i = plan.survivor;
    if (i < 0 || static_cast<size_t>(i) >= sim.survivors.size()) return;
    if (sim.pending_pick == i) sim.pending_pick = -1;
    sim.FreeSurvivor(i);
}

}  // namespace Nivo::BonusRounds
