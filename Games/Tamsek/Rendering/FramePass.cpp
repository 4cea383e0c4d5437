// The kitchen's frame pass: camera, night level, every moving piece of geometry, the point
// lights, the shadow maps and the three draws; the chef line-up; the events' short effects.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

// ChefColorOf masks its index with 7, so this table must keep eight entries.
const std::array<glm::vec3, 8> ChefColors = {{{0.9f, 0.45f, 0.15f},
                                              {0.2f, 0.65f, 0.7f},
                                              {0.65f, 0.3f, 0.6f},
                                              {0.35f, 0.7f, 0.3f},
                                              {0.92f, 0.72f, 0.2f},
                                              {0.35f, 0.45f, 0.72f},
                                              {0.85f, 0.45f, 0.55f},
                                              {0.5f, 0.35f, 0.25f}}};

// With the high bit set the seat picks the colour, otherwise the low three bits do: 0x80 with seat
// 3 gives entry 3, while 0x02 gives entry 2 for any seat.
glm::vec3 ChefColorOf(uint8_t colourByte, int32_t seat) {
    return ChefColors[(colourByte & 0x80) ? static_cast<size_t>(seat & 7) : static_cast<size_t>(colourByte & 7)];
}

namespace {

const glm::vec3 kGreen{0.3f, 0.8f, 0.35f}, kOrange{0.95f, 0.65f, 0.15f}, kRed{0.85f, 0.2f, 0.15f};
const glm::vec3 kCupWhite{0.95f, 0.94f, 0.9f}, kSteam{0.92f, 0.93f, 0.85f}, kBarBack{0.15f, 0.15f, 0.15f};
const glm::vec3 kCharred{0.12f, 0.1f, 0.08f};

// Eases in and out between 0 and 1, clamping input outside that range: 0.25 gives about 0.16 and
// 0.5 gives 0.5.
float Smoothstep01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

void Ring(Builder& b, const glm::vec3& at, float scale, const glm::vec3& c, int segments, float fraction = 1) {
    b.RingArc(PartMatrix(at, {scale, scale, 1}), c, fraction, segments);
}

// Moves the vertices from first to the end of the list, which lets a caller build a part upright
// and then tip it as a whole. Normals use the upper 3 by 3 of the matrix, which is right for
// rotation and uniform scale; a zero normal is left alone to avoid dividing by zero.
void TransformFrom(VertexList& v, size_t first, const glm::mat4& m) {
    const glm::mat3 n(m);
    for (size_t i = first; i < v.size(); ++i) {
        v[i].position = glm::vec3(m * glm::vec4(v[i].position, 1));
        const glm::vec3 q = n * v[i].normal;
        const float l = glm::length(q);
        if (l > 0) v[i].normal = q / l;
    }
}

bool FootballWindow(const Sim& sim) { return !sim.finished && sim.phase == 1 && sim.GoalWindowOpen(); }

void AddLight(FrameLight& l, const glm::vec3& at, float radius, const glm::vec3& colour) {
    // Past six lights further calls do nothing, so the order of calls in AddPointLights decides
    // which lights survive.
    if (l.lightCount >= 6) return;
    l.lightPos[static_cast<size_t>(l.lightCount)] = glm::vec4(at, radius);
    l.lightColor[static_cast<size_t>(l.lightCount)] = glm::vec4(colour, 1);
    ++l.lightCount;
}

}  // namespace

