// Lighting uniforms and the sun's two-layer shadow map.
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Veyl/Render/Lighting.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Gives how far the loop has run, from 0 at the start to 1 at the end: 150 of 600 seconds left
// gives 1 - 0.25 = 0.75. Scenes without the day cycle, or with no active loop, stay at 0. The
// lower bound on the length avoids a division by zero.
float Session::DuskFactor(const SceneData& scene) const {
    if (!scene.day_night_cycle || !loopActive) return 0.0f;
    return std::clamp(1.0f - loopRemaining / std::max(loopLength, 1.0f), 0.0f, 1.0f);
}

// Program s must be in use before the call, since the light arrays go through plain glUniform
// calls, which act on the current program. The matrix has to be the one RenderShadowMap returned,
// or shadows would not line up with their casters.
void Session::SetLightingUniforms(ShaderProgram& s, const SceneData& scene, const glm::vec3& cameraPos,
                                  const glm::mat4& lightVP) {
    // At full dusk the scene's sun and ambient colours keep 15 percent of their weight and the fog
    // 10 percent; the rest comes from the fixed dusk colours. A sun red of 1.0 becomes 0.15 + 0.85
    // * 0.28 = 0.388. At zero dusk the scene's own values pass unchanged.
    const float d = DuskFactor(scene), l = 0.9f * d, m = 0.85f * d, t = 1.0f - m;
    const glm::vec3 sun = V(scene.sun_color) * t + m * glm::vec3(0.28f, 0.17f, 0.10f);
    const glm::vec3 sky = V(scene.ambient_sky) * t + m * glm::vec3(0.11f, 0.12f, 0.15f);
    const glm::vec3 ground = V(scene.ambient_ground) * t + m * glm::vec3(0.06f, 0.06f, 0.07f);
    const glm::vec3 fog = V(scene.fog_color) * (1.0f - l) + l * glm::vec3(0.09f, 0.09f, 0.10f);
    const glm::vec3 sunDir = V(scene.sun_dir);
    s.SetVec3("uCamPos", &cameraPos[0]);
    s.SetVec3("uSunDir", &sunDir[0]);
    s.SetVec3("uSunColor", &sun[0]);
    s.SetVec3("uAmbientSky", &sky[0]);
    s.SetVec3("uAmbientGround", &ground[0]);
    s.SetMat4("uLightVP", &lightVP[0][0]);
    // The same two limits as the early return in RenderShadowMap. They must change together, or
    // the shader would sample a map that was not drawn this frame.
    s.SetInt("uHasShadow", shadowQuality > 0 && scene.shadow_strength > 0.001f);
    s.SetInt("uReceiveShadow", 1);
    s.SetFloat("uShadowStrength", scene.shadow_strength);
    // One texel in texture coordinates; a 2048 map gives about 0.00049. The floor of 256 keeps the
    // divisor above zero.
    s.SetFloat("uShadowTexel", 1.0f / float(std::max(shadowMapSize, 256)));
    // Qualities 1, 2 and 3 become 0, 1 and 2, and quality 0 stays at 0.
    s.SetInt("uShadowPcf", std::max(shadowQuality - 1, 0));
    s.SetInt("uShadowMap", 1);
    s.SetVec3("uFogColor", &fog[0]);
    s.SetFloat("uFogStart", scene.fog_start);
    s.SetFloat("uFogEnd", scene.fog_finish);
    s.SetFloat("uFogExp", scene.fog_exp);
    s.SetInt("uVoidEnable", scene.void_enabled ? 1 : 0);
    s.SetFloat("uVoidZ", scene.void_z);
    s.SetFloat("uVoidFade", scene.void_fade);
    const glm::vec3 voidColour = V(climax ? scene.fracture_mist : scene.void_color);
    s.SetVec3("uVoidColor", &voidColour[0]);
    // The arrays below have a fixed size, so lights past kMaxLights are left out, in scene order.
    const int count = static_cast<int>(std::min(scene.lights.size(), kMaxLights));
    s.SetInt("uLightCount", count);
    glm::vec3 pos[kMaxLights], col[kMaxLights];
    float rad[kMaxLights];
    for (int i = 0; i < count; ++i) {
        const LightDef& light = scene.lights[static_cast<size_t>(i)];
        // The factor dims the colour only; the radius stays, so a flickering light keeps its
        // reach. The index is passed along with the clock, so it must stay the light's place in
        // the scene list.
        const float k = LightFactor(light.flicker, light.tag, i, clock, d, ringLevel);
        pos[i] = V(light.pos);
        col[i] = V(light.color) * k;
        rad[i] = light.radius;
    }
    if (count > 0) {
        glUniform3fv(s.Uniform("uLightPos[0]"), count, &pos[0][0]);
        glUniform3fv(s.Uniform("uLightCol[0]"), count, &col[0][0]);
        glUniform1fv(s.Uniform("uLightRad[0]"), count, rad);
    }
}

