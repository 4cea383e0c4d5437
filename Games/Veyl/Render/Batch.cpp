// The batches' programs and the line batch.
#include "Games/Veyl/Render/Batch.h"

#include <epoxy/gl.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/ShaderProgram.h"

namespace Veyl {

namespace {

// Shared by the overlay and the line batch: a vertex stage passed to BuildBatchProgram must write
// a vec4 named vCol.
const char* kFlatFrag = R"(#version 330 core
in vec4 vCol;
out vec4 fragColor;
void main() { fragColor = vCol; }
)";

const char* kLineVert = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aCol;
uniform mat4 uViewProj;
out vec4 vCol;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vCol = aCol;
}
)";

}  // namespace

// Once compiled, the stage objects are deleted by hand on each way out, while the program belongs
// to the unique_ptr and goes with it when something throws.
std::unique_ptr<ShaderProgram> BuildBatchProgram(const char* vertexSource) {
    auto program = std::make_unique<ShaderProgram>();
    std::string log;
    unsigned vs = Vorn::Gl::CompileSource(GL_VERTEX_SHADER, vertexSource, &log, 511);
    if (!vs) throw std::runtime_error("Shader compilation failed: " + log);
    unsigned fs = Vorn::Gl::CompileSource(GL_FRAGMENT_SHADER, kFlatFrag, &log, 511);
    if (!fs) {
        Vorn::Gl::DeleteShaderId(&vs);
        throw std::runtime_error("Shader compilation failed: " + log);
    }
    glAttachShader(program->program, vs);
    glAttachShader(program->program, fs);
    try {
        program->Link();
    } catch (...) {
        Vorn::Gl::DeleteShaderId(&vs);
        Vorn::Gl::DeleteShaderId(&fs);
        throw;
    }
    Vorn::Gl::DeleteShaderId(&vs);
    Vorn::Gl::DeleteShaderId(&fs);
    return program;
}

LineBatch::LineBatch() = default;

LineBatch::~LineBatch() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// May be called again: the program is rebuilt while the vertex array and buffer are kept. If the
// build throws, program_ is already empty and Draw does nothing.
void LineBatch::Init() {
    program_.reset();
    program_ = BuildBatchProgram(kLineVert);
    if (!vao_) glGenVertexArrays(1, &vao_);
    if (!vbo_) glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // The colour starts after the three floats of pos, at byte 12 of 28.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LineBatch::AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& colour) {
    lines.push_back({a, colour});
    lines.push_back({b, colour});
}

// h holds half sizes and the turn is about y: at 90 degrees cs is 0 and sn 1, so the local +x
// side, with h.x = 2 say, ends up at z -2 from the centre.
void LineBatch::AddBox(const glm::vec3& c, const glm::vec3& h, float yawDegrees, const glm::vec4& colour) {
    const float yaw = yawDegrees * 0.017453292f, cs = std::cos(yaw), sn = std::sin(yaw);
    auto corner = [&](float sx, float sy, float sz) {
        const float x = sx * h.x, z = sz * h.z;
        return c + glm::vec3(x * cs + z * sn, sy * h.y, -x * sn + z * cs);
    };
    // Points 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so the edge
    // table reads as bottom, top, uprights.
    const glm::vec3 p[8] = {corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1),
                            corner(-1, 1, -1),  corner(1, 1, -1),  corner(1, 1, 1),  corner(-1, 1, 1)};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) AddLine(p[e[0]], p[e[1]], colour);
}

void LineBatch::AddAxes(const glm::vec3& o, float length) {
    AddLine(o, o + glm::vec3(length, 0, 0), {1.0f, 0.25f, 0.22f, 1.0f});
    AddLine(o, o + glm::vec3(0, length, 0), {0.25f, 1.0f, 0.3f, 1.0f});
    AddLine(o, o + glm::vec3(0, 0, length), {0.25f, 0.55f, 1.0f, 1.0f});
}

// Apart from the early return, the call ends with depth testing on and blending off, whatever they
// were before, and with the lines kept until Clear.
void LineBatch::Draw(const glm::mat4& viewProj) {
    if (lines.empty() || !program_) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without the depth test the guides show through the scene's surfaces.
    glDisable(GL_DEPTH_TEST);
    program_->Use();
    program_->SetMat4("uViewProj", &viewProj[0][0]);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_DYNAMIC_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

}  // namespace Veyl