// Frames the kitchen with an orthographic view and stores the matrices, eye, target and screen
// axes that the rest of the frame reads.
void Renderer::SetCamera(const Kitchen& k, float aspect) {
    const float W = k.x1 - k.x0, H = k.y1 - k.y0;
    const bool close = narrowView && !fixedCamera;
    glm::vec3 target((k.x0 + k.x1) / 2 - 0.6f + (k.exterior ? 1.9f : 0.0f) + pan.x, (k.y0 + k.y1) / 2 - 0.6f + pan.y, 0);
    // An exterior takes precedence over the close view's tighter margin.
    const float margin = k.exterior ? 3.15f : close ? 1.1f : 2.05f;
    // Half the visible height in world units. A 10 by 8 kitchen with no exterior, the normal view
    // and zoom 1 gives 5.4 + 2.05 = 7.45; zoom 2 halves that.
    float half = (std::max(W, H) * 0.54f + margin) / ((close ? 1.25f : 1.0f) * zoom);
    // The fixed camera replaces target and size, so pan and zoom have no effect, but eyeHeight
    // still sets the tilt.
    if (fixedCamera) {
        target = fixedTarget;
        half = fixedSize;
    }
    const glm::vec3 eye = target + glm::vec3(9, 9, eyeHeight * 11.5f);
    viewMatrix = glm::lookAtRH(eye, target, glm::vec3(0, 0, 1));
    // An orthographic view does not shrink with distance, so size comes from half alone. The
    // negative near plane keeps geometry behind the eye from being clipped.
    projMatrix = glm::orthoRH_NO(-half * aspect, half * aspect, -half, half, -30.0f, 60.0f);
    viewProj = projMatrix * viewMatrix;
    eyePoint = eye;
    targetPoint = target;
    // The rows of the view matrix are the camera's axes in world space; glm indexes by column
    // first, hence the changing first index. BuildFrame uses them to turn progress bars towards
    // the screen.
    cameraRight = glm::normalize(glm::vec3(viewMatrix[0][0], viewMatrix[1][0], viewMatrix[2][0]));
    cameraUp = glm::normalize(glm::vec3(viewMatrix[0][1], viewMatrix[1][1], viewMatrix[2][1]));
}

// Adds lights in order of priority: the incident, the grills, then the evening lamps. The Builder
// may be null, which skips the lamp panel but keeps its light.
void Renderer::AddPointLights(FrameLight& l, const DataSet& data, const Kitchen& k, const Sim& sim, Builder* o) {
    const float t = time;
    auto valid = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < sim.stations.size(); };
    if (sim.incident == 3 && valid(sim.incidentStation) && sim.incidentStage == 1) {
        const Point p = sim.stations[static_cast<size_t>(sim.incidentStation)].position;
        // Two sines of unrelated speed give an uneven flicker that stays between 0.64 and 1.
        const float e = 0.82f + 0.1f * std::sin(11 * t) + 0.08f * std::sin(23.7f * t);
        AddLight(l, {p.x, p.y, 1.45f}, 4.2f, e * glm::vec3(0.85f, 0.425f, 0.136f));
    }
    for (const Station& s : sim.stations) {
        if (s.id == sim.machineStation || s.def < 0 || static_cast<size_t>(s.def) >= data.stations.size()) continue;
        if (data.stations[static_cast<size_t>(s.def)].id != "grill_kofta") continue;
        const float id = static_cast<float>(s.id);
        // The station id shifts the phase, so neighbouring grills do not flicker in step.
        const float g = 0.82f + 0.1f * std::sin(11 * t + 1.7f * id) + 0.08f * std::sin(23.7f * t + 3.57f * id);
        AddLight(l, {s.position.x, s.position.y, 1.3f}, 1.7f, g * (s.state == 2 ? 0.34f : 0.18f) * glm::vec3(1, 0.42f, 0.14f));
    }
    // Lamps are off up to evening 0.22, half on at 0.335 and full from 0.45.
    const float c = Smoothstep01((evening - 0.22f) / 0.23f);
    if (c <= 0) return;
    const float W = k.x1 - k.x0, H = k.y1 - k.y0;
    AddLight(l, {(k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2, 2.9f}, std::max(W, H) * 0.62f + 2.6f, c * glm::vec3(0.4f, 0.32f, 0.224f));
    if (k.exterior)
        AddLight(l, {k.x1 + k.patioWidth / 2, (k.y0 + k.y1) / 2, 2.6f}, k.patioWidth * 0.7f + 3, c * glm::vec3(0.4f, 0.312f, 0.208f));
    if (k.streetBackdrop) {
        AddLight(l, {k.x0 - 7.27f, k.y0 - 7.8f, 2.92f}, 5.5f, c * glm::vec3(0.5f, 0.38f, 0.24f));
        if (o) {
            MaterialScope m(*o, 0, c * 0.92f);
            BoxAt(*o, {k.x0 - 7.27f, k.y0 - 7.8f, 3.17f}, {0.3f, 0.17f, 0.03f}, {1, 0.88f, 0.62f});
        }
    }
}

