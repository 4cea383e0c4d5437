// The 3D camera (flat or perspective), quad meshes stored or streamed once, and the ink pass
// over the shared depth buffer.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Games/Ferrant/Render/Renderer.h"

namespace Ferrant {

namespace {

// The steady clock keeps a difference of two readings right even if the system time is changed
// between them; a single reading means nothing by itself.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Takes a colour packed as 0xRRGGBB: 0xFF8000 gives (1, 0.502, 0).
glm::vec3 ColourOf(double colour) {
    const auto rgb = static_cast<unsigned>(ClampToInt(colour, 0, 16777215, 0));
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
}

}  // namespace

// Builds the matrix by hand so that logical pixels, with y growing downwards, land in clip space.
// On a target 640 wide with pixelScale 2 and scale 1, W is 320, so x = 160 becomes 160 * 2 / 320 -
// 1 = 0, the middle. A larger scale shrinks W and H and so magnifies the picture. Without a target
// there is no size to work from and the old camera stays.
void Renderer::SetFlat(double scale) {
    if (!current) return;
    const double s = scale > 0 ? scale : 1.0;
    const float W = float(current->width / (pixelScale * s)), H = float(current->height / (pixelScale * s));
    viewProj = glm::mat4(0.0f);
    viewProj[0][0] = 2.0f / W;
    viewProj[1][1] = -2.0f / H;
    // The minus sign makes a larger z nearer: z = 100 gives depth -0.05, in front of z = 0.
    // Whatever lies outside -2000..2000 is clipped.
    viewProj[2][2] = -0.0005f;
    viewProj[3] = glm::vec4(-1.0f, 1.0f, -0.0f, 1.0f);
    eye = {0.0f, 0.0f, 1000000.0f};
    // The columns are right, up and towards the viewer, as SetCamera gets them from its inverse
    // view. Up is -y here because flat y runs down the screen.
    cameraAxes = glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    flat = true;
}

// The field of view is vertical and in degrees, the roll in radians. With flat, nearPlane and
// farPlane it also leaves behind what DrawInk later needs, so the ink fits the camera set last.
void Renderer::SetCamera(glm::vec3 from, glm::vec3 to, double fov, double nearGiven, double farGiven, double roll) {
    // The squared length is tested below by a negated comparison, so a NaN coordinate is refused
    // just as a zero length is.
    const glm::vec3 along = to - from;
    // An eye on its target has no direction: the last camera stays.
    if (!(glm::dot(along, along) > 0.0f) || !std::isfinite(glm::dot(along, along))) return;
    const glm::vec3 forward = glm::normalize(along);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Looking straight up or down, (0, 1, 0) gives no sideways axis.
    if (glm::length(glm::cross(forward, up)) < 1e-6f) up = glm::vec3(0.0f, 0.0f, -1.0f);
    // Rolling turns the up vector about the line of sight; w = 0 makes it a direction, which no
    // translation can move.
    if (roll != 0 && std::isfinite(roll))
        up = glm::vec3(glm::rotate(glm::mat4(1.0f), float(roll), forward) * glm::vec4(up, 0.0f));
    const glm::mat4 view = glm::lookAtRH(from, to, up);

    const double f = std::clamp(std::isnan(fov) ? 60.0 : fov, 1.0, 170.0);
    const double n = std::max(std::isnan(nearGiven) ? 0.001 : nearGiven, 0.001);
    // The far plane is held at least 1 beyond the near one given, which keeps fa - n from reaching
    // zero below: near 0 and far 0.5 give n = 0.001 and fa = 1.
    const double fa = std::max(std::isnan(farGiven) ? n + 1 : farGiven, (std::isnan(nearGiven) ? 0.0 : nearGiven) + 1);
    const double aspect = current ? double(current->width) / current->height : 1.0;
    const double t = std::tan(f * M_PI / 360.0);
    glm::mat4 projection(0.0f);
    projection[0][0] = float(1.0 / (t * aspect));
    projection[1][1] = float(1.0 / t);
    // Together with the -1 below, which puts the distance ahead of the eye into w, this maps the
    // near plane to depth -1 and the far plane to 1. With n = 1 and fa = 100, a point 1 ahead gets
    // 101/99 - 200/99 = -1.
    projection[2][2] = float(-(fa + n) / (fa - n));
    projection[2][3] = -1.0f;
    projection[3][2] = float(-2.0 * fa * n / (fa - n));

    viewProj = projection * view;
    eye = from;
    cameraAxes = glm::mat3(glm::inverse(view));
    nearPlane = float(n);
    farPlane = float(fa);
    flat = false;
}

// Gives x and y in logical pixels from the top left, and w as z: 1 in flat view, the distance
// ahead of the eye in perspective. A negative z marks a point behind the eye, whose x and y should
// not be used. The same answer of -1 covers a missing target and a w too close to zero to divide
// by.
glm::vec3 Renderer::Project(double x, double y, double z) const {
    const glm::vec4 c = viewProj * glm::vec4(float(x), float(y), float(z), 1.0f);
    if (!current || !(std::fabs(c.w) >= 0.000001f)) return {0.0f, 0.0f, -1.0f};
    const double W = double(current->width) / pixelScale, H = double(current->height) / pixelScale;
    return {float((c.x / c.w * 0.5 + 0.5) * W), float((1.0 - (c.y / c.w * 0.5 + 0.5)) * H), c.w};
}

// Quads left over from a mesh that was never ended are dropped here.
void Renderer::BeginMesh() {
    openQuads.clear();
    meshOpen = true;
    meshStart = NowMs();
}

// Corner u and v are read in three ways: as they stand for an empty name, as 0..1 for a render
// target, and in picture pixels for a picture, so u = 16 on a picture 64 wide becomes 0.25. A
// target that has a texture wins over a picture of the same name.
void Renderer::AddQuad(const std::string& name, const Corner corners[4], double colour, double opacity) {
    if (!meshOpen) throw std::runtime_error("g3.quad outside g3.mesh_begin() and g3.mesh_end()");
    unsigned texture = whiteTexture;
    double su = 1, sv = 1;
    if (!name.empty()) {
        if (const Target* t = Find(name); t && t->texture()) {
            texture = t->texture();
        } else {
            const Picture& p = LoadPicture(name);
            texture = p.texture;
            su = p.width > 0 ? p.width : 1;
            sv = p.height > 0 ? p.height : 1;
        }
    }
    const auto rgb = static_cast<unsigned>(ClampToInt(colour, 0, 16777215, 0));
    // The comparison sends NaN to 0 along with negative values; 0.5 ends up as a vertex alpha of
    // 128.
    const double o = opacity > 0 ? std::min(opacity, 1.0) : 0.0;
    const uint8_t a = static_cast<uint8_t>(std::lround(o * 255.0));
    std::vector<MeshVertex>& list = openQuads[texture];
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
    // order round the edge.
    for (int i : {0, 1, 2, 0, 2, 3}) {
        const Corner& c = corners[i];
        list.push_back({float(c.x), float(c.y), float(c.z), float(c.u / su), float(c.v / sv), uint8_t((rgb >> 16) & 0xFF),
                        uint8_t((rgb >> 8) & 0xFF), uint8_t(rgb & 0xFF), a});
    }
}

// Joins the lists into one vertex array with one range, and so one draw call, per texture. Two
// quads on texture 3 and one on texture 5 give the ranges (3, 0, 12) and (5, 12, 6). The open
// quads are used up by this.
void Renderer::GatherOpenMesh(std::vector<MeshVertex>& vertices, std::vector<MeshRange>& ranges) {
    vertices.clear();
    ranges.clear();
    for (auto& [texture, list] : openQuads) {  // ascending texture name
        if (list.empty()) continue;
        ranges.push_back({int32_t(texture), int32_t(vertices.size()), int32_t(list.size())});
        vertices.insert(vertices.end(), list.begin(), list.end());
    }
    openQuads.clear();
}

// The offsets repeat the layout of MeshVertex: 12 bytes of position, 8 of texture coordinates,
// then 4 colour bytes scaled to 0..1. The vertex array and its buffer must both be bound before
// the call, since the array records the buffer bound at that moment.
void Renderer::MeshAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(20));
}

