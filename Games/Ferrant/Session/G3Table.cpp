// The `g3` table: the 3D camera, fog and bands, quad meshes, models, ink and skinned figures.
// Each entry reads its arguments, clamps them and calls one renderer operation.
//
// g3.quad, g3.figure and g3.joint read the Lua stack themselves (many positional arguments):
//
//   g3.quad(picture, x1, y1, z1, u1, v1, x2, y2, z2, u2, v2, x3, y3, z3, u3, v3, x4, y4, z4, u4, v4,
//           [colour = 0xFFFFFF], [alpha = 1])
//     corner by corner, each as x, y, z, u, v; the quad is drawn as the triangles 1 2 3 and 1 3 4.
//     u and v are picture pixels for a picture and 0..1 for a pix target or "" (white).
//
//   g3.figure(figure, clip, time, loop, x, y, z, turn_y, size, [turn_x = 0], [turn_z = 0],
//             [width = 1], [height = 1], [colour = 0xFFFFFF], [alpha = 1], [flash = 0xFFFFFF],
//             [weight = 0], [pin_height = -1], [cloth], [hot], [clip_b], [time_b = 0],
//             [loop_b = true], [pin = 1], [turns])
//     turns in radians; size scales the model, width its x and z, height its y.
//     colour and alpha multiply the figure (alpha is its opacity); flash is shown over the whole
//     figure only when given; cloth recolours its cloth, hot adds a glow, each only when given.
//     weight is clip's share against clip_b (with no clip_b clip plays alone); pin (non-zero)
//     centres the hips over (x, z) and, with pin_height >= 0, holds them at that height.
//     turns: {joint, ax, ay, az, joint, ax, ay, az, ...}, radians about x, y and z.
//
//   g3.joint(figure, clip, time, loop, x, y, z, turn_y, size, [turn_x = 0], [turn_z = 0],
//            [width = 1], [height = 1], [pin_height = -1], joint, [clip_b], [time_b = 0],
//            [loop_b = true], [pin = 1], [turns]) -> x, y, z
//     the same placement and pose as g3.figure (its blend weight is 0), answering where the
//     joint stands; nothing when the figure has no such joint.
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "Games/Ferrant/Session/Session.h"
#include "Games/Ferrant/Session/Tables.h"