// Advances the clock, sets camera and light, and refills both vertex lists from the simulation
// state. Render uploads the lists afterwards, so it must run first.
void Renderer::BuildFrame(const DataSet& data, const Kitchen& k, const Sim& sim, float aspect, float dt,
                          const ExtraGeometry& extra) {
    // Comes first because dish toggles, steam and pulsing rings below all measure against this
    // time.
    time += dt;
    kitActive = softLighting && kit && kit->ready;
    SetCamera(k, aspect);

    const SkyKey sky = SampleSky(data.daylight.sky, data.shift.hour);
    if (fixedCamera) {
        evening = fixedEvening;
    } else if (kitActive) {
        float want = sky.night;
        // Phase 2 darkens the scene further as the day goes on: nothing extra at hour 11, 0.08 at
        // 14 and the full 0.16 from 17.
        if (sim.phase == 2) {
            const float x = std::clamp((data.shift.hour - 11) / 6, 0.0f, 1.0f);
            want += 0.16f * x * x * (3 - 2 * x);
        }
        // A negative evening means no value yet and takes the wanted one at once. Later frames
        // close part of the gap, about 9 percent for a dt of 0.1, and the exponential keeps the
        // speed independent of frame rate.
        evening = evening < 0 ? want : evening + (want - evening) * (1 - std::exp(-0.9f * dt));
    } else {
        evening = sim.phase == 2 ? 0.5f : 0.1f;
    }
    frameLight = FrameLighting(sky, evening);

    dynamicVerts.clear();
    overlayVerts.clear();
    if (dynamicVerts.capacity() < 4096) dynamicVerts.reserve(4096);
    // D collects the scene's geometry, which also goes to the shadow maps; O collects markers,
    // steam and bars, drawn last and left out of the shadows.
    Builder D{&dynamicVerts}, O{&overlayVerts};
    // Points at a local, so it has to be cleared before this method returns.
    overlayBuilder = &O;
    this->data = &data;

    auto defOf = [&](const Station& s) -> const StationDef* {
        return s.def >= 0 && static_cast<size_t>(s.def) < data.stations.size() ? &data.stations[static_cast<size_t>(s.def)]
                                                                               : nullptr;
    };
    auto dish = [&](int32_t id) { return id >= 0 ? sim.Item(id) : nullptr; };

    for (const Station& s : sim.stations) {
        // Remembers where this station's vertices start, so that a fallen machine can be tipped
        // without moving what was built before it.
        const size_t mark = dynamicVerts.size();
        const float x = s.position.x, y = s.position.y;
        const StationDef* def = defOf(s);
        const bool machine = s.id == sim.machineStation;
        const bool body = s.kind == 1 || s.kind == 2 || s.kind == 3 || s.kind == 6;
        if (body && def) BuildStationMachine(D, *def, {x, y});
        if (const Dish* d = dish(s.held)) DishMesh(D, data, *d, {x, y, 1.16f}, 0);
        if (body && s.component >= 0 && static_cast<size_t>(s.component) < data.components.size() && s.state >= 1 &&
            s.state <= 4) {
            const Color& cc = data.components[static_cast<size_t>(s.component)].tint;
            const glm::vec3 c(cc.r, cc.g, cc.b);
            // Fill level for the disc's thickness. In states 3 and 4 it follows the portions left:
            // 3 of 6 gives 0.35 + 0.25 = 0.6. The lower bound of 1 avoids dividing by zero.
            const float level = s.state == 1   ? 0.65f
                                : s.state == 2 ? 0.5f
                                               : static_cast<float>(s.portions) * 0.7f / std::max(s.maxPortions, 1) + 0.25f;
            CylinderAt(D, {x, y, 1.19f}, {0.5f, 0.5f, level * 0.03f + 0.012f}, c, 12);
            if (s.state == 1 && s.kind == 6) {
                CylinderAt(D, {x - 0.31f, y - 0.27f, 0.98f}, {0.22f, 0.22f, 0.19f}, kCupWhite, 12);
                CylinderAt(D, {x - 0.31f, y - 0.27f, 1.09f}, {0.18f, 0.18f, 0.02f}, c, 12);
            } else if (s.state == 1) {
                // Places seven pieces on a spiral: the angle grows by 2.39996 radians and the
                // radius from 0.06 to 0.168, so they spread over the disc without lining up.
                for (int i = 0; i < 7; ++i) {
                    const float a = i * 2.39996f, r = 0.06f + 0.018f * i;
                    SphereAt(D, {x + r * std::cos(a), y + r * std::sin(a), 1.21f}, {0.09f, 0.07f, 0.055f}, c * (0.85f + 0.04f * i), 8);
                }
            }
        }
        if (!machine) {
            if (s.state == 2) {
                for (int i = 0; i < 3; ++i) {
                    // Runs from 0 to 1 as a puff rises, then starts over. The i term spaces the
                    // three puffs about a third of a cycle apart, and the id term keeps stations
                    // out of step.
                    const float f = std::fmod(time * 0.65f + i * 0.34f + s.id * 0.17f, 1.0f);
                    const float d = std::sin(f * 3.14159f) * 0.09f + 0.06f;
                    SphereAt(O, {x + std::sin(2 * time + i) * 0.09f, y + std::cos(time + i) * 0.08f, f * 0.65f + 1.3f}, glm::vec3(d),
                             kSteam, 8);
                }
            }
            if (def) BuildCookingEffects(D, &O, data, s, *def, {x, y});
            if (s.state == 4) Ring(O, {x, y, 0.02f}, 1.4f, kOrange, 20);
            if (s.state == 5) Ring(O, {x, y, 0.02f}, 1.4f, kRed, 20);
        }
        if (s.state == 5) CylinderAt(D, {x, y, 1.1f}, {0.5f, 0.5f, 0.1f}, kCharred, 12);
        if (machine) {
            // Must follow the body, held dish and contents, which tip with the machine, and
            // precede the slot dishes below, which stay upright.
            TransformFrom(dynamicVerts, mark, FallenMachineMatrix(sim, mark));
            Ring(O, {x, y, 0.96f}, 0.85f, kGreen, 24);
            if (sim.machineCarrier < 0 && sim.machineLock <= 0) {
                const glm::vec3 spot(sim.machinePoint.x, sim.machinePoint.y, 0.045f);
                if (sim.tick < sim.machineFallEnd) {
                    // Share of the fall still to come, drawn as a shrinking arc. With a start of
                    // 100, an end of 160 and tick 130 it is 0.5. The clamp keeps a sliver visible
                    // and the lower bound of 1 avoids dividing by zero.
                    const float f = std::clamp(static_cast<float>(sim.machineFallEnd - sim.tick) /
                                                   std::max(static_cast<float>(sim.machineFallEnd - sim.machineFallStart), 1.0f),
                                               0.02f, 1.0f);
                    Ring(O, spot, 1.15f, kOrange, 32, f);
                } else {
                    Ring(O, spot, 1.15f, kGreen, 32);
                }
            }
        }
        if (s.worker >= 0 && s.worker < kSeats && s.progress > 0.01f && s.kind != 5) {
            const float need = sim.WorkSeconds(sim.chefs[static_cast<size_t>(s.worker)], s);
            // Work that needs no time shows a full bar instead of dividing by zero.
            const float f = need > 0 ? std::min(s.progress / need, 1.0f) : 1.0f;
            const glm::vec3 at(x, y, 1.7f);
            O.Quad(at, cameraRight, cameraUp, 0.9f, 0.12f, kBarBack);
            const glm::vec3 toEye = glm::normalize(eyePoint - targetPoint);
            // Moving the centre left by half the missing width pins the left edge: at f = 0.5 the
            // bar is 0.45 wide, centred at -0.225, and still starts at -0.45. The small step
            // towards the eye keeps it in front of its backing.
            O.Quad(at - (1 - f) * 0.45f * cameraRight + 0.02f * toEye, cameraRight, cameraUp, f * 0.9f, 0.1f, kGreen);
        }
        const int32_t capacity = static_cast<int32_t>(s.slots.size());
        // Slots are centred on the station 0.34 apart: three give offsets of -0.34, 0 and 0.34,
        // and an empty slot keeps its gap.
        for (int32_t j = 0; j < capacity; ++j)
            if (const Dish* d = dish(s.slots[static_cast<size_t>(j)]))
                DishMesh(D, data, *d, {x + (j - (capacity - 1) * 0.5f) * 0.34f, y, 0.9f}, 0);
    }

    if (markedStation >= 0 && static_cast<size_t>(markedStation) < sim.stations.size()) {
        const Point p = sim.stations[static_cast<size_t>(markedStation)].position;
        Ring(O, {p.x, p.y, 0.07f}, 1.55f, markerAlt ? kRed : kGreen, 32);
        const glm::vec3 from(p.x, p.y, 1.62f);
        const glm::vec3 ends[2] = {from + glm::vec3(1.25f, 0, 0), from + glm::vec3(0, 1.25f, 0)};
        const glm::vec3 cols[2] = {{0.73f, 0.32f, 0.21f}, {0.14f, 0.46f, 0.41f}};
        for (int i = 0; i < 2; ++i) {
            O.Rod(from, ends[i], 0.09f, cols[i]);
            SphereAt(O, ends[i], glm::vec3(0.17f), cols[i], 8);
        }
    }

    DrawTablesAndIncidents(D, data, k, sim);
    DrawSpill(D, sim);
    DrawStreetLife(D, data, k, sim, evening);

    // Stops at the shorter of the two lists, so a spot without an item entry is not read.
    for (size_t i = 0; i < sim.floorSpots.size() && i < sim.floorItems.size(); ++i)
        if (const Dish* d = dish(sim.floorItems[i])) DishMesh(D, data, *d, {sim.floorSpots[i].x, sim.floorSpots[i].y, 0}, 0);

    const bool goal = FootballWindow(sim);
    // Stands in when a walker's kind is out of range, so that the reference below has something to
    // bind to. Being static, it outlives the loop.
    static const CustomerDef kNoType;
    for (const Sim::WalkState& w : sim.walkers) {
        if (w.state == 2 && !(w.progress > 0)) continue;
        const CustomerDef& type =
            w.kind >= 0 && static_cast<size_t>(w.kind) < data.customers.size() ? data.customers[static_cast<size_t>(w.kind)] : kNoType;
        DrawGuest(D, data, k, w, type, sim.tick, goal, nullptr);
    }

    for (const Chef& c : sim.chefs) {
        if (!c.active) continue;
        // Set just for this chef's DrawChef call and cleared right after, so the dishes do not
        // carry over to the next figure.
        handItems = {dish(c.hands[0]), dish(c.hands[1])};
        bool atCue = false;
        for (const Station& s : sim.stations) atCue = atCue || s.cueChef == c.seat;
        const bool special = sim.toolHolder == c.seat || (sim.machineStation >= 0 && sim.machineCarrier == c.seat);
        const glm::vec3 colour = ChefColorOf(c.look[1], c.seat);
        DrawChef(D, c, colour, c.actionTime, special, atCue);
        handItems = {nullptr, nullptr};

        bool mark = true;
        glm::vec2 at(0);
        // One number encodes the target: below 1000 a station, 1000 to 1999 a floor spot, 2000 to
        // 2004 single places, and from 2100 a table. So 1003 is floor spot 3 and 2102 is table 2.
        // Unknown or out-of-range codes draw no ring.
        const int32_t code = c.target;
        if (code < 0) {
            mark = false;
        } else if (code < 1000) {
            mark = static_cast<size_t>(code) < sim.stations.size();
            if (mark) {
                const Station& s = sim.stations[static_cast<size_t>(code)];
                // Puts the ring 0.86 out from the station's centre on the side it faces, not under
                // the station.
                at = {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
            }
        } else if (code < 2000) {
            const size_t n = static_cast<size_t>(code - 1000);
            mark = n < sim.floorSpots.size();
            if (mark) at = {sim.floorSpots[n].x, sim.floorSpots[n].y};
        } else if (code == 2000) {
            at = {k.x1 + k.breaker.x, k.y1 + k.breaker.y};
        } else if (code == 2001) {
            at = {sim.toolSpot.x, sim.toolSpot.y};
        } else if (code == 2002 || code == 2004) {
            at = {sim.incidentPoint.x, sim.incidentPoint.y};
        } else if (code == 2003) {
            at = {sim.machinePoint.x, sim.machinePoint.y};
        } else if (code >= 2100 && static_cast<size_t>(code - 2100) < sim.tables.size()) {
            const Point p = TablePoint(k, code - 2100);
            at = {p.x, p.y};
        } else {
            mark = false;
        }
        if (mark) Ring(O, {at, 0.02f}, 1.1f + 0.08f * std::sin(6 * time), colour, 20);
    }

    for (Effect& e : effects) {
        e.age += dt;
        const float a = e.age;
        if (e.burst) {
            for (int i = 0; i < 8; ++i) {
                const float ang = i * 0.785f + 0.3f, r = a * 1.1f + 0.12f;
                // The pieces fly up and begin to fall: height peaks at about 1.66 when a is 0.32,
                // shortly before the burst ends at 0.4.
                BoxAt(O, {e.x + r * std::cos(ang), e.y + r * std::sin(ang), 1.15f + 3.2f * a - 5 * a * a}, {0.14f, 0.09f, 0.022f},
                      i % 2 == 0 ? glm::vec3(0.98f, 0.96f, 0.9f) : glm::vec3(0.83f, 0.66f, 0.43f), a * 10 + ang);
            }
        } else {
            MaterialScope m(O, 0, 0.414f);
            for (int i = 0; i < 8; ++i) {
                const float ang = i * 0.7854f, r = a * 0.65f + 0.2f;
                SphereAt(O, {e.x + r * std::cos(ang), e.y + r * std::sin(ang), a * 0.6f + 1.2f}, glm::vec3(0.08f),
                         {0.96f, 0.71f, 0.25f}, 6);
            }
        }
    }
    // Removal waits until after the drawing loop, so erasing cannot disturb the iteration.
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const Effect& e) { return e.age > (e.burst ? 0.4f : 1.1f); }),
                  effects.end());
    // Uses the same 0.22 seconds as DishMesh, so a toggle goes once its movement is over. The
    // erase call returns the next iterator, which is why the loop header has no step.
    for (auto it = boxToggles.begin(); it != boxToggles.end();) it = time - it->second.time > 0.22f ? boxToggles.erase(it) : ++it;

    if (extra) extra(D);
    // Runs after FrameLighting has set frameLight afresh, and while O is still in use, because the
    // street lamp adds a panel to it.
    AddPointLights(frameLight, data, k, sim, &O);
    overlayBuilder = nullptr;
}

