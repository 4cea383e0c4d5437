#pragma once
// The two flat-colour batches: the overlay's program and the editor's 3D line batch.
#include <glm/glm.hpp>

#include <memory>
#include <vector>

struct ShaderProgram;

namespace Veyl {

// Links a program of the given vertex stage and the batches' shared fragment stage (fragColor =
// vCol); throws the engine's compile and link messages.
std::unique_ptr<ShaderProgram> BuildBatchProgram(const char* vertexSource);

struct LineVertex {
    glm::vec3 pos;
    glm::vec4 col;
};
static_assert(sizeof(LineVertex) == 28, "LineVertex is 28 bytes");

// One frame's 3D lines (boxes, circles, axes) drawn over the scene without depth.
class LineBatch {
public:
    LineBatch();
    ~LineBatch();
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;

    void Init();
    void Clear() { lines.clear(); }
    void AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& colour);
    void AddBox(const glm::vec3& centre, const glm::vec3& half, float yawDegrees, const glm::vec4& colour);
    void AddAxes(const glm::vec3& origin, float length);
    // Nothing (no GL state touched) when the list is empty.
    void Draw(const glm::mat4& viewProj);

    std::vector<LineVertex> lines;

private:
    std::unique_ptr<ShaderProgram> program_;
    unsigned vao_ = 0, vbo_ = 0;
};

}  // namespace Veyl
