// One layer of an aura look. Each kind brings its own defaults, so a file names only what
// differs from them.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

namespace {

// Builds one AuraLayer from a Lua table. The kind is read first, KindDefaults fills in the numbers
// that go with it, and the fields present in the table then replace them one by one. Kinds, shapes
// and styles are stored as positions in the name lists below. As the kind and shape numbers are
// also cast to or from AuraLayerKind and AuraShape, those lists must keep the order of their
// enums.
const std::vector<std::string> kKinds = {"glow",  "rays",  "ground", "rise",  "fall",  "orbit", "ribbon",
                                         "whirl", "burst", "wisps",  "prints", "halo", "spiral"};
// KindDefaults stores AuraShape values in the same field that a name's position here goes to, so
// both must agree: flake is at 3 and paw at 15. A new shape has to take the same place in the enum
// and in this list.
const std::vector<std::string> kShapes = {"dot",    "ember",  "spark", "flake", "star", "heart",  "petal",   "flower",
                                          "needle", "leaf",   "candle", "moth", "rune", "crystal", "firefly", "paw"};
const std::vector<std::string> kStyles = {"plain", "dashed", "frost", "runes"};

// Gives the position of an exact, case-sensitive match, or -1 when there is none. Callers must
// test for -1 before using the result as an index or an enum value.
int32_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

// Sets only the fields that matter to the given kind; the rest keep the values AuraLayer starts
// with. It must run once the kind is known and before the file's own fields are applied, or it
// would overwrite them.
void KindDefaults(AuraLayer& l) {
    using K = AuraLayerKind;
    // There is no default label, so a kind added to the enum without a case here would keep
    // AuraLayer's plain starting values.
    switch (static_cast<K>(l.kind)) {
        case K::glow: l.radius = 40, l.y = 40, l.alpha = 0.3, l.squash = 1, l.speed = 0.3, l.light = true; break;
        case K::rays:
            l.count = 12, l.radius = 90, l.y = 42, l.width = 0.09, l.speed = 0.12, l.alpha = 0.06, l.light = true;
            break;
        case K::ground: l.count = 16, l.radius = 30, l.width = 1.6, l.alpha = 0.7, l.speed = 0.3, l.size = 3; break;
        case K::rise: l.count = 8, l.radius = 20, l.height = 70, l.speed = 0.35, l.size = 2.4, l.sway = 3; break;
        case K::fall:
            // Falling layers start as flakes, but a shape named in the file still replaces this,
            // as it's read after the defaults.
            l.count = 12, l.shape = static_cast<int32_t>(AuraShape::flake), l.radius = 34, l.height = 100,
            l.speed = 0.25, l.size = 2.4, l.sway = 4;
            break;
        case K::orbit: l.count = 6, l.radius = 30, l.y = 40, l.speed = 0.6, l.size = 3; break;
        case K::ribbon:
            l.count = 3, l.radius = 46, l.y = 92, l.height = 9, l.width = 12, l.speed = 0.5, l.sway = 6, l.alpha = 0.4,
            l.light = true;
            break;
        case K::whirl:
            l.count = 10, l.radius = 38, l.inner = 22, l.height = 80, l.speed = 1.6, l.width = 1.4, l.alpha = 0.6,
            l.size = 1.6;
            break;
        case K::burst:
            l.count = 5, l.shape = static_cast<int32_t>(AuraShape::spark), l.radius = 16, l.speed = 1.4, l.size = 2,
            l.light = true;
            break;
        case K::wisps:
            l.count = 2, l.radius = 32, l.y = 44, l.squash = 0.4, l.speed = 1.1, l.size = 4, l.trail = 8, l.bob = 8,
            l.light = true;
            break;
        case K::prints:
            l.count = 10, l.shape = static_cast<int32_t>(AuraShape::paw), l.radius = 34, l.speed = 1.2, l.size = 3.4,
            l.alpha = 0.55;
            break;
        case K::halo: l.radius = 30, l.y = 58, l.width = 2, l.alpha = 0.5, l.size = 0, l.light = true; break;
        case K::spiral:
            l.count = 10, l.radius = 24, l.height = 80, l.speed = 0.3, l.size = 2.4, l.width = 1.5, l.squash = 0.4;
            break;
    }
}

}  // namespace