// Draws one kitchen frame into part of the window; a viewport width of zero or less means the
// whole window.
void Renderer::Render(const DataSet& data, const Kitchen& k, const Sim& sim, int W, int H, float dt, Rect vp,
                      const ExtraGeometry& extra) {
    const bool whole = vp.width <= 0;
    const int w = whole ? W : vp.width, h = whole ? H : vp.height;
    const float x = whole ? 0 : vp.x, y = whole ? 0 : vp.y;
    // OpenGL counts y from the bottom, the viewport from the top: with H = 720, y = 100 and h =
    // 200 the lower edge is at 420.
    glViewport(static_cast<GLint>(x), static_cast<GLint>(static_cast<float>(H) - y - static_cast<float>(h)), w, h);
    viewportX = x, viewportY = y, viewportWidth = w, viewportHeight = h;
    BuildFrame(data, k, sim, h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f, dt, extra);

    // The meshes must hold this frame's vertices before the shadow pass, which draws from them.
    dynamicMesh.Upload(dynamicVerts);
    overlayMesh.Upload(overlayVerts);
    const bool shadows = kitActive && RenderShadowMaps(viewProj, frameLight.sunDir, {&staticMesh, &dynamicMesh});
    // Bound after the shadow pass, so the uniforms below reach this program whichever one that
    // pass left active.
    program->Use();
    const glm::mat4 model(1);
    program->SetMat4("view", glm::value_ptr(viewMatrix));
    program->SetMat4("projection", glm::value_ptr(projMatrix));
    program->SetMat4("model", glm::value_ptr(model));
    program->SetFloat("pulse", 0.5f + 0.5f * std::sin(5 * time));
    SetFrameUniforms(shadows, frameLight, eyePoint - targetPoint);
    glEnable(GL_DEPTH_TEST);
    // glClear leaves depth untouched while depth writes are off, so the mask has to be set first.
    // Colour is not cleared, which keeps what is already in the target.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    staticMesh.Draw();
    dynamicMesh.Draw();
    if (overlayMesh.count > 0) {
        program->SetInt("overlay", 1);
        overlayMesh.Draw();
        // Reset so that the next user of the program does not draw in overlay mode.
        program->SetInt("overlay", 0);
    }
    glViewport(0, 0, W, H);
}