// Draws in two layers. Map 1 holds the scenery and is redrawn only when its key changes; map 0
// gets a copy of it on every call, then the pickups, NPCs and protagonist on top. It returns the
// light matrix, or identity when shadows are off, and leaves map 0 bound with its viewport, so the
// caller must set its own target afterwards.
glm::mat4 Session::RenderShadowMap(const SceneData& scene, const glm::vec3& cameraPos) {
    if (shadowQuality <= 0 || scene.shadow_strength <= 0.001f) return glm::mat4(1.0f);
    const int size = ShadowMapSizeFor(shadowQuality);
    // Resizing discards the stored depth, so the static layer has to be marked invalid with it.
    if (size != shadowMapSize || shadowMaps[0].DepthTexture() == 0 || shadowMaps[1].DepthTexture() == 0) {
        shadowMapSize = size;
        for (Vorn::Gl::RenderTarget& map : shadowMaps) map.Resize(size, size);
        staticShadowValid = false;
    }
    const bool follow = scene.shadow_follows_player;
    // The height is pinned to 0.5 while following, so climbing or crouching does not shift the
    // shadow box.
    const glm::vec3 centre = follow ? glm::vec3(playerPos.x, 0.5f, playerPos.z) : V(scene.shadow_center);
    const glm::vec3 u = glm::normalize(V(scene.shadow_dir));
    // Half the width of the light's box, never below 4. Following adds 1.5, which covers the 1.25
    // the player may drift before the static layer is redrawn. A radius of 12 gives 13.5.
    const float v = std::max((follow ? 1.5f : 0.0f) + scene.shadow_radius, 4.0f);
    const bool peel = Peeled();
    // The static layer is reused only while everything that shaped it is unchanged. With the
    // editor open it is redrawn on every call, so edited props show at once.
    bool keep = staticShadowValid && !editor.open && shadowKeyScene == sceneIndex && shadowKeySize == size &&
                shadowKeyPeel == peel && shadowKeyClimax == climax && glm::length(u - shadowKeyDir) <= 0.0025f;
    if (keep && follow && glm::length(centre - shadowKeyCentre) > 1.25f) keep = false;

    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    // Depth writes must be on before the clear below, because glClear obeys the depth mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ShaderProgram& sh = *shadowShader;
    if (!keep) {
        // A nearly vertical light would be parallel to the usual up vector, and lookAt cannot
        // build a view from that, so -Z takes its place.
        const glm::vec3 up = std::abs(u.y) > 0.96f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
        // With v = 10 the light sits 18 units from the centre and sees from 0.5 to 45, so casters
        // on both sides of the centre fit. The matrix changes only in this branch: the moving
        // casters must use the one the stored layer was drawn with.
        const glm::mat4 view = glm::lookAt(centre + u * 1.8f * v, centre, up);
        lightViewProj = glm::ortho(-v, v, -v, v, 0.5f, 4.5f * v) * view;
        shadowKeyScene = sceneIndex;
        shadowKeySize = size;
        shadowKeyPeel = peel;
        shadowKeyClimax = climax;
        shadowKeyCentre = centre;
        shadowKeyDir = u;
        staticShadowValid = !editor.open;
        ++staticShadowRedraws;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowMaps[1].Framebuffer());
        glDisable(GL_CULL_FACE);
        glClear(GL_DEPTH_BUFFER_BIT);
        sh.Use();
        sh.SetMat4("uLightVP", &lightViewProj[0][0]);
        sh.SetInt("albedoMap", 0);
        const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
        if (map.loaded) map.DrawShadowCasters(sh, textures, peel, climax);
        sh.SetInt("uHasBones", 0);
        const auto planes = FrustumPlanes(lightViewProj);
        for (const PropDef& prop : scene.props) {
            // Pickups are left to the second layer, which is drawn anew on each call.
            if (prop.shape == "collider" || !prop.cast_shadow || PropDef::IsPickup(prop) || !PropActive(prop))
                continue;
            const glm::mat4 M = PropModelMatrix(prop, cameraPos);
            if (prop.model.empty()) {
                glDisable(GL_CULL_FACE);
                sh.SetFloat("uAlphaCutoff", prop.alpha_cutoff);
                sh.SetInt("uIsSkin", 0);
                // The texture matters only for cut-out shapes, where its alpha decides which
                // texels cast a shadow.
                sh.SetInt("useTexture", prop.alpha_cutoff > 0);
                if (prop.alpha_cutoff > 0) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, textures.Get(prop.tex));
                }
                sh.SetMat4("model", &M[0][0]);
                DrawPrimitiveForShape(prop.shape);
                continue;
            }
            Vorn::Models::SkinnedModel* model = GetModel(prop.model);
            if (!model) continue;
            // A bounding sphere from half the box diagonal and the largest scale: a 2 x 4 x 4 box
            // has a diagonal of 6, so r is 3, or 6 at scale 2. Using the largest axis keeps
            // unevenly scaled props from being culled too early.
            const float r = glm::length(model->boundsMax - model->boundsMin) * 0.5f *
                            std::max({std::abs(prop.scale.x), std::abs(prop.scale.y), std::abs(prop.scale.z)});
            const glm::vec3 c = glm::vec3(M * glm::vec4((model->boundsMin + model->boundsMax) * 0.5f, 1.0f));
            if (SphereOutside(planes, c, r, 1.1f)) continue;
            // Culling is set for each model, since the prop before it may have left it in either
            // state.
            if (PropDef::IsDoubleSided(prop)) glDisable(GL_CULL_FACE);
            else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            sh.SetFloat("uAlphaCutoff", prop.alpha_cutoff);
            sh.SetInt("uIsSkin", 1);
            model->Draw(sh, M, "", 0);
        }
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowMaps[1].Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowMaps[0].Framebuffer());
    // The copy covers the whole of map 0, so that needs no clear. OpenGL allows only GL_NEAREST
    // for depth, and both maps must share one depth format.
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMaps[0].Framebuffer());
    sh.Use();
    sh.SetMat4("uLightVP", &lightViewProj[0][0]);
    sh.SetInt("albedoMap", 0);
    sh.SetInt("uHasBones", 0);
    sh.SetInt("uIsSkin", 1);
    sh.SetFloat("uAlphaCutoff", 0.0f);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const PropDef& prop : scene.props) {
        if (!PropDef::IsPickup(prop) || !prop.cast_shadow || prop.model.empty() || !PropActive(prop)) continue;
        Vorn::Models::SkinnedModel* model = GetModel(prop.model);
        if (model) model->Draw(sh, PropModelMatrix(prop, cameraPos), "", 0);
    }
    DrawNpcs(sh, scene, true);
    // The body casts no shadow once the camcorder or the watch is raised far enough, or while a
    // tape loads.
    if (protagonist && raiseBlend < 0.7f && watchRaise < 0.45f && !tapeLoading) {
        sh.SetInt("uHasBones", !protagonist->bones.empty());
        // The model is turned half a circle from bodyYaw.
        const glm::mat4 M = glm::rotate(glm::translate(glm::mat4(1.0f), playerPos), bodyYaw + 3.14159265f,
                                        glm::vec3(0, 1, 0));
        protagonist->Draw(sh, M, "", 0);
    }
    glDisable(GL_CULL_FACE);
    return lightViewProj;
}

}  // namespace Veyl
