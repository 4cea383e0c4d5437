#pragma once
// The kitchen renderer: the lit program with its optional lighting kit (sun shadow map and
// top-down height map), the static kitchen mesh and the builders that fill it.
//
//   Renderer r;  r.Init(spec);          throws when the lit program cannot be made
//   r.palette = KitchenPalette::From(Palettes::All()[i]);
//   r.BuildKitchen(data, kitchen);      replaces staticMesh
//
// Builders append to a Builder; none leaves a changed material behind.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/App/GameSpec.h"
#include "Engine/Platform/RenderTarget.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Rendering/Mesh.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct Palette;

// The scene colours the builders read, named by use.
struct KitchenPalette {
    glm::vec3 tileA{0.84f, 0.82f, 0.70f}, tileB{0.77f, 0.79f, 0.68f};
    glm::vec3 brick{0.65f, 0.35f, 0.25f}, trim{0.95f, 0.85f, 0.66f};
    glm::vec3 counterBody{0.32f, 0.42f, 0.34f}, steel{0.72f, 0.75f, 0.80f};
    glm::vec3 grout{0.7392f, 0.7216f, 0.616f};
    glm::vec3 stationBody{0.32f, 0.42f, 0.34f}, stationTop{0.95f, 0.94f, 0.90f};
    glm::vec3 patioFloor{0.72f, 0.68f, 0.56f}, patioPath{0.874f, 0.782f, 0.6072f};
    bool cabinetDetail = false;
    float groutWidth = 0.018f;
    glm::vec3 road{0.31f, 0.34f, 0.32f}, pavement{0.72f, 0.7f, 0.6f}, kerb{0.83f, 0.79f, 0.65f}, ground{0.68f, 0.66f, 0.56f};
    glm::vec3 potInside{0.13f, 0.17f, 0.16f};

    static KitchenPalette Classic();
    static KitchenPalette Warm();
    // The active art palette's scene values.
    static KitchenPalette From(const Palette& palette);
};

struct LightingKit {
    std::shared_ptr<ShaderProgram> depthProgram;
    Vorn::Gl::RenderTarget shadowMap, heightMap;  // depth of the sun's view and of the view from above
    bool ready = false;
    glm::mat4 shadowVP{1}, heightVP{1};
    glm::vec3 heightRange{0};
    float shadowExtent = 1;

    explicit LightingKit(const Vorn::Games::GameSpec& spec);  // throws on a shader failure
    ~LightingKit();
    LightingKit(const LightingKit&) = delete;
    LightingKit& operator=(const LightingKit&) = delete;

    void RenderDepthPass(const std::vector<const Mesh*>& meshes, unsigned fbo, int size, const glm::mat4& lightVP);
};

struct FrameLight {
    glm::vec3 sunDir{0.45f, 0.35f, 0.85f};
    glm::vec3 sunTint{0.67f, 0.64f, 0.54f};
    glm::vec3 ambient{0.43f, 0.46f, 0.43f};
    float night = 0;
    std::array<glm::vec4, 6> lightPos{};
    std::array<glm::vec4, 6> lightColor{};
    int32_t lightCount = 0;
};

// The lit sun-space fit of one frame, exposed for checking.
struct ShadowFit {
    bool ok = false;
    glm::vec3 up{0, 0, 1};
    float half = 0, extent = 0;
    glm::mat4 shadowVP{1}, heightVP{1};
};

// Half width of the shadow square for two sun-space spans (0.6 of margin, steps of 0.5), and the
// filter step of a shadow map of a given extent.
float ShadowHalfWidth(float spanX, float spanY);
float ShadowTexel(float extent);

// What every street drawer reads of one frame: the lamps' glow, the football window and the day.
struct StreetState {
    float glow = 0;          // smoothstep of (night - 0.16) / 0.24
    bool waveFlags = false;  // a football window is open
    bool matchDay = false;   // the day has world events or is the goal lesson
    float windowSeconds = 0; // seconds since the window opened, 0 outside it
    int32_t goals = 0;
};

// A figure that is not a Sim customer (street people, story actors).
struct GuestPose {
    glm::vec2 position{0, 0};
    float facing = 0;
    bool walking = false;
    bool seated = false;
    bool cheering = false;
};

// Skin rows of every figure; an index outside 0..5 reads the nearest row.
glm::vec3 SkinTone(int32_t index);
// The eight crew colours; a colour byte with bit 7 set takes the seat's entry.
extern const std::array<glm::vec3, 8> ChefColors;
glm::vec3 ChefColorOf(uint8_t colourByte, int32_t seat);
// The street's figure hash (lane, slot).
uint32_t StreetHash(int32_t lane, int64_t slot);