// Turns events into short effects at the point packed in the payload; BuildFrame ages and removes
// them. A boxing event also records the toggle that DishMesh animates.
void Renderer::CollectEvents(const SimEvent& event) {
    const Point p = UnpackPoint(event.payload);
    if (event.kind == EvServed) {
        effects.push_back({p.x, p.y, 0, event.a, false});
    } else if (event.kind == EvBoxed) {
        CollectBoxToggle(event.a, event.b != 0);
        effects.push_back({p.x, p.y, 0, 0, true});
    }
}

// Builds a row of chefs on round stands, starting at chefs[first], with its own camera and light.
// The caller must ensure that first + count stays within the array.
void Renderer::BuildChefLineup(const Chef* chefs, int count, float aspect, float turn, int first) {
    kitActive = softLighting && kit && kit->ready;
    const glm::vec3 eye(0, -8, 4), target(0, 0, 0.8f);
    const float o = count == 1 ? 1.2f : 1.75f;
    viewMatrix = glm::lookAtRH(eye, target, glm::vec3(0, 0, 1));
    projMatrix = glm::orthoRH_NO(-o * aspect, o * aspect, -o, o, -30.0f, 60.0f);
    viewProj = projMatrix * viewMatrix;
    eyePoint = eye;
    targetPoint = target;
    dynamicVerts.clear();
    overlayVerts.clear();
    Builder b{&dynamicVerts};
    for (int i = 0; i < count; ++i) {
        // A single chef stands in the middle. Otherwise the layout is 1470 units wide with 384
        // between chefs and is centred for four: i = 0 falls at -560 and i = 3 at 592. The factor
        // in front turns these units into world size for the current aspect.
        const float x = count == 1 ? 0.0f : (2 * o * aspect) / 1470 * ((i - 1.5f) * 384 + 16);
        CylinderAt(b, {x, 0, -0.1f}, {1.55f, 1.55f, 0.22f}, {0.78f, 0.73f, 0.59f}, 32);
        const Chef& c = chefs[first + i];
        // Comes after the stand, so an inactive seat still shows an empty one.
        if (!c.active) continue;
        chefStyle = c.build;
        chefStyleSet = true;
        BuildFigure(b, {x, 0}, turn - 1.5707964f, ChefColorOf(c.look[1], first + i), time, false, true, false, 0, false, false,
                    first + i, c.look[0], c.look[2], c.look[3], {0.33f, 0.23f, 0.16f}, false);
        chefStyleSet = false;
    }
    FrameLight l;
    l.sunDir = {0.45f, -0.35f, 0.85f};
    l.night = 0.1f;
    frameLight = l;
}