namespace Ferrant {

namespace {

double Num(lua_State* L, int i) {
    luaL_checktype(L, i, LUA_TNUMBER);
    return lua_tonumber(L, i);
}
double OptNum(lua_State* L, int i, double fallback) {
    return lua_type(L, i) == LUA_TNUMBER ? lua_tonumber(L, i) : fallback;
}
bool OptBool(lua_State* L, int i, bool fallback) {
    return lua_type(L, i) == LUA_TBOOLEAN ? lua_toboolean(L, i) != 0 : fallback;
}
std::string OptString(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TSTRING) return {};
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string(s, n);
}
std::string String(lua_State* L, int i) {
    luaL_checktype(L, i, LUA_TSTRING);
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string(s, n);
}
glm::vec4 Colour(double colour, float alpha) {
    const auto rgb = static_cast<unsigned>(ClampToInt(colour, 0, 16777215, 0));
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}
float Finite(double value, double fallback) { return float(std::isfinite(value) ? value : fallback); }

// Runs body; a C++ failure leaves its scope before it is raised as a Lua error.
template <class Body>
int Raw(lua_State* L, Body&& body) {
    {
        std::string failure;
        try {
            if (!Session::Current()) {
                failure = "no game";
            } else {
                return body(*Session::Current());
            }
        } catch (const std::exception& e) {
            failure = e.what();
        }
        lua_pushlstring(L, failure.data(), failure.size());
    }
    return lua_error(L);
}

std::vector<Renderer::JointTurn> ReadTurns(lua_State* L, int index, const std::string& name, Renderer::Figure& figure) {
    std::vector<Renderer::JointTurn> turns;
    if (lua_isnoneornil(L, index)) return turns;
    if (!lua_istable(L, index)) throw std::runtime_error("expected a list of joint rotations");
    for (int i = 1;; i += 4) {
        lua_rawgeti(L, index, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            throw std::runtime_error("expected joint name");
        }
        const std::string joint = lua_tostring(L, -1);
        lua_pop(L, 1);
        const auto it = figure.joints.find(joint);
        if (it == figure.joints.end()) throw std::runtime_error(name + " has no joint " + joint);
        float angle[3];
        for (int k = 0; k < 3; ++k) {
            lua_rawgeti(L, index, i + 1 + k);
            const bool number = lua_type(L, -1) == LUA_TNUMBER;
            angle[k] = number ? float(lua_tonumber(L, -1)) : 0.0f;
            lua_pop(L, 1);
            if (!number) throw std::runtime_error("expected three angles for " + joint);
        }
        turns.push_back({it->second, angle[0], angle[1], angle[2]});
    }
    return turns;
}

// Arguments 1 to 13 of g3.figure and g3.joint: the figure, clip A and the placement.
Renderer::FigureDraw ReadCommon(lua_State* L, Renderer& r) {
    Renderer::FigureDraw draw;
    draw.figure = String(L, 1);
    draw.clipA = String(L, 2);
    draw.timeA = Num(L, 3);
    draw.loopA = OptBool(L, 4, true);
    Renderer::Placement place;
    place.x = Num(L, 5);
    place.y = Num(L, 6);
    place.z = Num(L, 7);
    place.turnY = Num(L, 8);
    place.size = Num(L, 9);
    place.turnX = OptNum(L, 10, 0);
    place.turnZ = OptNum(L, 11, 0);
    place.width = OptNum(L, 12, 1);
    place.height = OptNum(L, 13, 1);
    draw.model = r.FigureMatrix(place);
    return draw;
}

int Quad(lua_State* L) {
    const std::string picture = OptString(L, 1);
    Renderer::Corner corners[4];
    for (int c = 0; c < 4; ++c) {
        const int at = 2 + c * 5;
        corners[c] = {Num(L, at), Num(L, at + 1), Num(L, at + 2), Num(L, at + 3), Num(L, at + 4)};
    }
    const double colour = OptNum(L, 22, 16777215), alpha = OptNum(L, 23, 1);
    return Raw(L, [&](Session& s) {
        s.renderer.AddQuad(picture, corners, colour, alpha);
        return 0;
    });
}

int FigureEntry(lua_State* L) {
    Renderer* r = Session::Current() ? &Session::Current()->renderer : nullptr;
    if (!r) return luaL_error(L, "no game");
    Renderer::FigureDraw draw = ReadCommon(L, *r);
    draw.mul = Colour(OptNum(L, 14, 16777215), Finite(OptNum(L, 15, 1), 1));
    draw.flash = Colour(OptNum(L, 16, 16777215), lua_type(L, 16) == LUA_TNUMBER ? 1.0f : 0.0f);
    draw.weight = std::clamp(Finite(OptNum(L, 17, 0), 0), 0.0f, 1.0f);
    draw.pinHeight = Finite(OptNum(L, 18, -1), -1);
    draw.cloth = lua_type(L, 19) == LUA_TNUMBER ? Colour(lua_tonumber(L, 19), 1) : glm::vec4(0.0f);
    draw.hot = lua_type(L, 20) == LUA_TNUMBER ? Colour(lua_tonumber(L, 20), 1) : glm::vec4(0.0f);
    draw.clipB = OptString(L, 21);
    draw.timeB = OptNum(L, 22, 0);
    draw.loopB = OptBool(L, 23, true);
    draw.pin = OptNum(L, 24, 1) != 0;
    return Raw(L, [&](Session& s) {
        Renderer::Figure& figure = s.renderer.LoadFigure(draw.figure);
        draw.turns = ReadTurns(L, 25, draw.figure, figure);
        s.renderer.QueueFigure(std::move(draw));
        return 0;
    });
}

int JointEntry(lua_State* L) {
    Renderer* r = Session::Current() ? &Session::Current()->renderer : nullptr;
    if (!r) return luaL_error(L, "no game");
    Renderer::FigureDraw draw = ReadCommon(L, *r);
    draw.pinHeight = Finite(OptNum(L, 14, -1), -1);
    const std::string joint = String(L, 15);
    draw.clipB = OptString(L, 16);
    draw.timeB = OptNum(L, 17, 0);
    draw.loopB = OptBool(L, 18, true);
    draw.pin = OptNum(L, 19, 1) != 0;
    return Raw(L, [&](Session& s) {
        Renderer::Figure& figure = s.renderer.LoadFigure(draw.figure);
        draw.turns = ReadTurns(L, 20, draw.figure, figure);
        const std::string name = draw.figure;
        const std::optional<glm::vec3> at = s.renderer.JointPosition(name, joint, std::move(draw));
        if (!at) return 0;
        lua_pushnumber(L, at->x);
        lua_pushnumber(L, at->y);
        lua_pushnumber(L, at->z);
        return 3;
    });
}

int MeshId(double id) { return ClampToInt(id, INT_MIN, INT_MAX, 0); }

}  // namespace

