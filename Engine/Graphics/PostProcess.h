#pragma once
// The full-screen passes every frame goes through.
//
//   PostProcess   Begin binds the scene target (or the window, when no effect applies) and
//                 clears it; End resolves multisampling and draws the scene into the window
//                 through Shaders/postprocess.frag at the window's size.
//   CrtOverlay    re-draws the finished window image through Shaders/crt.frag.
//
// Both build their programs from the asset root's Shaders folder and throw the shader errors.
#include <memory>

#include "Engine/Graphics/PostEffects.h"
#include "Engine/Platform/RenderTarget.h"

struct ShaderProgram;

namespace Vorn::Post {

// The samples a hidden run (a test, a capture) draws with: none, since a software renderer pays
// for every one, unless VORN_HIDDEN_MSAA=1 keeps the wanted count.
int HiddenRunSamples(int wanted);

class PostProcess {
public:
    PostProcess();
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    void Begin(int width, int height);
    // Throws "Scene framebuffer is incomplete" or "Anti-aliasing framebuffer is incomplete".
    void EnsureTargets(int width, int height);
    void End(int width, int height);

    Gl::RenderTarget scene;      // RGB8 colour and depth-stencil textures, sampled by the pass
    Gl::RenderTarget msaaScene;  // multisampled renderbuffers, used with 2 or more samples

    // Inputs, set by the shell and the frame loop.
    int msaa = 0;
    float brightness = 1.0f;
    bool retro = true;
    int renderHeight = 0;  // largest internal height while retro is on; 0 = no cap
    int colorLevels = 24;  // levels per channel while retro is on
    const PostEffects* effects = nullptr;

    // This frame's choice.
    int samples = -1;
    int internalWidth = 0;
    int internalHeight = 0;
    bool direct = false;

    std::shared_ptr<ShaderProgram> program;
    unsigned vertexArray = 0;

private:
    // What the targets were last made with; direct frames do not touch these.
    int madeWidth_ = 0;
    int madeHeight_ = 0;
    int madeSamples_ = -1;
};

class CrtOverlay {
public:
    CrtOverlay();
    ~CrtOverlay();
    CrtOverlay(const CrtOverlay&) = delete;
    CrtOverlay& operator=(const CrtOverlay&) = delete;

    // strength 0..1 (clamped); nothing for a size below 1.
    void Draw(int width, int height, float strength);

    std::shared_ptr<ShaderProgram> program;
    unsigned vertexArray = 0;
    Gl::RenderTarget copy;  // the window's picture, sampled by the pass
};

}  // namespace Vorn::Post