// Counterpart of Render for the line-up. It advances time itself because BuildFrame does not run
// here.
void Renderer::RenderChefLineup(const Chef* chefs, int count, int W, int H, Rect vp, float dt, float turn, int first) {
    const int w = vp.width > 0 ? vp.width : W, h = vp.width > 0 ? vp.height : H;
    const float x = vp.width > 0 ? vp.x : 0, y = vp.width > 0 ? vp.y : 0;
    glViewport(static_cast<GLint>(x), static_cast<GLint>(static_cast<float>(H) - (y + static_cast<float>(h))), w, h);
    viewportX = x, viewportY = y, viewportWidth = w, viewportHeight = h;
    time += dt;
    BuildChefLineup(chefs, std::max(count, 0), h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f, turn, first);
    dynamicMesh.Upload(dynamicVerts);
    overlayMesh.Upload(overlayVerts);
    // Leaves out staticMesh, so the kitchen casts no shadows on the line-up.
    const bool shadows = kitActive && RenderShadowMaps(viewProj, frameLight.sunDir, {&dynamicMesh});
    program->Use();
    const glm::mat4 model(1);
    program->SetMat4("view", glm::value_ptr(viewMatrix));
    program->SetMat4("projection", glm::value_ptr(projMatrix));
    program->SetMat4("model", glm::value_ptr(model));
    program->SetFloat("pulse", 0);
    // Equals eye minus target from BuildChefLineup, (0, -8, 4) less (0, 0, 0.8), and must change
    // along with them.
    SetFrameUniforms(shadows, frameLight, {0, -8, 3.2f});
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    dynamicMesh.Draw();
    glViewport(0, 0, W, H);
}

}  // namespace Tamsek
