// The sky and sea, the shadow-mapped world the scripts place, the after-scene pass where the
// figure is drawn, and the HUD layer with page sprites and the script error banner.
#include <epoxy/gl.h>
#include <imgui.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Engine/Graphics/Texture2D.h"
#include "Games/Ossel/Session/Session.h"

namespace Ossel {

namespace {

constexpr int kShadowSize = 2048;

// std::map::at's own text, so an unknown name reads the same whatever the library.
template <class Map>
auto& Lookup(Map& map, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) throw std::out_of_range("invalid map<K, T> key");
    return *it->second;
}

}  // namespace

void Session::RenderWorld(int width, int height) {
    // Stored before the hook runs, because View and the later figure pass build their projections
    // from it.
    aspect = float(width) / float(height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    // Last frame's list must go first, since Place only appends; a world hook that places nothing
    // then draws nothing.
    placements.clear();
    // The hook has to finish before the shadow pass: it sets the camera and solarMatrix through
    // View and queues models through Place. The queue is then drawn twice, once for depth and once
    // for colour.
    CallHook("world", settings.fov);

    // The caller may be drawing into its own framebuffer rather than the default one, so the
    // binding is remembered and put back after the shadow pass.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.Framebuffer());
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, so lit surfaces do not shadow
    // themselves through rounding.
    glPolygonOffset(1.7f, 3.0f);
    depthShader.Use();
    glUniformMatrix4fv(depthShader.Uniform("clip"), 1, GL_FALSE, glm::value_ptr(solarMatrix));
    DrawPlacements(depthShader, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, width, height);

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap.DepthTexture());
    // DrawPlacements binds model textures to the active unit, so unit 0 must be active again or
    // they would replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    inkShader.Use();
    glUniform1i(inkShader.Uniform("sun"), 1);
    glUniformMatrix4fv(inkShader.Uniform("solar"), 1, GL_FALSE, glm::value_ptr(solarMatrix));
    DrawPlacements(inkShader, true);

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
}