struct Renderer {
    std::shared_ptr<ShaderProgram> program = std::make_shared<ShaderProgram>();
    std::shared_ptr<LightingKit> kit;
    bool softLighting = true;
    bool kitActive = false;
    Mesh staticMesh, dynamicMesh, overlayMesh;
    VertexList dynamicVerts, overlayVerts;
    Builder* overlayBuilder = nullptr;
    float evening = -1;
    glm::vec3 cameraRight{1, 0, 0}, cameraUp{0, 0, 1};
    float time = 0;
    float tickFraction = 0;
    float zoom = 1.12f, eyeHeight = 1.0f;
    bool narrowView = false;
    glm::vec2 pan{0, 0};
    int32_t markedStation = -1;
    bool markerAlt = false;
    bool fixedCamera = false;
    glm::vec3 fixedTarget{0, 0, 0};
    float fixedSize = 5.0f, fixedEvening = 0.1f;
    glm::mat4 viewProj{1};
    int32_t viewportWidth = 1280, viewportHeight = 720;
    glm::vec3 sunTintScale{1, 1, 1}, ambientScale{1, 1, 1};
    bool toon = false;
    float viewportX = 0, viewportY = 0;
    const DataSet* data = nullptr;
    uint8_t chefStyle = 0;
    bool chefStyleSet = false;
    std::array<const Dish*, 2> handItems{nullptr, nullptr};

    // Scene colours of the active palette, read at build time.
    KitchenPalette palette;
    struct BoxToggle {
        float time = 0;
        bool boxed = true;
    };
    std::map<int32_t, BoxToggle> boxToggles;  // by dish id
    int32_t depthPasses = 0;                  // depth passes drawn so far
    VertexList staticScratch;                 // source of staticMesh, kept for its capacity

    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Init(const Vorn::Games::GameSpec& spec);

    // Lighting
    FrameLight FrameLighting(const SkyKey& daylight, float eveningAmount) const;
    bool RenderShadowMaps(const glm::mat4& viewProjection, const glm::vec3& sunDirection, const std::vector<const Mesh*>& meshes);
    static ShadowFit FitShadow(const glm::mat4& viewProjection, const glm::vec3& sunDirection);
    void SetFrameUniforms(bool lighting, const FrameLight& light, const glm::vec3& viewDir);
    glm::vec2 WorldToScreen(const glm::vec3& p) const;
    glm::vec2 ScreenToGround(const glm::vec2& screen, float height) const;

    // The static kitchen
    void BuildKitchen(const DataSet& dataSet, const Kitchen& kitchen);
    VertexList BuildKitchenVertices(const DataSet& dataSet, const Kitchen& kitchen);
    void BuildKitchenInto(VertexList& out, const DataSet& dataSet, const Kitchen& kitchen);
    void BuildStation(Builder& b, const DataSet& dataSet, const StationPlacement& placement);
    void BuildBackdrop(Builder& b, const Kitchen& kitchen);
    void BuildFacade(Builder& b, const glm::vec3& base, float angle, int index);
    void BuildStreet(Builder& b, const Kitchen& kitchen);
    static void BuildTree(Builder& b, const glm::vec2& position, float scale);
    void LowWall(Builder& b, const glm::vec2& a, const glm::vec2& c);

    // Food and dishes
    void FoodMesh(Builder& b, const DataSet& dataSet, int32_t component, const glm::vec3& base, float scale, float yaw);
    void DishMesh(Builder& b, const DataSet& dataSet, const Dish& dish, const glm::vec3& base, float yaw);
    void CollectBoxToggle(int32_t dishId, bool boxed) { boxToggles[dishId] = {time, boxed}; }
    // Keeps what the meshes animate from a Sim event (a dish's boxed flag toggling).
    void CollectEvents(const SimEvent& event);

    // ---- the frame pass ----
    struct Rect {
        float x = 0, y = 0;
        int32_t width = 0, height = 0;  // a width of 0 or less is the whole window
    };
    using ExtraGeometry = std::function<void(Builder&)>;
    struct Effect {
        float x = 0, y = 0, age = 0;
        int32_t value = 0;
        bool burst = false;  // a toggle burst; else a served sparkle
    };
    std::vector<Effect> effects;
    glm::mat4 viewMatrix{1}, projMatrix{1};
    glm::vec3 eyePoint{0}, targetPoint{0};
    FrameLight frameLight;  // the lighting of the last frame built

    // Draws one frame of the kitchen into the viewport (window pixels from the top left); the
    // GL viewport is the whole window again on return.
    void Render(const DataSet& dataSet, const Kitchen& kitchen, const Sim& sim, int windowWidth, int windowHeight,
                float frameSeconds, Rect viewport, const ExtraGeometry& extra = {});
    // The frame's geometry alone (no GL): clock, camera, night level, both vertex lists, the lights.
    void BuildFrame(const DataSet& dataSet, const Kitchen& kitchen, const Sim& sim, float aspect, float frameSeconds,
                    const ExtraGeometry& extra = {});
    void SetCamera(const Kitchen& kitchen, float aspect);
    void AddPointLights(FrameLight& light, const DataSet& dataSet, const Kitchen& kitchen, const Sim& sim, Builder* overlay);
    // Chefs on pedestals in a row (one larger figure for a count of 1), with fixed camera and light.
    void RenderChefLineup(const Chef* chefs, int count, int windowWidth, int windowHeight, Rect viewport,
                          float frameSeconds, float turn, int first);
    void BuildChefLineup(const Chef* chefs, int count, float aspect, float turn, int first);