int Renderer::EndMesh() {
    if (!meshOpen) throw std::runtime_error("g3.mesh_end without g3.mesh_begin");
    meshOpen = false;
    Mesh mesh;
    std::vector<MeshVertex> vertices;
    GatherOpenMesh(vertices, mesh.ranges);
    glGenVertexArrays(1, &mesh.array);
    glGenBuffers(1, &mesh.buffer);
    glBindVertexArray(mesh.array);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    MeshAttributes();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Six vertices make a quad, so 12 vertices are listed as "2q".
    if (meshStart != 0) {
        AddLoadStat(meshStats, NowMs() - meshStart, std::to_string(vertices.size() / 6) + "q");
        meshStart = 0;
    }
    // Ids only count up, so one kept after FreeMesh cannot turn into a different mesh.
    const int id = nextMeshId++;
    meshes[id] = std::move(mesh);
    return id;
}

// Draws the open quads once from a shared buffer and gives out no id. The mesh is closed before
// the early return, so it ends even when there is no target to draw on.
void Renderer::FlushMesh(bool glass, double opacity, double colour) {
    if (!meshOpen) throw std::runtime_error("g3.mesh_flush without g3.mesh_begin");
    meshOpen = false;
    meshStart = 0;
    GatherOpenMesh(streamVertices, streamRanges);
    if (streamVertices.empty() || !current) return;
    // The attributes need recording only once: later calls refill the same buffer object, and the
    // vertex array still refers to it.
    if (!meshStreamArray) {
        glGenVertexArrays(1, &meshStreamArray);
        glGenBuffers(1, &meshStreamBuffer);
        glBindVertexArray(meshStreamArray);
        glBindBuffer(GL_ARRAY_BUFFER, meshStreamBuffer);
        MeshAttributes();
        glBindVertexArray(0);
    }
    // Batched 2D work goes out first, so the order of drawing stays the order of the calls.
    Flush2D();
    glBindBuffer(GL_ARRAY_BUFFER, meshStreamBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamVertices.size() * sizeof(MeshVertex)), streamVertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    DrawRanges(meshStreamArray, streamRanges, glm::vec3(0.0f), opacity, colour, glm::mat4(1.0f), glass);
}