AuraLayer ReadAuraLayer(const Field& layer) {
    layer.AllowOnly({"kind",  "shape", "style", "color",  "color2", "alpha", "count",   "size",  "speed", "radius",
                     "y",     "height", "squash", "tilt", "width",  "bob",   "blink",   "trail", "spin",  "sway",
                     "pulse", "flicker", "flash", "shoot", "inner", "front", "light",   "pop"});
    AuraLayer l;
    const Field kind = layer.Get("kind");
    l.kind = IndexOf(kKinds, kind.String());
    if (l.kind < 0)
        kind.Fail("expected a kind of layer (" + JoinNames(kKinds) + "; NivoAura draws them), got " + kind.Describe());
    // The kind is known to be valid by now, so the cast inside gives a listed kind.
    KindDefaults(l);

    const Field shape = layer.Get("shape");
    if (!shape.IsNil()) {
        l.shape = IndexOf(kShapes, shape.String());
        if (l.shape < 0)
            shape.Fail("expected a shape (" + JoinNames(kShapes) + "; NivoAura draws them), got " + shape.Describe());
    }
    const Field style = layer.Get("style");
    if (!style.IsNil()) {
        // Tested before the name is looked up, so a glow layer with style "frost" fails even
        // though frost is a real style.
        if (l.kind != static_cast<int32_t>(AuraLayerKind::ground)) style.Fail("only a ground ring has a style");
        l.style = IndexOf(kStyles, style.String());
        if (l.style < 0)
            style.Fail("expected a ground ring's style (" + JoinNames(kStyles) + "; NivoAura draws them), got " +
                       style.Describe());
    }
    l.color = layer.Get("color").Colour();
    const Field color2 = layer.Get("color2");
    // A layer with one colour gets it in both fields, which is why color has to be read first.
    l.color2 = color2.IsNil() ? l.color : color2.Colour();

    struct Range {
        const char* key;
        // A pointer to member lets one loop fill every field in the table. It fits doubles alone,
        // so the whole numbers and flags are read separately after the loop.
        double AuraLayer::*member;
        double lo, hi;
    };
    static const Range kRanges[] = {
        {"alpha", &AuraLayer::alpha, 0, 1},      {"size", &AuraLayer::size, 0, 60},
        {"speed", &AuraLayer::speed, -20, 20},   {"radius", &AuraLayer::radius, 0, 300},
        {"y", &AuraLayer::y, -60, 300},          {"height", &AuraLayer::height, 0, 300},
        {"squash", &AuraLayer::squash, 0, 2},    {"tilt", &AuraLayer::tilt, -3.2, 3.2},
        {"width", &AuraLayer::width, 0, 120},    {"bob", &AuraLayer::bob, 0, 60},
        {"blink", &AuraLayer::blink, 0, 1},      {"spin", &AuraLayer::spin, -20, 20},
        {"sway", &AuraLayer::sway, 0, 60},       {"pulse", &AuraLayer::pulse, 0, 1},
        {"flicker", &AuraLayer::flicker, 0, 1},  {"flash", &AuraLayer::flash, 0, 120},
        {"shoot", &AuraLayer::shoot, 0, 120},    {"inner", &AuraLayer::inner, 0, 300},
    };
    for (const Range& r : kRanges) {
        const Field v = layer.Get(r.key);
        // Nil means left out and keeps the default, while 0 counts as a value. A ribbon that gives
        // only width = 20 keeps radius 46 and alpha 0.4; a glow with alpha = 0 loses its 0.3.
        if (!v.IsNil()) l.*r.member = v.NumberRange(r.lo, r.hi);
    }
    const Field count = layer.Get("count");
    if (!count.IsNil()) l.count = count.IntRange(0, 64);
    const Field trail = layer.Get("trail");
    if (!trail.IsNil()) l.trail = trail.IntRange(0, 16);
    const Field front = layer.Get("front");
    // Stored as 1 or 0 rather than as a bool. No kind sets it, so when left out AuraLayer's own
    // starting value stands.
    if (!front.IsNil()) l.front = front.Bool() ? 1 : 0;
    const Field light = layer.Get("light");
    // Some kinds turn this on by default, so a file must say light = false to turn it off for rays
    // or a halo.
    if (!light.IsNil()) l.light = light.Bool();
    const Field pop = layer.Get("pop");
    if (!pop.IsNil()) l.pop = pop.Bool();
    return l;
}

}  // namespace Nivo::Lua
