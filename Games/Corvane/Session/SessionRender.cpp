// The world pass: the sun's shadow map, the sky, the blocks, the pennant lines and the skinned
// models, drawn into the frame buffer the post-processing pass has bound.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Games/Corvane/Session/Session.h"

namespace Corvane {

namespace {

// The 88 is the width of the light's orthographic box (-44 to 44 m) and the 2048 is the side of
// the shadow viewport, giving about 0.043 m. ShadowLightMatrix and ShadowPass hold the same sizes
// as literals, so all three must change together or the snapping no longer lands on whole texels.
constexpr float kShadowTexel = 88.0f / 2048.0f;  // metres per shadow-map texel

// p supplies only the uniform's location. The glUniform call writes to whichever program is in
// use, so p.Use() must have run before any of these helpers.
void SetVec3(ShaderProgram& p, const char* name, glm::vec3 v) { glUniform3f(p.Uniform(name), v.x, v.y, v.z); }
void SetMat4(ShaderProgram& p, const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(p.Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

// Does not clamp t. The callers below pass values from 0 to 1, so the result stays between a and
// b.
glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

// Looks the name up with find, so a style that lacks the colour gets the fallback and its palette
// gains no entry.
glm::vec3 StyleColour(const Style& s, const char* name, glm::vec3 fallback) {
    auto it = s.palette.find(name);
    return it != s.palette.end() ? it->second : fallback;
}

// The built-in model of a scenery kind, -1 for none.
int KindSlot(const std::string& kind) {
    static const std::pair<const char*, int> kKinds[] = {
        {"lamp", kPropLamp},          {"stall", kPropStall},          {"palm", kPropPalm},
        {"fountain", kPropFountain},  {"belltower", kPropBelltower},  {"villa_red", kVillaRed},
        {"villa_blue", kVillaBlue},   {"lighthouse", kLighthouse},    {"harbor_house", kHarborHouse},
        {"clock_crown", kClockCrown}, {"boat", kPropBoat},            {"island_cliff", kIslandCliff}};
    for (const auto& [name, slot] : kKinds)
        if (kind == name) return slot;
    return -1;
}

}  // namespace

// A named model takes priority over the kind: if its name is not in sceneryModels the result is
// null, with no retry through the kind. The pointer is borrowed from the session, and callers must
// skip the item when it is null.
Vorn::Models::SkinnedModel* Session::SceneryModelOf(const SceneryItem& item) {
    if (!item.model.empty()) {
        auto it = sceneryModels.find(item.model);
        return it != sceneryModels.end() ? it->second.get() : nullptr;
    }
    const int slot = KindSlot(item.kind);
    return slot >= 0 && loaded[slot] ? &models[slot] : nullptr;
}

// Builds an 88 m square box round centre, seen from 68 m toward the sun. With the planes at 2 and
// 165 m it takes in casters up to 66 m sunward of the centre and surfaces up to 97 m behind it.
// sunDir is expected to have unit length, as both the distance and the test for up depend on it.
glm::mat4 ShadowLightMatrix(glm::vec3 sunDir, glm::vec3 centre) {
    // lookAt needs an up vector that is not parallel to the view direction. With the sun nearly
    // overhead z would be, so y takes over.
    const glm::vec3 up = std::fabs(sunDir.z) > 0.92f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::mat4 view = glm::lookAtRH(centre + 68.0f * sunDir, centre, up);
    // Snap the light's frame to whole texels so the shadow edges hold still as the kite moves.
    const glm::vec4 origin = view * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // The shift is between minus one texel and zero. For origin.x = 0.10, floor(0.10 / 0.043) is
    // 2, the snapped position is 0.0859 and ox is -0.0141. The translation stands to the left of
    // view in the product, so it moves things along the light's own axes, not the world's.
    const float ox = std::floor(origin.x / kShadowTexel) * kShadowTexel - origin.x;
    const float oy = std::floor(origin.y / kShadowTexel) * kShadowTexel - origin.y;
    return glm::orthoRH_NO(-44.0f, 44.0f, -44.0f, 44.0f, 2.0f, 165.0f) *
           glm::translate(glm::mat4(1.0f), glm::vec3(ox, oy, 0.0f)) * view;
}

void SetUniform4(ShaderProgram& program, const char* name, float x, float y, float z, float w) {
    glUniform4f(program.Uniform(name), x, y, z, w);
}

// Returns one entry per block, at the same index: -1 for no façade, otherwise a look from 0 to 3.
// The counter advances only on blocks that qualify, so building, ledge, building gives 0, -1, 1,
// and hiding one building shifts the look of every later one.
std::vector<int> FacadeLooks(const std::vector<Block>& blocks) {
    std::vector<int> looks(blocks.size(), -1);
    int next = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        // A façade needs a visible box of material 1, at least 2.5 m tall and at least 2.5 m along
        // its longer horizontal side.
        if (b.hidden || b.mat != 1 || b.shape != kShapeBox || b.size.z < 2.5f || std::max(b.size.x, b.size.y) < 2.5f)
            continue;
        looks[i] = next++ % 4;
    }
    return looks;
}

// Sends the per-draw uniforms and draws one mesh. mainProgram must already be in use with its
// per-frame uniforms set, as RenderWorld does before the blocks.
void Session::DrawMesh(const glm::mat4& model, glm::vec3 tint, int material, float alpha, int mesh, int isHero) {
    ShaderProgram& p = *mainProgram;
    SetMat4(p, "uModel", model);
    SetVec3(p, "uTint", tint);
    glUniform1i(p.Uniform("uMaterial"), material);
    glUniform1f(p.Uniform("uAlpha"), alpha);
    glUniform1i(p.Uniform("uIsHero"), isHero);
    // When a log is attached, each draw is recorded with the values just sent; a null drawLog
    // turns this off.
    if (drawLog) drawLog->push_back({model, tint, material, mesh, isHero, alpha, decalReveal});
    meshes.Draw(mesh);
}

// Draws depth only, with shadowSkinProgram already in use. It poses nothing itself: the shadow
// takes whatever bone palette the model holds at the time of the call.
void Session::DrawShadowModel(Vorn::Models::SkinnedModel& model, const glm::mat4& matrix) {
    ShaderProgram& p = *shadowSkinProgram;
    SetMat4(p, "model", matrix);
    glUniform1i(p.Uniform("uBoneCount"), static_cast<int>(model.palette.size()));
    // The empty checks protect palette[0]. At most 64 matrices are uploaded, however long the
    // palette is.
    if (!model.bones.empty() && !model.palette.empty())
        glUniformMatrix4fv(p.Uniform("bones[0]"), static_cast<GLsizei>(std::min<size_t>(model.palette.size(), 64)),
                           GL_FALSE, glm::value_ptr(model.palette[0]));
    for (const Vorn::Models::ModelMesh& mesh : model.meshes) {
        if (!mesh.visible || mesh.indexCount <= 0) continue;
        glBindVertexArray(mesh.vertexArray);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

// Needs skinProgram in use, which SetWorldUniforms sees to. The bone palette belongs to the model
// and not to the instance, so when several instances share a model each must be posed just before
// its own draw.
void Session::DrawSkinnedModel(Vorn::Models::SkinnedModel& model, const glm::mat4& matrix, glm::vec3 tint, float emissive) {
    ShaderProgram& p = *skinProgram;
    SetMat4(p, "model", matrix);
    glUniform1i(p.Uniform("uBoneCount"), static_cast<int>(model.palette.size()));
    if (!model.bones.empty() && !model.palette.empty())
        glUniformMatrix4fv(p.Uniform("bones[0]"), static_cast<GLsizei>(std::min<size_t>(model.palette.size(), 64)),
                           GL_FALSE, glm::value_ptr(model.palette[0]));
    glUniform1f(p.Uniform("uForceEmissive"), emissive);
    for (const Vorn::Models::ModelMesh& mesh : model.meshes) {
        if (!mesh.visible || mesh.indexCount <= 0) continue;
        SetVec3(p, "tint", mesh.tint * tint);
        if (mesh.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
        }
        // Sent for every mesh because a uniform keeps its value between draws; an untextured mesh
        // would otherwise inherit the flag of the one before it.
        glUniform1i(p.Uniform("useTexture"), mesh.texture ? 1 : 0);
        glBindVertexArray(mesh.vertexArray);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

// Puts skinProgram in use and fills in everything that holds for the whole frame. It reads
// lightVP, so in a frame with shadows it has to come after ShadowPass.
void Session::SetWorldUniforms(const glm::mat4& view, const glm::mat4& projection) {
    ShaderProgram& p = *skinProgram;
    p.Use();
    const Style& s = world.style;
    SetMat4(p, "view", view);
    SetMat4(p, "projection", projection);
    glUniform1i(p.Uniform("albedoMap"), 0);
    SetVec3(p, "uEye", camera.eye);
    SetVec3(p, "uSunDir", s.sun_dir);
    SetVec3(p, "uSunColor", s.sun_color);
    SetVec3(p, "uShadowBounce", s.shadow_bounce);
    SetVec3(p, "uFogColor", s.fog_color);
    glUniform2f(p.Uniform("uFogRange"), s.fog_start, s.fog_end);
    SetUniform4(p, "uToonParams", s.toon_lo, s.toon_hi, s.shadow_floor, s.hero_rim);
    SetMat4(p, "uLightVP", lightVP);
    glUniform1i(p.Uniform("uHasShadow"), shadowReady ? 1 : 0);
    glUniform1i(p.Uniform("uShadowMap"), 1);
    // Uniforms persist in the program object from draw to draw and frame to frame, so uHolo and
    // uAlpha are put back to their plain values here.
    glUniform1i(p.Uniform("uHolo"), 0);
    glUniform1f(p.Uniform("uAlpha"), 1.0f);
    glUniform1f(p.Uniform("uTime"), clock);
}

// Renders the casters near centre into the shadow map and leaves the matrix used in lightVP for
// the later passes. It restores the caller's frame buffer but not the viewport, which stays at
// 2048 by 2048 until RenderWorld sets it.
void Session::ShadowPass(glm::vec3 centre) {
    // The target was bound by the caller and may be any frame buffer, so it is queried here and
    // bound again at the end.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    lightVP = ShadowLightMatrix(world.style.sun_dir, centre);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.Framebuffer());
    glViewport(0, 0, 2048, 2048);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depths slightly away from the light, so that lit surfaces do not shadow
    // themselves. The offset is global GL state and must be disabled again before the visible
    // geometry is drawn.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.8f, 2.5f);

    ShaderProgram& sp = *shadowProgram;
    sp.Use();
    SetMat4(sp, "uLightVP", lightVP);
    for (const Block& b : world.level.blocks) {
        // Blocks of materials 8 and 9 are drawn in the main pass but cast no shadow.
        if (b.hidden || b.mat == 8 || b.mat == 9) continue;
        // Skips blocks too far off to matter, by horizontal distance: a 10 by 4 m block is kept up
        // to 5 + 96 = 101 m. The margin is well beyond the light box's 44 m half-width, because a
        // block outside the box can still throw its shadow into it.
        if (std::hypot(b.pos.x - centre.x, b.pos.y - centre.y) > std::max(b.size.x, b.size.y) * 0.5f + 96.0f) continue;
        SetMat4(sp, "uModel", glm::scale(glm::translate(glm::mat4(1.0f), b.pos), b.size));
        meshes.Draw(b.shape);
    }

    ShaderProgram& ssp = *shadowSkinProgram;
    ssp.Use();
    SetMat4(ssp, "uLightVP", lightVP);
    const Boss& bs = world.boss;
    // A defeated boss stays for 1.35 s. RenderWorld tests the same condition for the visible
    // model, so the model and its shadow disappear in the same frame; change both together.
    const bool bossShown = bs.active && (bs.alive || boss.defeatedFor < 1.35f) && loaded[kBossSentinel];
    // How far the frame lies between the last two simulation steps: half a step accumulated gives
    // 0.5. The cap at 1 keeps objects from being drawn beyond their latest position.
    const float alpha = std::min(accumulator / kStep, 1.0f);
    if (bossShown) {
        const glm::vec3 pos = Mix(bs.prevPos, bs.pos, alpha);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
        m = glm::rotate(m, glm::radians(bs.yaw + 90.0f), glm::vec3(0, 0, 1));
        DrawShadowModel(models[kBossSentinel], glm::scale(m, glm::vec3(3.35f)));
    }
    for (const SceneryItem& item : world.level.scenery) {
        if (item.kind == "island_cliff" || item.kind == "boat") continue;
        const float largest = std::max({item.scale.x, item.scale.y, item.scale.z});
        if (std::hypot(item.pos.x - centre.x, item.pos.y - centre.y) > largest * 0.6f + 82.0f) continue;
        // Bob and tilt are passed as zero, so a palm's shadow holds still while the palm itself
        // sways.
        if (Vorn::Models::SkinnedModel* model = SceneryModelOf(item))
            DrawShadowModel(*model, SceneryMatrix(item, 0.0f, 0.0f));
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Picks the boss's clip, advances the cross-fade and writes the blended pose into the model, ready
// for the draw that follows. Each call moves the animation on by dt, so it should run once per
// frame; a dt of 0 holds the pose.
void Session::PoseBoss(float dt) {
    Vorn::Models::SkinnedModel& m = models[kBossSentinel];
    if (m.clips.empty()) return;
    const Boss& bs = world.boss;
    // Clip indices may be negative when the model lacks a clip, so an index out of range counts as
    // zero length instead of being read.
    auto duration = [&](int clip) { return clip >= 0 && clip < static_cast<int>(m.clips.size()) ? m.clips[clip].duration : 0.0f; };
    // A forced clip bypasses the state logic and the fade. forcedTime is a fraction of the clip:
    // 0.25 of a 2 s clip shows the pose at 0.5 s. An unknown name falls back to idle, and without
    // idle the pose is left as it was.
    if (!boss.forcedClip.empty()) {
        int clip = m.FindClip(boss.forcedClip);
        if (clip < 0) clip = boss.idle;
        if (clip < 0) return;
        boss.current = boss.previous = clip;
        boss.currentLoop = false;
        boss.blend = 1.0f;
        boss.currentTime = std::clamp(boss.forcedTime, 0.0f, 1.0f) * duration(clip);
    } else {
        int clip = boss.idle;
        // e is a position in the clip as a fraction, where a negative value means that time simply
        // runs on; f is the playback rate for that case.
        float blend = 0.16f, e = -1.0f, f = 1.0f;
        bool loop = true;
        // The distance covered in the last simulation step divided by the step's length, so it
        // does not depend on the frame rate. Height is ignored.
        const float speed = std::hypot(bs.pos.x - bs.prevPos.x, bs.pos.y - bs.prevPos.y) / kStep;
        // The order sets the priority: defeat over stagger, stagger over walking, and idle when
        // nothing else applies. A state whose clip is missing falls through to the next test.
        if (!bs.alive && boss.defeat >= 0) {
            clip = boss.defeat;
            blend = 0.08f;
            loop = false;
            // The position comes from defeatedFor and is not accumulated, so the clip stops on its
            // last pose: 1 s into a 2 s clip gives 0.5, and from 2 s on it stays at 1. The lower
            // bound of 0.1 avoids dividing by a zero duration.
            e = std::clamp(boss.defeatedFor / std::max(0.1f, duration(clip)), 0.0f, 1.0f);
        } else if (bs.staggerTimer > 0.0f && boss.stagger >= 0) {
            clip = boss.stagger;
            blend = 0.1f;
        } else if (speed > 0.35f && boss.walk >= 0) {
            clip = boss.walk;
            // Matches the steps to the ground speed: 2.2 m/s plays at normal rate, 1.1 m/s would
            // give 0.5 and is held at 0.78, and 3.3 m/s would give 1.5 and is held at 1.35.
            f = std::clamp(speed / 2.2f, 0.78f, 1.35f);
        }
        // The outgoing clip's state must be saved before current is overwritten. Only one outgoing
        // clip is kept, so a change in the middle of a fade drops the older one.
        if (clip != boss.current) {
            boss.previous = boss.current;
            boss.previousTime = boss.currentTime;
            boss.previousLoop = boss.currentLoop;
            boss.current = clip;
            boss.currentTime = 0.0f;
            boss.currentLoop = loop;
            // The minimum keeps the division by blendDuration below away from zero.
            boss.blendDuration = std::max(0.04f, blend);
            boss.blend = 0.0f;
        }
        if (e >= 0.0f && clip >= 0) boss.currentTime = e * duration(clip);
        else boss.currentTime += f * dt;
        // The outgoing clip keeps playing during the fade so that it does not freeze. With a
        // duration of 0.16 s, a 16 ms frame adds 0.1 and the fade takes ten frames.
        if (boss.blend < 1.0f) {
            boss.previousTime += dt;
            boss.blend = std::min(boss.blend + dt / boss.blendDuration, 1.0f);
        }
    }
    // The weight is eased with smoothstep, so the fade starts and ends gently: 0.25 becomes about
    // 0.16, and 0.5 stays 0.5.
    const float w = boss.blend;
    m.BlendPose(boss.current, boss.currentTime, boss.currentLoop, boss.previous, boss.previousTime, boss.previousLoop,
                w * w * (3.0f - 2.0f * w));
}

// Draws one frame into the frame buffer bound on entry. The steps depend on their order: shadows
// supply lightVP and the depth texture, the sky goes behind everything, and each program's
// uniforms are set before its draws.
void Session::RenderWorld(int width, int height) {
    const Style& s = world.style;
    const float alpha = std::min(accumulator / kStep, 1.0f);
    const Player& pl = world.player;
    const glm::vec3 playerPos = Mix(pl.prevPos, pl.pos, alpha);
    // During a hit stop the boss's animation and its defeat timer stand still, while motion driven
    // by clock goes on.
    const float dtBoss = world.hitStop > 0.0f ? 0.0f : frameTime;
    // Has to come before ShadowPass, which reads defeatedFor to decide whether the boss still
    // casts a shadow.
    if (world.boss.active && !world.boss.alive) boss.defeatedFor += dtBoss;
    else boss.defeatedFor = 0.0f;

    // 1. Shadow map.
    if (shadowReady) ShadowPass(playerPos + glm::vec3(0.0f, 0.0f, 4.0f));

    // 2-3. Target and camera.
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glClear respects the depth mask, so depth writes must be on before the clear or the old
    // depths would remain.
    glDepthMask(GL_TRUE);
    glClearColor(s.sky_horizon.x, s.sky_horizon.y, s.sky_horizon.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::mat4 projection = WorldProjection(camera.fov, width, height);
    const glm::mat4 view = camera.View();
    viewProjection = projection * view;

    // 4. Sky.
    glDepthMask(GL_FALSE);
    // The depth buffer has just been cleared to 1.0. LEQUAL lets fragments at exactly that depth
    // through where LESS would reject them, and with depth writes off everything drawn later
    // covers the sky.
    glDepthFunc(GL_LEQUAL);
    ShaderProgram& sky = *skyProgram;
    sky.Use();
    SetMat4(sky, "uViewRot", camera.SkyView());
    SetMat4(sky, "uProj", projection);
    SetVec3(sky, "uZenith", s.sky_zenith);
    SetVec3(sky, "uHorizon", s.sky_horizon);
    SetVec3(sky, "uCloudColor", s.cloud_color);
    SetVec3(sky, "uSunDir", s.sun_dir);
    glUniform1i(sky.Uniform("uSky"), 0);
    glUniform1f(sky.Uniform("uDrift"), s.sky_drift * clock);
    // Starts at 0 and is raised only when the painting is found, so a style without one does not
    // keep the flag from an earlier frame.
    glUniform1i(sky.Uniform("uHasSky"), 0);
    if (auto it = sceneryTextures.find(s.sky_painting); it != sceneryTextures.end()) {
        it->second->Bind(0);
        glUniform1i(sky.Uniform("uHasSky"), 1);
    }
    meshes.Draw(kMeshBox);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);

    // 5-6. Main program.
    if (shadowReady) {
        // The shadow map goes on unit 1, where both the main and the skinned program point
        // uShadowMap. Unit 0 is made active again for the binds that follow.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowMap.DepthTexture());
        glActiveTexture(GL_TEXTURE0);
    }
    ShaderProgram& p = *mainProgram;
    p.Use();
    SetMat4(p, "uView", view);
    SetMat4(p, "uProj", projection);
    SetVec3(p, "uEye", camera.eye);
    SetVec3(p, "uSunDir", s.sun_dir);
    SetVec3(p, "uSunColor", s.sun_color);
    SetVec3(p, "uShadowBounce", s.shadow_bounce);
    SetVec3(p, "uFogColor", s.fog_color);
    glUniform2f(p.Uniform("uFogRange"), s.fog_start, s.fog_end);
    SetUniform4(p, "uToonParams", s.toon_lo, s.toon_hi, s.shadow_floor, s.hero_rim);
    glUniform1f(p.Uniform("uTime"), clock);
    const auto& shore = world.level.shore;
    const auto& hull = world.level.hull;
    // The hull rectangle follows the first moving block: if that block is 0.5 m from its home in
    // x, the hull shifts by 0.5 too. Other moving blocks are not considered, and without one the
    // shift is zero.
    float sway = 0.0f;
    for (const Block& b : world.level.blocks)
        if (b.moving) {
            sway = b.pos.x - b.home.x;
            break;
        }
    SetUniform4(p, "uShore", shore[0], shore[1], shore[2], shore[3]);
    SetUniform4(p, "uHull", hull[0] + sway, hull[1], hull[2], hull[3]);
    glUniform1f(p.Uniform("uPavingScale"), world.level.paving.metres);
    glUniform1i(p.Uniform("uHasPaving"), 0);
    if (!world.level.paving.texture.empty()) {
        if (auto it = sceneryTextures.find(world.level.paving.texture); it != sceneryTextures.end()) {
            it->second->Bind(2);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(p.Uniform("uHasPaving"), 1);
        }
    }
    glUniform1i(p.Uniform("uPaving"), 2);
    SetMat4(p, "uLightVP", lightVP);
    glUniform1i(p.Uniform("uHasShadow"), shadowReady ? 1 : 0);
    glUniform1i(p.Uniform("uShadowMap"), 1);

    // 7. Blocks, the buildings with their façade looks.
    const std::vector<int> looks = FacadeLooks(world.level.blocks);
    // looks runs parallel to blocks, so the index must count hidden blocks as well.
    for (size_t i = 0; i < world.level.blocks.size(); ++i) {
        const Block& b = world.level.blocks[i];
        if (b.hidden) continue;
        glUniform1i(p.Uniform("uFacade"), looks[i]);
        DrawMesh(glm::scale(glm::translate(glm::mat4(1.0f), b.pos), b.size), b.color, b.mat, 1.0f, b.shape, 0);
    }
    // The pennants and ropes go through the same program and would otherwise take on the last
    // block's façade look.
    glUniform1i(p.Uniform("uFacade"), -1);

    // 8. Pennant lines.
    const glm::vec3 gold = StyleColour(s, "pennant_gold", {0.96f, 0.82f, 0.25f});
    const glm::vec3 blue = StyleColour(s, "pennant_blue", {0.22f, 0.64f, 0.95f});
    for (const Pennant& line : world.level.pennants) {
        const glm::vec3 d = line.b - line.a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float heading = std::atan2(d.y, d.x);
        for (int i = 1; i <= line.count; ++i) {
            // Dividing by count + 1 spaces the pennants evenly and leaves both ends free: a count
            // of 3 gives 0.25, 0.5 and 0.75. A count of 0 draws the rope alone.
            const float t = static_cast<float>(i) / static_cast<float>(line.count + 1);
            // A parabola that is zero at both ends and 0.65 m at the middle; at t = 0.25 the
            // pennant hangs about 0.49 m below the straight line.
            const float sag = 4.0f * t * (1.0f - t) * 0.65f;
            const glm::vec3 pos = Mix(line.a, line.b, t) - glm::vec3(0.0f, 0.0f, sag);
            // Swings up to 14 degrees either way. The 1.1 per pennant puts neighbours out of step
            // with each other.
            const float flutter = std::sin(1.1f * i + 4.5f * clock) * glm::radians(14.0f);
            // The factors act on the mesh in reverse order: scale, the quarter turn about y, the
            // flutter about the line's own axis, the heading and last the position. Swapping the
            // flutter and the heading would swing the pennants about the world's x axis.
            glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
            m = glm::rotate(m, heading, glm::vec3(0, 0, 1));
            m = glm::rotate(m, flutter, glm::vec3(1, 0, 0));
            m = glm::rotate(m, glm::radians(-90.0f), glm::vec3(0, 1, 0));
            DrawMesh(glm::scale(m, glm::vec3(0.42f, 0.04f, 0.34f)), i % 2 ? gold : blue, 9, 1.0f, kMeshPyramid, 0);
        }
        // The rope is a single straight box between the ends, lowered by a fixed 0.42 m, while the
        // pennants' drop varies from 0 to 0.65 m.
        glm::mat4 rope = glm::translate(glm::mat4(1.0f), (line.a + line.b) * 0.5f - glm::vec3(0.0f, 0.0f, 0.42f));
        rope = glm::rotate(rope, heading, glm::vec3(0, 0, 1));
        DrawMesh(glm::scale(rope, glm::vec3(length, 0.03f, 0.03f)), {0.18f, 0.22f, 0.28f}, 9, 1.0f, kMeshBox, 0);
    }

    // 9. Skinned models.
    SetWorldUniforms(view, projection);
    auto place = [](glm::vec3 pos, float yawDegrees) {
        return glm::rotate(glm::translate(glm::mat4(1.0f), pos), glm::radians(yawDegrees + 90.0f), glm::vec3(0, 0, 1));
    };
    for (const Enemy& e : world.enemies) {
        if (!e.active || e.hp <= 0.0f) continue;
        const int slot = e.turret ? kEnemyTurret : kEnemyScout;
        if (!loaded[slot]) continue;
        glm::mat4 m = place(Mix(e.prevPos, e.pos, alpha), e.yaw);
        if (!e.turret) m = glm::rotate(m, glm::radians(std::sin(1.4f * e.phase) * 8.0f), glm::vec3(0, 1, 0));
        // Enemies of one kind share a model, so the pose is evaluated again before each draw. They
        // all use the same clock and therefore animate in step; only the scouts' rocking differs,
        // through phase.
        models[slot].EvaluatePose(0, clock, true, 1.0f);
        DrawSkinnedModel(models[slot], glm::scale(m, glm::vec3(e.turret ? 1.55f : 1.32f)), glm::vec3(1.0f), 0.0f);
    }
    for (const PropState& prop : world.props) {
        const int slot = prop.crate ? kPropCrate : kPropCan;
        if (!prop.alive || !loaded[slot]) continue;
        const bool hit = prop.timer > 0.0f;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), Mix(prop.prevPos, prop.pos, alpha) - glm::vec3(0.0f, 0.0f, prop.r));
        m = glm::rotate(m, prop.spin, glm::normalize(prop.crate ? glm::vec3(0.2f, 0.3f, 0.8f) : glm::vec3(0.4f, 0.8f, 0.3f)));
        DrawSkinnedModel(models[slot], glm::scale(m, glm::vec3((prop.crate ? 2.1f : 2.3f) * prop.r)),
                         glm::vec3(hit ? 2.2f : 1.0f), hit && prop.crate ? 0.5f : 0.0f);
    }
    for (const SceneryItem& item : world.level.scenery) {
        Vorn::Models::SkinnedModel* model = SceneryModelOf(item);
        if (!model) continue;
        float bob = 0.0f, tilt = 0.0f;
        // The position enters the phase so that palms standing apart in x do not sway together;
        // the boats below do the same for bob and tilt.
        if (item.kind == "palm") tilt = std::sin(0.4f * item.pos.x + 1.8f * clock) * 1.6f;
        if (item.kind == "boat") {
            bob = std::sin(0.35f * item.pos.x + 1.6f * clock) * 0.14f;
            tilt = std::sin(0.2f * item.pos.y + 1.15f * clock) * 3.2f;
        }
        DrawSkinnedModel(*model, SceneryMatrix(item, bob, tilt), glm::vec3(1.0f), 0.0f);
    }
    if (loaded[kPropBeacon]) {
        for (const Relay& r : world.relays) {
            if (!r.alive) continue;
            const bool hit = r.hitTimer > 0.0f;
            glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), r.pos), 0.45f * clock, glm::vec3(0, 0, 1));
            DrawSkinnedModel(models[kPropBeacon], glm::scale(m, glm::vec3(2.85f)),
                             hit ? glm::vec3(2.4f, 2.6f, 2.8f) : glm::vec3(1.0f), hit ? 0.65f : 0.0f);
        }
    }
    const Boss& bs = world.boss;
    if (bs.active && (bs.alive || boss.defeatedFor < 1.35f) && loaded[kBossSentinel]) {
        // Must come before the draw, which uploads the palette this call writes. It runs only
        // while the boss is shown, so its clips do not advance otherwise.
        PoseBoss(dtBoss);
        const glm::vec3 tint = bs.alive ? glm::vec3(1.0f) : glm::vec3(0.75f, 0.78f, 0.85f);
        const float yaw = bs.prevPos == bs.pos ? bs.yaw : bs.shownYaw;
        DrawSkinnedModel(models[kBossSentinel], glm::scale(place(Mix(bs.prevPos, bs.pos, alpha), yaw), glm::vec3(3.35f)),
                         tint, 0.0f);
    }
    SetWorldUniforms(view, projection);
    DrawHeroAndProps(alpha);
    vfx.Draw(world.style, view, projection, camera.eye, world.boss, world);
    // Leaves no vertex array or program bound, so later code cannot change this pass's objects by
    // accident.
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace Corvane