// Draws the queued list with the program already in use. The depth pass sets neither texture nor
// struck, so it passes textured as false.
void Session::DrawPlacements(ShaderProgram& program, bool textured) {
    const int model = program.Uniform("model");
    const int struck = textured ? program.Uniform("struck") : -1;
    for (const Placement& p : placements) {
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(p.transform));
        if (textured) {
            glUniform1f(struck, p.struck);
            glBindTexture(GL_TEXTURE_2D, p.model->texture);
        }
        glBindVertexArray(p.model->vertexArray);
        glDrawElements(GL_TRIANGLES, p.model->indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

// Yaw, pitch and roll are radians while fov is degrees, and z is up. Yaw 0 looks along +y and a
// yaw of pi/2 along +x.
void Session::View(float x, float y, float z, float yaw, float pitch, float roll, float fov, float bearing,
                   float veyl) {
    const glm::vec3 eye(x, y, z);
    const glm::vec3 d(std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch));
    const glm::vec3 up(0.0f, 0.0f, 1.0f);
    const glm::mat4 V = glm::lookAtRH(eye, eye + d, up);
    // Roll is applied after the view matrix, so it turns the picture about the line of sight.
    const glm::mat4 RV = glm::rotate(glm::mat4(1.0f), roll, glm::vec3(0.0f, 0.0f, 1.0f)) * V;
    const glm::mat4 P = glm::perspectiveRH_NO(glm::radians(fov), aspect, 0.055f, 400.0f);
    camera = P * RV;

    // The 62-unit-wide shadow box is centred 11 units ahead of the eye and follows the view. The
    // sun stands about 72 units from that centre, near the middle of the 0.1 to 147 depth range.
    const glm::vec3 target = eye + 11.0f * d;
    const glm::vec3 sunPosition = target + glm::vec3(43.0f, 27.0f, 51.0f);
    const glm::mat4 L = glm::lookAtRH(sunPosition, target, up);
    const glm::mat4 O = glm::orthoRH_NO(-31.0f, 31.0f, -31.0f, 31.0f, 0.1f, 147.0f);
    solarMatrix = O * L;

    // With the depth test off the horizon writes no depth, so the world drawn later covers it at
    // any distance.
    glDisable(GL_DEPTH_TEST);
    horizonShader.Use();
    // Cutting the view to its 3 x 3 part drops the eye's position, so the sky follows rotation but
    // not movement.
    const glm::mat4 rays = glm::inverse(P * glm::mat4(glm::mat3(RV)));
    glUniformMatrix4fv(horizonShader.Uniform("rays"), 1, GL_FALSE, glm::value_ptr(rays));
    glUniform1f(horizonShader.Uniform("bearing"), bearing);
    Lookup(pages, "sea").Bind(GL_TEXTURE0);
    // The horizon shader builds its triangle from the vertex index; any vertex array will do.
    if (!models.empty()) glBindVertexArray(models.begin()->second->vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glEnable(GL_DEPTH_TEST);
    inkShader.Use();
    glUniformMatrix4fv(inkShader.Uniform("clip"), 1, GL_FALSE, glm::value_ptr(camera));
    glUniform3f(inkShader.Uniform("eye"), x, y, z);
    glUniform1f(inkShader.Uniform("veyl"), veyl);
}

// The model is scaled, pitched about y, turned about z and then moved, in that order. Loaded
// models fill a unit box standing on z = 0, so sx, sy and sz are sizes and z is the height of the
// base.
void Session::Place(const std::string& name, float x, float y, float z, float sx, float sy, float sz, float yaw,
                    float pitch, float struck) {
    TexturedModel& model = Lookup(models, name);
    glm::mat4 M = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
    M = glm::rotate(M, yaw, glm::vec3(0.0f, 0.0f, 1.0f));
    M = glm::rotate(M, pitch, glm::vec3(0.0f, 1.0f, 0.0f));
    M = glm::scale(M, glm::vec3(sx, sy, sz));
    // The entry keeps a bare pointer to the model, which the map must keep alive until the list
    // has been drawn.
    placements.push_back({&model, M, struck});
}

void Session::RenderOverlay(int, int) {
    // Dropping the world's depth while keeping its colour lets the figure cover the scene however
    // near the scene is.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    stoneShader.Use();
    Lookup(pages, "enamel").Bind(GL_TEXTURE1);
    glUniform1i(stoneShader.Uniform("enamel"), 1);
    glActiveTexture(GL_TEXTURE0);
    CallHook("animate", aspect, settings.handSize);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Session::DrawUi() {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // The smaller ratio keeps the 1152 x 900 layout inside the window: 2304 x 900 gives min(2, 1)
    // = 1.
    uiScale = std::min(size.x / 1152.0f, size.y / 900.0f);
    overlayList = ImGui::GetBackgroundDrawList();
    // Last, whether a pad is in play: the HUD names its buttons beside the keys only then.
    CallHook("overlay", size.x / uiScale, size.y / uiScale, paused, settings.sensitivity, settings.handSize, padSeen);
    if (!status.empty()) {
        overlayList->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(size.x, 65.0f), 0xE1000000u);
        overlayList->AddText(ImVec2(12.0f, 12.0f), 0xFFFFFFFFu, status.c_str());
    }
}

void Session::Sprite(const std::string& page, int column, int row, int columns, int rows, float x, float y,
                     float width, float height, float angle, float alpha) {
    // Looked up before the list is checked, so a wrong page name raises an error even when nothing
    // can be drawn yet.
    const Texture2D& texture = Lookup(pages, page);
    if (!overlayList) return;  // before the first HUD pass there is nothing to draw into
    // The cell is inset by 0.006 of its size so filtering does not pick up its neighbours. Column
    // 0 of 4 spans 0.0015 to 0.2485. Rows count from the top while v grows upward, so row 0 of 2
    // runs from 0.997 down to 0.503.
    const float u0 = (float(column) + 0.006f) / float(columns), u1 = (float(column) + 0.994f) / float(columns);
    const float top = 1.0f - (float(row) + 0.006f) / float(rows), bottom = 1.0f - (float(row) + 0.994f) / float(rows);
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    const unsigned A = static_cast<unsigned>(a * 255.0f);
    // Alpha is cut to a whole byte, so 0.003 becomes 0 and adds no vertices.
    if (A == 0) return;
    const ImU32 colour = (A << 24) | 0xFFFFFFu;
    const float h = width * 0.5f, k = height * 0.5f, c = std::cos(angle), s = std::sin(angle);
    // Turns the corner about the sprite's centre in layout units and scales to pixels last.
    auto corner = [&](float cx, float cy) {
        return ImVec2((x + c * cx - s * cy) * uiScale, (y + s * cx + c * cy) * uiScale);
    };
    overlayList->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture.id)));
    overlayList->PrimReserve(6, 4);
    overlayList->PrimQuadUV(corner(-h, -k), corner(h, -k), corner(h, k), corner(-h, k), ImVec2(u0, top),
                            ImVec2(u1, top), ImVec2(u1, bottom), ImVec2(u0, bottom), colour);
    overlayList->PopTextureID();
}

}  // namespace Ossel
