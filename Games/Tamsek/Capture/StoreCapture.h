#pragma once
// The store capture: the kitchen game's store screenshots as binary PPM files with a
// provenance.tsv row each, staged by real shifts that the tour drivers play for a fixed number of
// steps. PIM_STORE_CAPTURE names the folder, PIM_STORE_CAPTURE_FILTER keeps only the shots whose
// names hold it (every shot is still staged). Main thread only.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"

struct GLFWwindow;
struct ImGuiIO;

namespace Vorn::Post {
class PostProcess;
class CrtOverlay;
}  // namespace Vorn::Post

namespace Tamsek {

class Session;

// Resizes the window and waits (briefly) until its framebuffer has that size.
void FitWindow(GLFWwindow* window, int width, int height);

// "P6\n<w> <h>\n255\n" and the rows top first from a bottom-up read-back; false when the file
// could not be written whole.
bool WritePpm(const std::string& path, int width, int height, const std::vector<uint8_t>& bottomUpRgb);

class StoreCapture {
public:
    StoreCapture(Session& session, GLFWwindow* window, const std::string& folder, const std::string& filter);
    ~StoreCapture();

    void WriteShot(const std::string& name, bool hud, int width, int height);
    // The numbered store shots, in order.
    void StoreShots();
    // The hands-on review shots, or the cooking-motion frames when `motion` is "salad" or "1".
    void HandsOnShots(const std::string& motion);
    // Every shot's size is multiplied by this (tests take small shots).
    float sizeScale = 1.0f;

    ImGuiIO* io = nullptr;
    GLFWwindow* window = nullptr;
    Session& session;
    std::unique_ptr<Vorn::Post::PostProcess> post;
    bool crt = false;
    std::unique_ptr<Vorn::Post::CrtOverlay> overlay;
    std::string filter;
    std::string folder;
    std::ofstream provenance;
};

namespace HandsOnCapture {
// Starts the shift with the crew, planned tours and named chefs; b02 and b03 take fixed routes.
void StartTourShift(Session& session, const std::string& shift, int32_t chefs);
// n tour steps of 1/60 s: drivers, two ticks, toasts and the animation clock.
void AdvanceTour(Session& session, int32_t steps);
// The last station of that definition, loaded with one unit of its ingredient by the chef.
int32_t LoadStation(Session& session, const std::string& def, int32_t chef);
// Chef 0 in front of the station, interacting once.
void MoveChefTo(Session& session, int32_t station);
// The session reads the simulated devices, and the kitchen ticks once with what they gave.
void InputStep(Session& session);
// Shows the screen as if it had been up for a while (no fade from the one before).
void ShowScreen(Session& session, int screen);
}  // namespace HandsOnCapture

bool RunStoreCapture(const Vorn::Games::GameSpec& spec);

}  // namespace Tamsek