void Renderer::DrawMesh(int id, glm::vec3 offset, double opacity, double colour, double turnY, double turnZ,
                        double turnX, bool glass) {
    const auto it = meshes.find(id);
    if (it == meshes.end() || !current) return;
    Flush2D();
    glm::mat4 turn(1.0f);
    // Each rotation is multiplied on the right, so a vertex is turned about x first, then z, then
    // y, and DrawRanges adds the offset separately.
    if (turnY != 0) turn = glm::rotate(turn, float(turnY), glm::vec3(0, 1, 0));
    if (turnZ != 0) turn = glm::rotate(turn, float(turnZ), glm::vec3(0, 0, 1));
    if (turnX != 0) turn = glm::rotate(turn, float(turnX), glm::vec3(1, 0, 0));
    DrawRanges(it->second.array, it->second.ranges, offset, opacity, colour, turn, glass);
}

// Draws with the camera set last, and leaves depth testing off and blending on for the 2D drawing
// that follows.
void Renderer::DrawRanges(unsigned array, const std::vector<MeshRange>& ranges, glm::vec3 offset, double opacity,
                          double colour, const glm::mat4& turn, bool glass) {
    lastMeshTextures.clear();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (glass) {
        // Glass is still hidden by nearer solids but leaves no depth of its own, so a solid drawn
        // later behind it is not cut away.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: half glass over alpha 1
        // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    scene->Use();
    scene->SetMat4("uViewProj", glm::value_ptr(viewProj));
    glUniform3f(scene->Uniform("uOffset"), offset.x, offset.y, offset.z);
    glUniform3f(scene->Uniform("uEye"), eye.x, eye.y, eye.z);
    scene->SetMat4("uTurn", glm::value_ptr(turn));
    const glm::vec3 tint = ColourOf(colour);
    glUniform4f(scene->Uniform("uMul"), tint.r, tint.g, tint.b, float(opacity));
    glUniform3f(scene->Uniform("uFog"), fogColour.r, fogColour.g, fogColour.b);
    scene->SetVec2("uFogRange", fogStart, fogEnd);
    scene->SetInt("tex", 0);
    scene->SetFloat("uGlass", glass ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(array);
    for (const MeshRange& range : ranges) {
        glBindTexture(GL_TEXTURE_2D, unsigned(range.texture));
        glDrawArrays(GL_TRIANGLES, range.first, range.count);
        ++sceneDrawCalls;
        lastMeshTextures.push_back(unsigned(range.texture));
    }
    glBindVertexArray(0);
    // The mask also governs depth clears, so leaving it off after glass would make the next clear
    // keep the old depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::FreeMesh(int id) {
    const auto it = meshes.find(id);
    if (it == meshes.end()) return;
    glDeleteBuffers(1, &it->second.buffer);
    glDeleteVertexArrays(1, &it->second.array);
    meshes.erase(it);
}

// Borrows the 2D batch and draws with the program the caller has bound. Pending 2D corners would
// be lost in the clear, so Flush2D must come first, and a target must be current.
void Renderer::FullQuad(unsigned texture, bool flipV) {
    const float W = float(current->width), H = float(current->height);
    const float v0 = flipV ? 1.0f : 0.0f, v1 = flipV ? 0.0f : 1.0f;
    const uint8_t white[4] = {255, 255, 255, 255};
    batch.clear();
    AppendCorner(0, 0, 0, v0, white);
    AppendCorner(W, 0, 1, v0, white);
    AppendCorner(W, H, 1, v1, white);
    AppendCorner(0, 0, 0, v0, white);
    AppendCorner(W, H, 1, v1, white);
    AppendCorner(0, H, 0, v1, white);
    const unsigned keep = batchTexture;
    batchTexture = texture;
    DrawBatch();
    batchTexture = keep;
}

// Works only in perspective and on a target as large as the depth buffer, since the depths are
// matched to it pixel by pixel. A NaN strength fails the test and draws nothing.
void Renderer::DrawInk(double inkColour, double strength, double fadeNear, double fadeFar, double k, double width) {
    if (!current || flat || current->width != depthWidth || current->height != depthHeight || !(strength > 0)) return;
    Flush2D();
    // The depth is copied because sampling a buffer while it is attached to the framebuffer being
    // drawn has no defined result.
    depthCopy.Resize(current->width, current->height);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // A scissor box would clip the blit too and leave stale depth outside it.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, current->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopy.Framebuffer());
    glBlitFramebuffer(0, 0, current->width, current->height, 0, 0, current->width, current->height,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, current->framebuffer());
    if (scissor) glEnable(GL_SCISSOR_TEST);

    edge->Use();
    edge->SetVec2("uSize", float(current->width), float(current->height));
    edge->SetInt("tex", 0);
    edge->SetVec2("uTexel", 1.0f / float(current->width), 1.0f / float(current->height));
    const double w = std::isnan(width) ? 1.0 : std::clamp(width, 0.5, 4.0);
    edge->SetFloat("uPx", float(pixelScale * w));
    const glm::vec3 inkRgb = ColourOf(inkColour);
    edge->SetVec3("uInk", glm::value_ptr(inkRgb));
    edge->SetFloat("uA", float(std::clamp(strength, 0.0, 1.0)));
    edge->SetVec2("uNearFar", nearPlane, farPlane);
    edge->SetVec2("uFade", float(fadeNear), float(fadeFar));
    edge->SetFloat("uK", float(k >= 0.00001 ? k : 0.00001));
    glEnable(GL_BLEND);
    // These factors take the ink colour as already multiplied by its alpha; the usual blending is
    // put back after the quad.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    FullQuad(depthCopy.DepthTexture(), true);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace Ferrant
