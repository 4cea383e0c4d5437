/*
 * Builds linked shader programs from file pairs and works out the pixel sizes of the scene target.
 * The two halves share no state: the builder needs a current GL context, while the size rule is
 * plain arithmetic on its input. That rule fixes the low-resolution size first, then crops to 4:3
 * unless wide, and last applies the mode's cap or doubling.
 */
#include "Games/Veyl/Render/Targets.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "Engine/Graphics/ShaderProgram.h"

namespace Veyl {

void BuildShaderProgram(std::unique_ptr<ShaderProgram>& slot, const std::string& vertexPath,
                        const std::string& fragmentPath) {
    // The slot changes before anything is loaded, so after a throw it holds the new, unlinked
    // program and the previous one is gone.
    slot = std::make_unique<ShaderProgram>();
    unsigned vertex = glCreateShader(GL_VERTEX_SHADER);
    unsigned fragment = glCreateShader(GL_FRAGMENT_SHADER);
    try {
        Vorn::Gl::LoadShaderSource(&vertex, vertexPath);
        Vorn::Gl::LoadShaderSource(&fragment, fragmentPath);
        Vorn::Gl::CompileShader(&vertex);
        Vorn::Gl::CompileShader(&fragment);
        glAttachShader(slot->program, vertex);
        glAttachShader(slot->program, fragment);
        slot->Link();
    } catch (...) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        throw;
    }
    // GL only marks an attached shader for deletion, so the linked program keeps working.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }  // half away from zero

}  // namespace

TargetSize ComputeTargetSize(const TargetSizeInput& in) {
    TargetSize out;
    const bool wide = in.widescreen || in.editorOpen;
    const double aspect = in.height != 0 ? static_cast<double>(in.width) / in.height : 1.0;
    if (wide) {
        const double s = std::clamp(aspect, 0.25, 8.0);
        // Doubling after rounding keeps both sides even: 1920x1080 gives 240 * 1.778 = 427, so
        // 854, while the height stays at its floor of 480.
        out.lowResWidth = 2 * std::max(320, Round(240 * s));
        out.lowResHeight = 2 * std::max(240, Round(320 / s));
    }
    const int mode = in.editorOpen ? 2 : in.resolutionMode;
    if (mode == 0) {
        out.width = out.lowResWidth;
        out.height = out.lowResHeight;
        return out;
    }
    int w = in.width, h = in.height;
    if (!wide && w > 0 && h > 0) {
        // The band around 4:3 leaves near matches such as 1024x768 uncropped, so rounding cannot
        // shave off a pixel.
        if (aspect > 1.3353333)
            w = std::max(1, Round(h * 1.3333334));
        else if (aspect < 1.3313334)
            h = std::max(1, Round(w / 1.3333334));
    }
    if (mode == 1 && h > 720) {
        // The width must be scaled before h is overwritten: 1440x1080 becomes 960x720.
        w = std::max(320, Round(720.0 / h * w));
        h = 720;
    } else if (mode == 3) {
        // The product is taken in double, so large areas cannot overflow an int.
        const double pixels = 4.0 * w * h;
        if (in.maxTextureSize >= 2 * std::max(w, h) && in.supersamplePixels >= pixels) {
            w *= 2;
            h *= 2;
        }
    }
    out.width = w;
    out.height = h;
    return out;
}

}  // namespace Veyl
