#pragma once
// The trailer capture: eleven short clips, each a real shift staged with placed chefs, given
// orders and beat lists, rehearsed in the simulation, checked, then rendered at 1920x1080 and
// 30 frames a second into Debian's ffmpeg through a pipe (no shell). TAMSEK_TRAILER_DIR names the
// output folder; TAMSEK_TRAILER_REHEARSE=1 stops after the rehearsals. Main thread only.
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/Platform/RenderTarget.h"
#include "Games/Tamsek/Capture/TrailerDirector.h"

struct GLFWwindow;

namespace Vorn::Post {
class PostProcess;
class CrtOverlay;
}  // namespace Vorn::Post

namespace Tamsek {

class Session;

// Refuses the characters that a command line could take for its own ("Unsafe trailer output path").
void CheckTrailerFolder(const std::string& folder);

// The encoder's argument vector for one clip; the .mp4 path is made absolute.
std::vector<std::string> EncoderArguments(const std::string& mp4Path, int width, int height);

struct TrailerCrop {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels of the frame, top-left origin; none unless x0 < x1
};

class TrailerCapture {
public:
    TrailerCapture(Session& session, GLFWwindow* window, const std::string& folder);
    ~TrailerCapture();

    void StartClipShift(const std::string& shift, int32_t chefs, bool fill);
    float PlaceChef(int32_t chef, const std::string& station);
    void AddOrder(const std::string& recipe, int32_t guestType, bool seated);
    void GiveItem(int32_t chef, const std::string& container, const std::string& extra = {}, int32_t extraCount = 0);
    void SetUpTeaScene();
    void SetUpCookingTake();
    void RecordClip(const std::string& clip, float seconds, float zoom, int32_t dishes, bool logGuests, int mode,
                    TrailerCrop crop = {});
    void StepCookingTake();
    void ReleaseTarget();
    // Records every clip of the list, in order.
    void RecordAll();

    Session& session;
    TrailerDirector director;
    std::string folder;
    int32_t cookingStation = -1;
    GLFWwindow* window = nullptr;
    std::ofstream events;
    std::unique_ptr<Vorn::Post::PostProcess> post;
    Vorn::Gl::RenderTarget target;  // the cropped close-up, scaled back up to the frame
    bool crt = false;
    std::unique_ptr<Vorn::Post::CrtOverlay> overlay;
    std::ofstream checks;
    // Frame size; the real run uses 1920x1080.
    int width = 1920, height = 1080;
    // Only these clips are recorded when not empty (tests cut the list down).
    std::vector<std::string> onlyClips;

private:
    void DirectorStep();
    void WriteTrace(std::ofstream& trace, int step);
};

bool RunTrailerCapture(const Vorn::Games::GameSpec& spec);

}  // namespace Tamsek
