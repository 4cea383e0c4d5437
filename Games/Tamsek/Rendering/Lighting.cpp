/*
 * Supplies the renderer's palettes, its light for each frame and the depth maps behind soft
 * shadows. Init builds the main program and then the lighting kit, and the renderer carries on
 * without the kit if that fails. In a lit frame RenderShadowMaps comes first: it fits both
 * projections to the view, stores them in the kit and draws the meshes into the two maps.
 * SetFrameUniforms then hands the same matrices and maps to the main program. The last two methods
 * convert between world and screen through the current view matrix and viewport.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

KitchenPalette KitchenPalette::Classic() { return {}; }

// Starts from the defaults that Classic returns as they are, so a palette field not listed here
// keeps its classic value.
KitchenPalette KitchenPalette::Warm() {
    KitchenPalette p;
    p.tileA = {0.8f, 0.5176f, 0.4f};
    p.tileB = {0.7529f, 0.4784f, 0.3686f};
    p.brick = {0.6902f, 0.3843f, 0.2824f};
    p.trim = {0.9255f, 0.8627f, 0.7529f};
    p.counterBody = {0.5176f, 0.4784f, 0.4627f};
    p.steel = {0.7686f, 0.7843f, 0.8f};
    p.grout = {0.902f, 0.698f, 0.5725f};
    p.stationBody = {0.4706f, 0.502f, 0.5412f};
    p.stationTop = {0.698f, 0.7216f, 0.7451f};
    p.patioFloor = {0.6275f, 0.3765f, 0.2902f};
    p.patioPath = {0.698f, 0.4314f, 0.3294f};
    p.cabinetDetail = true;
    p.groutWidth = 0.055f;
    p.road = {0.3608f, 0.3294f, 0.3216f};
    p.pavement = {0.6588f, 0.6118f, 0.5647f};
    p.kerb = {0.8f, 0.7373f, 0.6431f};
    p.ground = {0.4627f, 0.4235f, 0.3922f};
    p.potInside = {0.4706f, 0.4941f, 0.5176f};
    return p;
}

// Any id other than "classic" starts from the warm look. stationBody and potInside are not
// overwritten below, so they come from that starting look.
KitchenPalette KitchenPalette::From(const Palette& a) {
    // The art palette names its scene colours by slot; the station body slot only holds the
    // station colour in the warm look, so that one entry follows the look's id.
    KitchenPalette p = a.id == "classic" ? Classic() : Warm();
    // The two floor colours are crossed: tileA takes floorB and tileB takes floorA.
    p.tileA = a.floorB;
    p.tileB = a.floorA;
    p.grout = a.floorJoint;
    p.groutWidth = a.floorJointWidth;
    p.brick = a.kitchen1;
    p.trim = a.kitchen2;
    p.stationTop = a.kitchen4;
    p.patioFloor = a.kitchen5;
    p.patioPath = a.kitchen6;
    p.counterBody = a.trim;
    p.steel = a.detail;
    p.road = a.wall1;
    p.pavement = a.wall2;
    p.kerb = a.wall3;
    p.ground = a.wall4;
    p.cabinetDetail = a.kitchenDetail;
    return p;
}

namespace {

// Owns one shader id and deletes it on leaving scope, also when loading or compiling throws. It
// must not be copied, or the id would be deleted twice.
struct ShaderObject {
    GLuint id;
    explicit ShaderObject(GLenum kind) : id(glCreateShader(kind)) {}
    ~ShaderObject() { glDeleteShader(id); }
};

void BuildProgram(ShaderProgram& program, const std::filesystem::path& folder, const char* vert, const char* frag) {
    ShaderObject vs(GL_VERTEX_SHADER), fs(GL_FRAGMENT_SHADER);
    Vorn::Gl::LoadShaderSource(&vs.id, folder / vert);
    Vorn::Gl::LoadShaderSource(&fs.id, folder / frag);
    Vorn::Gl::CompileShader(&vs.id);
    Vorn::Gl::CompileShader(&fs.id);
    glAttachShader(program.program, vs.id);
    glAttachShader(program.program, fs.id);
    program.Link();
    // GL keeps a deleted shader alive while it is attached, so detaching is what lets the
    // destructors really free the two.
    glDetachShader(program.program, vs.id);
    glDetachShader(program.program, fs.id);
}

// The saved program may have been deleted in the meantime, and glUseProgram with a dead id is an
// error that would leave our own program bound. Zero is used instead.
void RestoreProgram(GLint saved) {
    glUseProgram(saved != 0 && glIsProgram(static_cast<GLuint>(saved)) ? static_cast<GLuint>(saved) : 0);
}

float FitHalf(float spanX, float spanY) { return ShadowHalfWidth(spanX, spanY); }

}  // namespace

// Half the larger span plus a margin of 0.6, rounded up to the next half unit: spans of 10 and 7
// give 5.6, then 6. The coarse steps keep the texel size steady while the view moves a little.
float ShadowHalfWidth(float spanX, float spanY) { return std::ceil((std::max(spanY, spanX) * 0.5f + 0.6f) * 2.0f) * 0.5f; }
// A width of 0.05 world units as a share of the map, but never under 1.5 texels of the 2048 map.
// An extent of 12 gives about 0.0042; the lower bound takes over above an extent of about 68.
float ShadowTexel(float extent) { return std::max(0.000732421875f, 0.05f / extent); }

void Renderer::Init(const Vorn::Games::GameSpec& spec) {
    const std::filesystem::path folder = spec.dir / "Shaders";
    BuildProgram(*program, folder, "tamsek.vert", "tamsek.frag");
    GLint saved = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &saved);
    program->Use();
    // Units 1 and 2 must agree with those SetFrameUniforms binds the maps to; unit 0 is left for
    // other textures.
    program->SetInt("shadowMap", 1);
    program->SetInt("heightMap", 2);
    program->SetInt("lighting", 0);
    program->SetInt("overlay", 0);
    program->SetInt("lightCount", 0);
    RestoreProgram(saved);
    // A failure here costs only the soft lighting. With kit null, RenderShadowMaps returns false
    // and SetFrameUniforms takes its unlit path.
    try {
        kit = std::make_shared<LightingKit>(spec);
    } catch (const std::exception& e) {
        kit.reset();
        std::cerr << "Soft lighting unavailable: " << e.what() << "\n";
    }
}

LightingKit::LightingKit(const Vorn::Games::GameSpec& spec) : depthProgram(std::make_shared<ShaderProgram>()) {
    BuildProgram(*depthProgram, spec.dir / "Shaders", "tamsek_depth.vert", "tamsek_depth.frag");
    shadowMap = Vorn::Gl::MakeShadowMap(2048, {Vorn::Gl::TargetFilter::Linear, Vorn::Gl::TargetWrap::Edge, true});
    heightMap = Vorn::Gl::MakeShadowMap(1024, {Vorn::Gl::TargetFilter::Linear, Vorn::Gl::TargetWrap::Edge, false});
    glBindTexture(GL_TEXTURE_2D, 0);
    ready = shadowMap.Complete() && heightMap.Complete();
}

LightingKit::~LightingKit() { depthProgram.reset(); }

// Expects depthProgram in use, depth writes on and the scissor test off, since the clear obeys the
// last two. It leaves its framebuffer and viewport set, so the caller has to restore them.
void LightingKit::RenderDepthPass(const std::vector<const Mesh*>& meshes, unsigned fbo, int size, const glm::mat4& lightVP) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    depthProgram->SetMat4("lightVP", glm::value_ptr(lightVP));
    for (const Mesh* mesh : meshes) {
        if (!mesh || mesh->count == 0) continue;
        glBindVertexArray(mesh->vao);
        glDrawArrays(GL_TRIANGLES, 0, mesh->count);
    }
    glBindVertexArray(0);
}

FrameLight Renderer::FrameLighting(const SkyKey& d, float x) const {
    FrameLight l;
    l.night = x;
    if (!kitActive) return l;
    // Runs from 0 to 1 over the 0.35 of night after the key's own value, or after 0.1 if that is
    // larger. With a key of 0.2, a night of 0.375 gives 0.5.
    const float c = std::clamp((x - std::max(d.night, 0.1f)) / 0.35f, 0.0f, 1.0f);
    // Capped at 0.7, so the direction keeps part of the key's sun even at full night, while tint
    // and ambient change over completely.
    const float h = 0.7f * c;
    const glm::vec3 dir = glm::normalize(glm::vec3(d.sun[0], d.sun[1], d.sun[2]));
    l.sunDir = glm::normalize(dir * (1 - h) + glm::normalize(glm::vec3(0.6f, 0.24f, 0.56f)) * h);
    l.sunTint = glm::vec3(d.tint[0], d.tint[1], d.tint[2]) * (1 - c) + glm::vec3(0.78f, 0.6f, 0.43f) * c;
    l.ambient = glm::vec3(d.ambient[0], d.ambient[1], d.ambient[2]) * (1 - c) + glm::vec3(0.4f, 0.43f, 0.47f) * c;
    return l;
}

// Follows the four corner rays of the view, keeps their stretch between heights -0.3 and 2.6, and
// fits a square around those points, once as seen from the sun and once from straight above.
ShadowFit Renderer::FitShadow(const glm::mat4& v, const glm::vec3& s) {
    ShadowFit fit;
    const glm::mat4 inv = glm::inverse(v);
    std::vector<glm::vec3> points;
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            glm::vec4 n = inv * glm::vec4(x, y, -1, 1), f = inv * glm::vec4(x, y, 1, 1);
            const glm::vec3 n3 = glm::vec3(n) / n.w, f3 = glm::vec3(f) / f.w;
            // A ray that is almost level would divide by nearly zero below, so it adds no points.
            if (std::fabs(f3.z - n3.z) < 0.0001f) continue;
            for (float h : {-0.3f, 2.6f}) {
                // Clamped so that a point stays between the near and far planes. A ray from height
                // 10 down to -10 meets 2.6 at t = 0.37.
                const float t = std::clamp((h - n3.z) / (f3.z - n3.z), 0.0f, 1.0f);
                points.push_back(n3 + t * (f3 - n3));
            }
        }
    }
    // Each usable ray adds two points, so this means fewer than two rays. The fit goes back
    // without ok being set, and the caller gives up on it.
    if (points.size() <= 3) return fit;
    const glm::vec3 d = glm::normalize(s);
    // With the sun nearly overhead the z axis would be almost parallel to the line of sight, and
    // lookAt could not build a stable frame from it.
    fit.up = std::fabs(d.z) > 0.97f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    const glm::mat4 sunView = glm::lookAtRH(60.0f * d, glm::vec3(0), fit.up);
    glm::vec3 lo(1e30f), hi(-1e30f);
    glm::vec2 wlo(1e30f), whi(-1e30f);
    for (const glm::vec3& p : points) {
        const glm::vec3 q = glm::vec3(sunView * glm::vec4(p, 1));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
        wlo = glm::min(wlo, glm::vec2(p));
        whi = glm::max(whi, glm::vec2(p));
    }
    fit.half = FitHalf(hi.x - lo.x, hi.y - lo.y);
    fit.extent = 2 * fit.half;
    const float texel = fit.extent / 2048.0f;
    // The centre moves in whole texels, which keeps shadow edges from crawling as the camera pans.
    // With an extent of 16 a texel is 0.0078125, so centres 1.0 and 1.003 both give 1.0.
    const float cx = std::floor(((lo.x + hi.x) / 2) / texel) * texel, cy = std::floor(((lo.y + hi.y) / 2) / texel) * texel;
    // The view looks down -z, so the point nearest the sun has the largest z. The near plane goes
    // 14 units further towards the sun to catch casters outside the fitted box, and the far plane
    // 3 beyond it.
    const glm::mat4 proj = glm::orthoRH_NO(cx - fit.half, cx + fit.half, cy - fit.half, cy + fit.half, -hi.z - 14, 3 - lo.z);
    fit.shadowVP = proj * sunView;
    const float half2 = FitHalf(whi.x - wlo.x, whi.y - wlo.y);
    const float texel2 = 2 * half2 / 1024.0f;
    const float hx = std::floor(((wlo.x + whi.x) / 2) / texel2) * texel2, hy = std::floor(((wlo.y + whi.y) / 2) / texel2) * texel2;
    const glm::mat4 hview = glm::lookAtRH(glm::vec3(0, 0, 12), glm::vec3(0), glm::vec3(0, 1, 0));
    fit.heightVP = glm::orthoRH_NO(hx - half2, hx + half2, hy - half2, hy + half2, 0.0f, 13.5f) * hview;
    fit.ok = true;
    return fit;
}

bool Renderer::RenderShadowMaps(const glm::mat4& v, const glm::vec3& s, const std::vector<const Mesh*>& meshes) {
    if (!softLighting || !kit || !kit->ready) return false;
    const ShadowFit fit = FitShadow(v, s);
    if (!fit.ok) return false;
    kit->shadowVP = fit.shadowVP;
    kit->shadowExtent = fit.extent;
    kit->heightVP = fit.heightVP;
    // Matches the height view in FitShadow: eye at 12, planes at 0 and 13.5. A stored depth of 0.5
    // is 6.75 below the eye, which is height 5.25.
    kit->heightRange = {12, 0, 13.5f};

    GLint fbo = 0, readFbo = 0, viewport[4] = {0, 0, 0, 0}, poly[2] = {GL_FILL, GL_FILL}, prog = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_POLYGON_MODE, poly);
    if (poly[0] == 0) poly[0] = GL_FILL;
    glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    // A scissor box left on would clip both the clear and the drawing of the maps.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    kit->depthProgram->Use();

    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun so that lit surfaces do not shadow
    // themselves. It is switched off again before the height map, which needs true heights.
    glPolygonOffset(1.4f, 2.0f);
    glBindTexture(GL_TEXTURE_2D, kit->shadowMap.DepthTexture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    kit->RenderDepthPass(meshes, kit->shadowMap.Framebuffer(), 2048, kit->shadowVP);
    glBindTexture(GL_TEXTURE_2D, kit->shadowMap.DepthTexture());
    // The comparison is off only while the map is drawn. It has to be back on before the main
    // pass, where shadow lookups depend on it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);

    kit->RenderDepthPass(meshes, kit->heightMap.Framebuffer(), 1024, kit->heightVP);
    depthPasses += 2;

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(fbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(poly[0]));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    RestoreProgram(prog);
    return true;
}

void Renderer::SetFrameUniforms(bool lighting, const FrameLight& l, const glm::vec3& viewDir) {
    ShaderProgram& p = *program;
    const glm::vec3 sun = glm::normalize(l.sunDir);
    const glm::vec3 tint = l.sunTint * sunTintScale, amb = l.ambient * ambientScale;
    const glm::vec3 view = glm::normalize(viewDir);
    p.SetVec3("sunDir", &sun.x);
    p.SetVec3("sunTint", &tint.x);
    p.SetVec3("ambient", &amb.x);
    p.SetFloat("night", l.night);
    p.SetInt("lighting", lighting ? 1 : 0);
    p.SetInt("overlay", 0);
    p.SetInt("toon", toon ? 1 : 0);
    p.SetInt("shadowMap", 1);
    p.SetInt("heightMap", 2);
    p.SetVec3("viewDir", &view.x);
    // The two maps stay bound with lighting off too, though unread: llvmpipe builds a variant of
    // the fragment program for each kind of texture at a sampler's unit, and what the interface
    // left on unit 1 after the first frame cost the second frame a new one (45 ms).
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, kit ? kit->shadowMap.DepthTexture() : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, kit ? kit->heightMap.DepthTexture() : 0);
    // Back to unit 0, or the next texture bound elsewhere would replace the height map.
    glActiveTexture(GL_TEXTURE0);
    if (!lighting || !kit) {
        p.SetInt("lightCount", 0);
        return;
    }
    p.SetInt("lightCount", l.lightCount);
    p.SetMat4("shadowVP", glm::value_ptr(kit->shadowVP));
    p.SetMat4("heightVP", glm::value_ptr(kit->heightVP));
    p.SetVec3("heightRange", &kit->heightRange.x);
    const float t = ShadowTexel(kit->shadowExtent);
    p.SetVec2("shadowTexel", t, t);
    p.SetFloat("shadowFloor", 0.24f);
    if (l.lightCount > 0) {
        // Uploads the first lightCount entries of both arrays, so the count must not exceed what
        // FrameLight and the shader hold.
        glUniform4fv(p.Uniform("lightPos"), l.lightCount, glm::value_ptr(l.lightPos[0]));
        glUniform4fv(p.Uniform("lightColor"), l.lightCount, glm::value_ptr(l.lightColor[0]));
    }
}

// Screen y runs downwards, hence the minus. In an 800 by 600 viewport at the origin, clip position
// (0.5, 0.5) lands on (600, 150). The point should lie in front of the camera, as w is divided by
// unchecked.
glm::vec2 Renderer::WorldToScreen(const glm::vec3& p) const {
    const glm::vec4 c = viewProj * glm::vec4(p, 1);
    return {(c.x / c.w * 0.5f + 0.5f) * viewportWidth + viewportX, (0.5f - c.y / c.w * 0.5f) * viewportHeight + viewportY};
}

// The reverse of WorldToScreen for a known height: the pixel is taken to the near and far planes
// and the line between them is cut at z = h. The line must not be level, or there is no single
// crossing.
glm::vec2 Renderer::ScreenToGround(const glm::vec2& s, float h) const {
    const glm::mat4 inv = glm::inverse(viewProj);
    const float u = (s.x - viewportX) / viewportWidth * 2 - 1;
    const float w = 1 - (s.y - viewportY) / viewportHeight * 2;
    glm::vec4 n = inv * glm::vec4(u, w, -1, 1), f = inv * glm::vec4(u, w, 1, 1);
    n /= n.w;
    f /= f.w;
    const float t = (h - n.z) / (f.z - n.z);
    return {n.x + t * (f.x - n.x), n.y + t * (f.y - n.y)};
}

}  // namespace Tamsek
