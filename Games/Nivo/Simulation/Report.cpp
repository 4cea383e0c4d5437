// The run-state report and the counts table, one line of JSON each.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

namespace {

// "%.1f" without a trailing ".0", and never "-0".
std::string Decimal(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

}  // namespace

std::string Sim::StateJson() const {
    int32_t workers = 0;
    for (const Survivor& s : survivors) workers += s.state == SurvivorState::worker;
    std::string j = "{";
    j += "\"t\":" + Decimal(t);
    j += ",\"phase\":" + std::string(phase == 1 ? "\"night\"" : "\"day\"");
    j += ",\"day\":" + std::to_string(day);
    j += ",\"night\":" + std::to_string(night);
    j += ",\"fuel\":" + Decimal(fuel);
    j += ",\"cap\":" + std::to_string(FuelCap());
    j += ",\"level\":" + std::to_string(furnace_level);
    j += ",\"pile\":" + std::to_string(pile);
    j += ",\"stack\":" + std::to_string(player.stack);
    j += ",\"cap2\":" + std::to_string(player.cap2);
    j += ",\"warmth\":" + std::to_string(static_cast<int64_t>(std::floor(player.warmth + 0.5)));
    j += ",\"tut\":" + std::to_string(tut);
    j += ",\"result\":" + std::string(result == 1 ? "\"win\"" : result == 2 ? "\"over\"" : "null");
    j += ",\"rescued\":" + std::to_string(counters.rescued);
    j += ",\"workers\":" + std::to_string(workers);
    j += ",\"built\":[";
    for (size_t i = 0; i < built_pads.size(); ++i) {
        const PadSpec* pad = PadAt(built_pads[i]);
        j += (i ? "," : "") + Quoted(pad ? pad->id : "?");
    }
    j += "],\"pads\":[";
    for (size_t i = 0; i < outlines.size(); ++i) {
        const Outline& o = outlines[i];
        j += (i ? "," : "") + Quoted((std::string(o.label ? o.label : "") + ":" + std::to_string(o.given) + "/" +
                                      std::to_string(o.cost))
                                         .c_str());
    }
    j += "],\"frozen\":" + std::to_string(counters.frozen);
    j += ",\"burned\":" + std::to_string(counters.burned);
    return j + "}";
}

std::string CountsJson(const std::map<std::string, int32_t>& counts) {
    std::string j = "{";
    bool first = true;
    for (const auto& [name, n] : counts) {
        j += (first ? "" : ",") + Quoted(name.c_str()) + ":" + std::to_string(n);
        first = false;
    }
    return j + "}";
}

}  // namespace Nivo
