#pragma once
// Mesa compiles a program's variant for each state it is first drawn with, on the thread that
// draws, and keeps what it compiled in its disk cache. The warmer takes down, at each draw of a
// frame the session draws without drawing anything, what such a variant is made for (program,
// target formats, vertex layout, bound textures, blend, depth and the like), and draws the same
// on a thread of its own in a hidden context that shares the session's objects: into small
// targets of the same formats, from zeroed vertices of the same layout, with copies of the
// programs. The session's own draws then find the variants in the cache. Nothing it draws with
// is written by it: its targets, vertices and programs are its own.
#include <epoxy/gl.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Engine/Graphics/GlEntryHook.h"

struct GLFWwindow;

namespace Veyl {

class VariantWarmer {
public:
    VariantWarmer() = default;
    ~VariantWarmer();
    VariantWarmer(const VariantWarmer&) = delete;
    VariantWarmer& operator=(const VariantWarmer&) = delete;

    // On the thread whose context is current: a hidden window sharing its objects. False (and
    // nothing made) where the driver keeps no program binaries (no cache to fill) or the window
    // cannot be made.
    bool Open();
    bool IsOpen() const { return window_ != nullptr; }
    // While one stands (between Begin and End on the drawing thread), each draw call is taken
    // down and not issued.
    void Begin();
    void End();
    // Replays what was taken down on the warmer's thread.
    void Run();
    bool Finished() const { return finished_.load(); }
    // The replay stops at its next draw.
    void Stop();
    // Stops the replay and waits for it; closes the window.
    void Close();

    struct Attrib {
        int index = 0, size = 4, type = 0, stride = 0, divisor = 0, group = 0;
        bool normalized = false, integer = false;
        long offset = 0;  // from the lowest attribute of its buffer
    };
    struct Layout {
        std::vector<Attrib> attribs;
        int groups = 0;
        bool elements = false;
    };
    struct Attachment {
        int point = 0;          // GL_COLOR_ATTACHMENTi, GL_DEPTH_ATTACHMENT, ...
        bool texture = false;   // else a renderbuffer
        unsigned name = 0;
        int format = 0, width = 0, height = 0, samples = 0;  // samples -1: a plain 2D texture
        std::vector<int> params;                              // a texture's sampling, to copy
    };
    struct Target {
        std::vector<Attachment> attachments;
        std::vector<int> drawBuffers;
    };
    struct Bound {
        int unit = 0, target = 0;
        unsigned name = 0;
    };
    struct Draw {
        unsigned program = 0, vao = 0, fbo = 0;
        std::vector<std::pair<int, int>> samplerUnits;  // location, unit
        std::vector<Bound> textures;
        std::vector<int> state;  // the fixed-function state, as Capture lists it
        bool elements = false;
        int mode = 0, type = 0;
    };

private:
    struct Made;
    void Take(bool elements, int mode, int type);
    void TakeProgram(unsigned program);
    void TakeLayout(unsigned vao);
    void TakeTarget(unsigned fbo);
    void Replay();
    // What decides a draw's variants, as one list.
    std::vector<long> Key(const Draw& d) const;
    void MakeLayouts(std::map<unsigned, GLuint>& arrays, Made& made) const;
    void MakeTargets(std::map<unsigned, GLuint>& framebuffers, std::map<unsigned, GLuint>& textures, Made& made) const;
    static void GLAPIENTRY Elements(GLenum mode, GLsizei count, GLenum type, const void* indices);
    static void GLAPIENTRY Arrays(GLenum mode, GLint first, GLsizei count);

    GLFWwindow* window_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false}, finished_{false};
    std::vector<Draw> draws_;
    std::map<unsigned, Layout> layouts_;
    std::map<unsigned, Target> targets_;
    struct Binary {
        unsigned format = 0;
        std::vector<char> bytes;
    };
    std::map<unsigned, Binary> programs_;
    std::map<unsigned, std::vector<std::pair<int, int>>> samplers_;  // program: location, sampler type
    std::optional<Vorn::Gl::DrawDetour> detour_;  // between Begin and End
    static inline VariantWarmer* taking_ = nullptr;
};

}  // namespace Veyl