    // ---- station machines and cooking ----
    void BuildStationMachine(Builder& b, const StationDef& def, const glm::vec2& point);
    glm::mat4 FallenMachineMatrix(const Sim& sim, size_t firstVertex) const;
    bool FallenMachineMatrix(glm::mat4& out, const Sim& sim, size_t firstVertex) const;
    void BuildCookingEffects(Builder& b, Builder* overlay, const DataSet& dataSet, const Station& station,
                             const StationDef& def, const glm::vec2& point);

    // ---- people ----
    void BuildFigure(Builder& b, const glm::vec2& position, float heading, const glm::vec3& bodyColour, float walkPhase,
                     bool walking, bool isChef, bool carrying, float reach, bool working, bool waving, int32_t seed,
                     int32_t hat, int32_t skinTone, int32_t outfitPattern, const glm::vec3& hairColour,
                     bool cheering) const;
    void DrawChef(Builder& b, const Chef& chef, const glm::vec3& bodyColour, float actionHold, bool toolInHand, bool atCue);
    void DrawGuest(Builder& b, const DataSet& dataSet, const Kitchen& kitchen, const Sim::WalkState& walker,
                   const CustomerDef& type, int64_t tick, bool goal, const GuestPose* pose);
    void BuildGuestPack(Builder& b, const glm::vec3& colour, bool deliveryBox, float bob) const;

    // ---- props and incidents ----
    void DrawTablesAndIncidents(Builder& b, const DataSet& dataSet, const Kitchen& kitchen, const Sim& sim);
    void DrawSpill(Builder& b, const Sim& sim);
    static void BuildExtinguisher(Builder& b, const glm::vec3& base, float angle);

    // ---- street life ----
    StreetState StreetStateOf(const DataSet& dataSet, const Sim& sim, float night) const;
    void DrawStreetLife(Builder& b, const DataSet& dataSet, const Kitchen& kitchen, const Sim& sim, float night);
    void DrawKitchenTv(Builder& b, const Station& station, const StreetState& street);
    void DrawMatchScreen(Builder& b, const glm::vec3& centre, const glm::vec3& right, const glm::vec3& up, float width,
                         float height, const StreetState& street, int seed);
    void DrawWalkers(Builder& b, const DataSet& dataSet, const Kitchen& kitchen, int lane, const glm::vec2& start,
                     const glm::vec2& direction, float length, float speed, float near, float far,
                     const StreetState& street);
    void DrawSidewalkScene(Builder& b, const DataSet& dataSet, const Kitchen& kitchen, const StreetState& street);
    void DrawCafe(Builder& b, const DataSet& dataSet, const Kitchen& kitchen, const glm::vec2& corner,
                  const StreetState& street);
    // True when a world point lies within the given share of the half-screen.
    bool OnScreen(const glm::vec3& p, float share) const;

    // Label order: true when guest a's head (1.83 m over its path point) is higher on screen.
    bool GuestLabelAbove(const Kitchen& kitchen, const Sim::WalkState& a, const Sim::WalkState& b) const;

    // Street traffic
    void TrafficLane(Builder& b, int32_t lane, const glm::vec2& start, const glm::vec2& direction, float length, float speed,
                     float from, float to, const StreetState& street);
    void WavingFlag(Builder& b, const glm::vec3& base, float height, float phase);
    // The four lanes around a street-corner kitchen; flags wave while a goal window is open.
    void DrawExterior(Builder& b, const Kitchen& kitchen, float eveningAmount, bool goalOpen);
    static StreetState StreetFor(float eveningAmount, bool goalOpen);
};

// One slot of a traffic lane, a pure function of the lane and the slot number.
struct TrafficSlot {
    uint32_t hash = 0;
    bool occupied = false;
    float startTime = 0;
    int model = 0;  // 0 three-wheeler, 1 taxi, 2 minibus, 3 scooter, 4 bicycle
};
uint32_t TrafficHash(int32_t lane, int64_t slot);
float TrafficFraction(uint32_t hash, int shift);
int TrafficModel(float r);
TrafficSlot TrafficSlotOf(int32_t lane, int64_t slot);

namespace Street {
void Wheel(Builder& b, const glm::mat4& m, const glm::vec3& position, float radius, float spin);
void Rider(Builder& b, const glm::mat4& m, const glm::vec3& shirt, const glm::vec3& skin, float seatHeight, float handX,
           const glm::vec3& hatColour, bool helmet);
void ThreeWheeler(Builder& b, const glm::mat4& m, const glm::vec3& bodyColour, float spin, float glow);
void Taxi(Builder& b, const glm::mat4& m, float spin, float glow, uint32_t variant);
void Minibus(Builder& b, const glm::mat4& m, float spin, float glow, uint32_t variant);
void Scooter(Builder& b, const glm::mat4& m, float spin, float glow, uint32_t variant);
void Bicycle(Builder& b, const glm::mat4& m, float spin);
}  // namespace Street

void LowWall(Builder& b, const KitchenPalette& palette, const glm::vec2& a, const glm::vec2& c);

}  // namespace Tamsek
