// The jointed figure: each named joint turns about its own rest position, carried by its
// ancestors, and the figure is drawn over the world with its own small camera, outline first.
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

#include "Games/Ossel/Session/Session.h"

namespace Ossel {

namespace {

// Radians per degree; joint entries are given in degrees, so 90 becomes about 1.5708.
constexpr float kDegree = 0.017453292f;

// Climbs from the node to its root, multiplying each parent's rest matrix on the left, so the
// result reads root first. A negative parent ends the walk.
glm::mat4 RestGlobal(const Vorn::Models::SkinnedModel& model, int node) {
    glm::mat4 g(1.0f);
    for (int n = node; n >= 0; n = model.nodes[n].parent) g = model.nodes[n].restLocal * g;
    return g;
}

// The joint's entry: a table (or something that indexes like one), else nothing.
bool EntryOf(const sol::table& joints, const std::string& name, sol::table& entry) {
    sol::object value = joints.get<sol::object>(name);
    const sol::type t = value.get_type();
    if (t != sol::type::table && t != sol::type::userdata) return false;
    entry = sol::table(value);
    return true;
}

// A missing or non-numeric key reads as 0, so a short entry such as { 0, 90 } leaves the other
// motions neutral.
float Field(const sol::table& entry, int key) {
    sol::object v = entry.get<sol::object>(key);
    return v.get_type() == sol::type::number ? v.as<float>() : 0.0f;
}

}  // namespace

void Session::Pose(const sol::table& joints, float x, float y, float scale, float facing, float distance) {
    const glm::vec3 zAxis(0, 0, 1), yAxis(0, 1, 0), xAxis(1, 0, 0);
    for (size_t i = 0; i < figure.nodes.size(); ++i) {
        const Vorn::Models::ModelNode& node = figure.nodes[i];
        // Reads the parent's matrix from this same pass, so parents must stand before their
        // children in nodes.
        jointMatrices[i] = node.parent < 0 ? glm::mat4(1.0f) : jointMatrices[node.parent];
        sol::table entry;
        if (!EntryOf(joints, node.name, entry)) continue;
        const glm::vec3 p(RestGlobal(figure, int(i))[3]);
        float a[9] = {};
        for (int k = 1; k <= 8; ++k) a[k] = Field(entry, k);
        glm::mat4 m = glm::translate(jointMatrices[i], p + glm::vec3(a[4], a[5], a[6]));
        // Key 8 turns the axes that keys 3 and 2 then bend about and is undone afterwards; alone
        // it cancels out.
        m = glm::rotate(m, (a[1] + a[8]) * kDegree, zAxis);
        m = glm::rotate(m, a[3] * kDegree, yAxis);
        m = glm::rotate(m, a[2] * kDegree, xAxis);
        m = glm::rotate(m, -a[8] * kDegree, zAxis);
        jointMatrices[i] = glm::translate(m, -p);
    }
    for (size_t b = 0; b < figure.bones.size(); ++b) {
        const Vorn::Models::ModelBone& bone = figure.bones[b];
        // The joint matrix is a change from rest in model space, hence the rest transform between
        // it and the bone offset.
        figure.palette[b] = jointMatrices[bone.node] * RestGlobal(figure, bone.node) * bone.offset;
        sol::table entry;
        charges[b] = EntryOf(joints, figure.nodes[bone.node].name, entry) ? Field(entry, 7) : 0.0f;
    }

    // A shift in clip space moves the figure without changing its perspective: y = 0.75 gives
    // -0.5.
    const glm::mat4 T1 = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f * x - 1.0f, 1.0f - 2.0f * y, 0.0f));
    // At depth distance the view is exactly one unit high, so distance changes the perspective but
    // not the size there.
    const glm::mat4 P = glm::perspectiveRH_NO(2.0f * std::atan(0.5f / distance), aspect, 0.05f, 10.0f);
    glm::mat4 M = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -distance));
    M = glm::scale(M, glm::vec3(scale * facing, scale, scale));
    figureMatrix = T1 * P * M;
    const glm::mat4 projection = T1 * P;
    glUniformMatrix4fv(stoneShader.Uniform("projection"), 1, GL_FALSE, glm::value_ptr(projection));
    if (!charges.empty())
        glUniform1fv(stoneShader.Uniform("charge[0]"), GLsizei(charges.size()), charges.data());

    // A negative facing mirrors x and reverses the winding, so the front face must swap too or the
    // outline would cover the body.
    glFrontFace(facing >= 0.0f ? GL_CCW : GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glUniform1i(stoneShader.Uniform("outline"), 1);
    figure.Draw(stoneShader, M);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glUniform1i(stoneShader.Uniform("outline"), 0);
    figure.Draw(stoneShader, M);
    glFrontFace(GL_CCW);
}

}  // namespace Ossel
