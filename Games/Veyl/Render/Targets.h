#pragma once
// Shader programs and the size rule of the scene render target.
#include <memory>
#include <string>

struct ShaderProgram;

namespace Veyl {

// Builds one program from a vertex and a fragment file into the slot (an old program is
// deleted first). Throws the engine's "Cannot open shader: ", "Shader compilation failed: " and
// "Shader link failed: " messages.
void BuildShaderProgram(std::unique_ptr<ShaderProgram>& slot, const std::string& vertexPath,
                        const std::string& fragmentPath);

struct TargetSizeInput {
    int width = 0, height = 0;      // the area the pass draws into
    int resolutionMode = 2;         // 0 low, 1 720p cap, 2 native, 3 supersampled
    bool widescreen = false;
    bool editorOpen = false;
    int maxTextureSize = 0;
    float supersamplePixels = 0;
};

struct TargetSize {
    int width = 0, height = 0;        // the scene target
    int lowResWidth = 640, lowResHeight = 480;
};

TargetSize ComputeTargetSize(const TargetSizeInput& in);

}  // namespace Veyl
