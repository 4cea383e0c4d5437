#pragma once
// Records the session keeps for its play screens, which fill and read them: the pointer walk,
// its highlight and hold, the touch controls (Games/Tamsek/Menus/Pointer.h), the hands-on art and
// each seat's panel motion (Games/Tamsek/Menus/HandsOn.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Graphics/RenderTarget.h"
#include "Games/Tamsek/Data/KitchenGeometry.h"

struct Texture2D;

namespace Tamsek {

// Aim ids beside station indices.
enum PointerAim : int32_t {
    AimFloorSpot = 1000, AimBreaker = 2000, AimExtinguisher = 2001, AimKid = 2002, AimMachine = 2003, AimSpill = 2004,
    AimTable = 2100,
};

// What lies under the pointer: an aim id (-1 bare floor), the floor points from which it can be
// used, where it is, and the pointer's own point on the floor.
struct PointerPick {
    int32_t target = -1;
    std::vector<Point> goals;
    Point anchor;
    Point floor;
};
using PointerTarget = PointerPick;

struct PointerWalk {
    bool active = false;
    bool leftHand = false;
    bool acted = false;
    bool allowed = false;
    bool sawBusy = false;
    int32_t target = -1;
    Point goal, anchor;
    std::vector<Point> route;
    size_t next = 0;
    float elapsed = 0, stuck = 0, holdTime = 0;
    Point lastPos;
    int64_t actTick = 0;
    int64_t statusExpiry = 0;
};

struct PointerHighlight {
    int32_t target = -1;
    Point anchor;
};

struct PointerHold {
    bool pressing = false, fired = false;
    float held = 0;
    Point press;  // window pixels
    PointerPick pick;
};

struct TouchControls {
    uint64_t stickFinger = 0, rightFinger = 0, leftFinger = 0;
    bool rightPressed = false, leftPressed = false;
    float stick[2] = {0, 0};
    bool shown = false;
};

namespace HandsOn {

struct Art {
    std::array<std::shared_ptr<Texture2D>, 3> scenes;
    std::shared_ptr<Texture2D> sheet;  // loaded once this is set
    // One close-up picture a seat, made on first use.
    std::array<Vorn::Gl::RenderTarget, 8> targets;
    std::array<std::array<int32_t, 4>, 6> sprites{};  // x, y, width, height; y from the image's top
};

struct Motion {
    int32_t station = 0;
    uint32_t batch = 0;
    uint8_t seen = 0;
    int64_t lastTick = 0;
    float time = 0;
    float strokeStart = 0;
    float angle = 0;
    float speed = 0;
    float strokeSign = 1;
    int32_t strokeCue = 0;
    bool strokePerfect = false;
};

}  // namespace HandsOn

}  // namespace Tamsek