void BindG3(Session& s, sol::table g3) {
    Renderer* r = &s.renderer;
    g3.set("target_tex", true);
    g3.set_function("flat", [r](double scale) { r->SetFlat(scale); });
    g3.set_function("look", [r](double ex, double ey, double ez, double tx, double ty, double tz, double fov,
                                double nearPlane, double farPlane, std::optional<double> roll) {
        r->SetCamera(glm::vec3(float(ex), float(ey), float(ez)), glm::vec3(float(tx), float(ty), float(tz)), fov,
                     nearPlane, farPlane, roll.value_or(0));
    });
    g3.set_function("project", [r](double x, double y, double z) {
        const glm::vec3 p = r->Project(x, y, z);
        return std::make_tuple(double(p.x), double(p.y), double(p.z));
    });
    g3.set_function("fog", [r](double colour, double start, double end) {
        const auto rgb = static_cast<unsigned>(ClampToInt(colour, 0, 16777215, 0));
        r->fogColour = {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
        r->fogStart = float(start);
        r->fogEnd = float(end);
    });
    g3.set_function("bands", [r](double a, double b, double c) {
        r->bandShadow = float(a);
        r->bandMid = float(b);
        r->bandLit = float(c);
    });
    g3.set_function("mesh_begin", [r] { r->BeginMesh(); });
    g3.set_function("mesh_end", [r] { return r->EndMesh(); });
    g3.set_function("mesh_flush", [r](std::optional<bool> glass, std::optional<double> tint, std::optional<double> alpha) {
        r->FlushMesh(glass.value_or(false), alpha.value_or(1), tint.value_or(16777215));
    });
    g3.set_function("mesh_free", [r](double id) { r->FreeMesh(MeshId(id)); });
    g3.set_function("model", [r](const std::string& name) { return r->LoadModel(name); });
    g3.set_function("mesh_draw", [r](double id, std::optional<double> x, std::optional<double> y, std::optional<double> z,
                                     std::optional<double> tint, std::optional<double> alpha, std::optional<double> turnY,
                                     std::optional<double> turnZ, std::optional<double> turnX) {
        r->DrawMesh(MeshId(id), glm::vec3(float(x.value_or(0)), float(y.value_or(0)), float(z.value_or(0))),
                    alpha.value_or(1), tint.value_or(16777215), turnY.value_or(0), turnZ.value_or(0), turnX.value_or(0),
                    false);
    });
    g3.set_function("mesh_glass", [r](double id, std::optional<double> x, std::optional<double> y,
                                      std::optional<double> z, std::optional<double> tint, std::optional<double> alpha) {
        r->DrawMesh(MeshId(id), glm::vec3(float(x.value_or(0)), float(y.value_or(0)), float(z.value_or(0))),
                    alpha.value_or(1), tint.value_or(16777215), 0, 0, 0, true);
    });
    g3.set_function("ink", [r](double colour, std::optional<double> alpha, std::optional<double> fadeNear,
                               std::optional<double> fadeFar, std::optional<double> k, std::optional<double> width) {
        r->DrawInk(colour, alpha.value_or(1), fadeNear.value_or(400), fadeFar.value_or(2400), k.value_or(0.01),
                   width.value_or(1));
    });
    g3.set_function("figures", [r](const std::string& name, std::optional<double> inkColour, std::optional<bool> outline,
                                   std::optional<double> edgeColour, std::optional<double> width) {
        r->DrawFigures(name, 1.0, outline.value_or(true), width.value_or(0), inkColour.value_or(0x140F24),
                       edgeColour.value_or(16777215));
    });
    g3.set_function("clip_len", [r](const std::string& figure, const std::string& clip) {
        return r->ClipLength(figure, clip);
    });
    g3.set_function("preload", [r](const std::string& name) { r->LoadFigure(name); });
    lua_State* L = g3.lua_state();
    g3.push();
    for (auto [name, entry] : {std::pair{"quad", &Quad}, std::pair{"figure", &FigureEntry}, std::pair{"joint", &JointEntry}}) {
        lua_pushcfunction(L, entry);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

}  // namespace Ferrant
