// The world pass: camera, shadow map, map, wires, clock, props, NPCs and the protagonist.
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Veyl/Render/Lighting.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

// Draws one frame of the current scene. DrawWorld places the camera, renders the shadow map,
// clears the scene target, then lays down the map and opaque props under the world shader and the
// model props and characters under the skinned one, with the see-through parts after them and
// ComposeHud at the end. The passes share a WorldPass that DrawWorld fills as it goes. They also
// share GL state and uniforms that persist from draw to draw, so a pass that changes one either
// restores it or leaves it for the next to set.
constexpr float kPi = 3.14159265358979f;
glm::vec3 V(const Vec3& v) { return {v.x, v.y, v.z}; }

// Sets what the opaque and see-through passes have in common. Alpha, cut-off, unlit, shadow and
// shine differ between the two and are left to the caller; one not set keeps the value of the draw
// before.
void SetPrimitiveMaterial(ShaderProgram& w, const PropDef& prop, const glm::mat4& M) {
    w.SetMat4("uModel", &M[0][0]);
    w.SetInt("uUvMode", prop.uv_world ? 1 : 0);
    w.SetVec2("uUvScale", prop.uv_scale[0], prop.uv_scale[1]);
    const glm::vec3 colour = V(prop.color), emissive = V(prop.emissive);
    w.SetVec3("uColor", &colour[0]);
    w.SetVec3("uEmissive", &emissive[0]);
}

}  // namespace

// Hides NPCs of the observer kind alone. On tape 1 it shows until its state reaches 3; on tape 2
// only in the climax at state 1 or 2, the same test that lights the rift glow in UseWorldShader,
// so the two must change together.
bool Session::NpcVisible(const NpcDef& npc) const {
    if (npc.kind != "observer") return true;
    if (playbackTape == 1) return observerState < 3;
    if (playbackTape == 2) return climax && (observerState == 1 || observerState == 2);
    return true;
}

void Session::DrawClockHands(ShaderProgram& shader) {
    const SceneData& apartment = data.scenes[0];
    const PropDef* clockProp = nullptr;
    for (const PropDef& p : apartment.props)
        if (p.tag == "wall_clock") {
            clockProp = &p;
            break;
        }
    // The loader refuses an apartment without its clock; the editor can still delete it.
    if (!clockProp) return;
    const glm::mat4 base = PropModelMatrix(*clockProp, glm::vec3(0.0f));
    const float t = wallClockSec;
    // Negative angles turn the hands clockwise seen from +Z. The divisors are the seconds in 12
    // hours, an hour and a minute: at 10800 s (three o'clock) the hour hand stands at minus a
    // quarter turn, and the other two have made whole turns and point up.
    const float angles[3] = {-2 * kPi * t / 43200.0f, -2 * kPi * t / 3600.0f, -2 * kPi * t / 60.0f};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.Get("white"));
    for (int k = 0; k < 3; ++k) {
        const ClockHand& hand = data.tuning.clock_hands[static_cast<size_t>(k)];
        const glm::vec3 size = V(hand.size), colour = V(hand.color);
        // The steps reach a vertex in reverse: the box is scaled, pushed up by 0.42 of its length,
        // turned, then set at the hand's depth on the clock. The push has to act before the turn,
        // or the hand would spin about its own middle.
        glm::mat4 M = glm::translate(base, glm::vec3(0, 0, hand.z));
        M = glm::rotate(M, angles[k], glm::vec3(0, 0, 1));
        M = glm::translate(M, glm::vec3(0, 0.42f * size.y, 0));
        M = glm::scale(M, size);
        shader.SetMat4("uModel", &M[0][0]);
        shader.SetVec3("uColor", &colour[0]);
        shader.SetFloat("uUnlit", 0.0f);
        shader.SetFloat("uStaticMode", 0.0f);
        DrawPrimitiveForShape("box");
    }
}

// Camera: third person with collision, blending into the eyes (the editor's fly camera or a
// trailer's over it); the view, projection and eye set, the eye blend returned.
float Session::PlaceWorldCamera(const SceneData& scene, glm::vec3& camPoint) {
    const Tuning& tu = data.tuning;
    // Zero in a scene's camera fields means not set, and the tuning's value stands in. The default
    // shoulder offset applies indoors only; outdoors it is 0.
    const float D = scene.cam_dist > 0 ? scene.cam_dist : (scene.indoor ? tu.cam_dist_indoor : tu.cam_dist_outdoor);
    const float S = scene.cam_shoulder != 0 ? scene.cam_shoulder : (scene.indoor ? tu.cam_shoulder_offset : 0.0f);
    const float H = (scene.cam_look_h > 0 ? scene.cam_look_h : tu.cam_look_height) - 0.42f * crouch;
    float F = scene.cam_fov > 0 ? scene.cam_fov : tu.cam_fov;
    // Raising blends the field of view towards 50 degrees: from 60, a raiseBlend of 0.5 gives 55.
    F = (1 - raiseBlend) * F + 50 * raiseBlend;
    const glm::vec3 P = playerPos + glm::vec3(0, H, 0);
    const glm::vec3 R(std::cos(camYaw), 0, -std::sin(camYaw));
    auto sweep = [&](const glm::vec3& o, const glm::vec3& d, float maxDist) {
        return RayDistance(o, d, maxDist, 0.12f, false);
    };
    // The sweep runs 0.08 past the offset and the result is pulled back by as much, which keeps
    // the shoulder point off the wall. With an offset of 0.4 and a wall at 0.3 it lands at 0.22; a
    // wall nearer than 0.08 gives 0, not a step to the other side.
    const glm::vec3 shoulder = P + R * std::max(sweep(P, R, S + 0.08f) - 0.08f, 0.0f);
    // Unit vector from the player back towards the camera, so the sweep along it yields a true
    // distance.
    const glm::vec3 B(std::sin(camYaw) * std::cos(camPitch), std::sin(camPitch), std::cos(camYaw) * std::cos(camPitch));
    const float free = sweep(shoulder, B, D);
    // Eased by the game step, not the frame's wall time, so a fixed-step run ends the same way.
    const float e = std::exp(-tu.cam_return_rate * stepSec);
    // The outer min pulls the camera in at once when something blocks it, while the way back out
    // is eased. With e at 0.9, a distance of 1 and 3 free, the next value is 1.2; if free drops to
    // 0.5, it is 0.5 in the same step.
    camDistance = std::min(e * camDistance + (1 - e) * free, free);
    const float r = tu.player_radius;
    // m is the eye blend: 0 is third person, 1 is in the eyes. Each reason to move in proposes a
    // value and the largest wins: steep pitch, a camera pushed close (full at two player radii,
    // none from four), raising, the watch, a loading tape. The small floors keep the divisions
    // from a zero range.
    float m = Smoothstep01((std::abs(camPitch) - tu.cam_eye_start) / std::max(tu.cam_eye_full - tu.cam_eye_start, 1e-4f));
    m = std::max(m, 1 - Smoothstep01((camDistance - 2 * r) / std::max(2 * r, 1e-4f)));
    m = std::max(m, raiseBlend);
    // A watch_raised of zero or less switches this reason off, which also keeps it from being a
    // divisor.
    if (data.rules.snap_face.watch_raised > 0) m = std::max(m, std::min(watchRaise / data.rules.snap_face.watch_raised, 1.0f));
    if (tapeLoading) m = 1;
    const glm::vec3 E = playerPos + glm::vec3(0, 1.54f - 0.48f * crouch, 0);
    const glm::vec3 forward = -B;
    // At m = 0 this is the shoulder point plus camDistance along B, the very line the sweep
    // tested; at m = 1 it is the eye point E. The shoulder offset fades by 1 - m * m, later than
    // the rest: at m = 0.5 three quarters of it remain.
    const glm::vec3 C = (P - camDistance * forward) * (1 - m) + E * m + (shoulder - P) * (1 - m * m);
    glm::vec3 eye = C, target = C + forward;
    float fov = F;
    if (editor.open) {
        eye = editor.flyPos;
        target = eye + glm::normalize(glm::vec3(-std::sin(editor.yaw) * std::cos(editor.pitch),
                                                std::sin(editor.pitch),
                                                -std::cos(editor.yaw) * std::cos(editor.pitch)));
        fov = 60;
    } else if (trailerCamActive) {
        eye = trailerCamPos;
        target = trailerCamTarget;
        fov = trailerFov;
    }
    viewMatrix = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    projMatrix = glm::perspective(glm::radians(fov), float(sceneWidth) / float(std::max(sceneHeight, 1)), 0.08f, 180.0f);
    // eyePos keeps the game camera even while the editor or a trailer supplies the view; camPoint
    // receives the eye the frame is really drawn from. The returned blend belongs to the game
    // camera too.
    eyePos = C;
    editor.view = viewMatrix;
    editor.projection = projMatrix;
    camPoint = eye;
    return m;
}

// The scene pass begun: its target cleared to the sky (darker at dusk), depth on, the shadow map
// bound; the dusk factor returned.
float Session::BeginScenePass(const SceneData& scene) {
    worldDepthKept = false;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.Framebuffer());
    glViewport(0, 0, sceneWidth, sceneHeight);
    // Even full dusk keeps a tenth of the sky's colour: a red of 0.5 becomes 0.05 + 0.045 = 0.095.
    const float d = DuskFactor(scene), g = 0.9f * d;
    glClearColor(scene.sky_color.x * (1 - g) + 0.05f * g, scene.sky_color.y * (1 - g) + 0.05f * g,
                 scene.sky_color.z * (1 - g) + 0.06f * g, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The shadow map stays on unit 1. Unit 0 is made active again because the later passes bind
    // their textures without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMaps[0].DepthTexture());
    glActiveTexture(GL_TEXTURE0);
    return d;
}

// The world shader in use with the pass's camera, light and the void's rift glow.
void Session::UseWorldShader(const SceneData& scene, const WorldPass& pass) {
    ShaderProgram& w = *worldShader;
    const glm::mat4& viewProj = pass.viewProj;
    const glm::vec3& camPoint = pass.camPoint;
    const glm::mat4& lightVP = pass.lightVP;
    // DrawTransparentPass calls this a second time, since the skinned shader has been in use in
    // between.
    w.Use();
    w.SetMat4("uViewProj", &viewProj[0][0]);
    w.SetInt("uTex", 0);
    w.SetFloat("uTime", static_cast<float>(clock));
    w.SetFloat("uStaticMode", 0.0f);
    SetLightingUniforms(w, scene, camPoint, lightVP);
    if (scene.void_enabled) {
        const bool rift = playbackTape == 2 && climax && (observerState == 1 || observerState == 2);
        // Sent with radius 0 when there is no rift, so a glow from an earlier frame does not
        // linger in the uniform.
        const float glow[4] = {observerPos.x, observerPos.y, observerPos.z, rift ? data.rules.fracture.radius : 0.0f};
        glUniform4fv(w.Uniform("uRiftGlow"), 1, glow);
        const glm::vec3 tint = V(data.rules.fracture.backlight);
        w.SetVec3("uRiftTint", &tint[0]);
    }
}

// A prop's void mode: ignored, mist or swallowed, where the scene has a void.
void Session::SetPropVoidMode(ShaderProgram& w, const SceneData& scene, const PropDef& p) {
    // Without a void the uniform is left untouched. With one it must be set for each prop, or a
    // prop would inherit the mode of the one drawn before it.
    if (!scene.void_enabled) return;
    w.SetInt("uVoidEnable", p.tag == "void_ignore" ? 0 : p.tag == "void_mist" ? 2 : 1);
}

// The map's wires, dark and unlit.
void Session::DrawMapWires(const WorldMap& map) {
    ShaderProgram& w = *worldShader;
    const glm::mat4 I(1.0f);
    const glm::vec3 wire(0.07f), zero(0.0f);
    w.SetMat4("uModel", &I[0][0]);
    w.SetInt("uUvMode", 0);
    w.SetVec2("uUvScale", 1, 1);
    w.SetVec3("uColor", &wire[0]);
    w.SetVec3("uEmissive", &zero[0]);
    w.SetFloat("uAlpha", 1);
    w.SetFloat("uAlphaCutoff", 0);
    w.SetFloat("uUnlit", 0);
    w.SetFloat("uStaticMode", 0);
    w.SetInt("uReceiveShadow", 0);
    glBindTexture(GL_TEXTURE_2D, textures.Get("white"));
    // The index buffer comes with the vertex array, so the null pointer in the draw is an offset
    // of zero.
    glBindVertexArray(map.wireMesh.vao);
    glDrawElements(GL_TRIANGLES, map.wireMesh.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// The opaque primitive props drawn; the model props and the see-through ones listed for their
// passes.
void Session::DrawOpaqueProps(const SceneData& scene, const WorldPass& pass, std::vector<const PropDef*>& modelProps,
                              std::vector<const PropDef*>& transparent) {
    ShaderProgram& w = *worldShader;
    for (const PropDef& prop : scene.props) {
        if (prop.shape == "collider" || !PropActive(prop) || (prop.tag == "player_shadow" && pass.playerAlpha <= 0)) continue;
        // Tested before transparency: a prop with a model goes to the model list even when its
        // alpha is below 0.99. Both lists hold pointers into scene.props, which must not be
        // resized until the frame's passes are done.
        if (!prop.model.empty()) {
            modelProps.push_back(&prop);
            continue;
        }
        // Halos and shadows are see-through by shape, whatever their alpha says.
        if (prop.alpha < 0.99f || prop.additive || prop.shape == "halo" || prop.shape == "shadow") {
            transparent.push_back(&prop);
            continue;
        }
        SetPropVoidMode(w, scene, prop);
        SetPrimitiveMaterial(w, prop, PropModelMatrix(prop, pass.camPoint));
        w.SetFloat("uAlpha", prop.alpha);
        w.SetFloat("uAlphaCutoff", prop.alpha_cutoff);
        w.SetFloat("uUnlit", prop.unlit ? 1.0f : 0.0f);
        w.SetInt("uReceiveShadow", prop.receive_shadow);
        w.SetFloat("uAoBottom", prop.ao_bottom);
        w.SetFloat("uAoTop", prop.ao_top);
        w.SetFloat("uSpec", prop.spec);
        w.SetFloat("uShininess", prop.shininess);
        w.SetFloat("uBump", prop.bump);
        glBindTexture(GL_TEXTURE_2D, textures.Get(prop.tex));
        DrawPrimitiveForShape(prop.shape);
    }
}

// The model props under the skinned shader, culled to the view; the watch with its dial and the
// television with its screen.
void Session::DrawModelProps(const SceneData& scene, const WorldPass& pass, const std::vector<const PropDef*>& modelProps) {
    const Tuning& tu = data.tuning;
    const glm::mat4& viewProj = pass.viewProj;
    const glm::vec3& camPoint = pass.camPoint;
    const glm::mat4& lightVP = pass.lightVP;
    const bool soundstage = pass.soundstage;
    ShaderProgram& k = *skinShader;
    // DrawCharacters relies on this call and on the camera and lighting set below, as it does not
    // select the shader itself. This pass therefore has to run before it even when no model props
    // are listed.
    k.Use();
    k.SetMat4("uViewProj", &viewProj[0][0]);
    k.SetInt("albedoMap", 0);
    SetLightingUniforms(k, scene, camPoint, lightVP);
    k.SetInt("uHasBones", 0);
    const auto planes = FrustumPlanes(viewProj);
    for (const PropDef* pp : modelProps) {
        const PropDef& prop = *pp;
        Vorn::Models::SkinnedModel* model = GetModel(prop.model);
        if (!model) continue;
        const glm::mat4 M = PropModelMatrix(prop, camPoint);
        // Radius of a sphere around the model: half the diagonal of its bounds times the largest
        // scale. Bounds of 2 x 2 x 1 have a diagonal of 3, so a scale of (1, -2, 1) gives 3. The
        // absolute values keep a mirrored prop from getting a negative radius.
        const float rr = glm::length(model->boundsMax - model->boundsMin) * 0.5f *
                         std::max({std::abs(prop.scale.x), std::abs(prop.scale.y), std::abs(prop.scale.z)});
        const glm::vec3 c = glm::vec3(M * glm::vec4((model->boundsMin + model->boundsMax) * 0.5f, 1.0f));
        if (SphereOutside(planes, c, rr, 1.12f)) continue;
        if (PropDef::IsDoubleSided(prop)) glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        if (scene.void_enabled) k.SetInt("uVoidEnable", prop.tag == "void_ignore" ? 0 : prop.tag == "void_mist" ? 2 : 1);
        const glm::vec3 colour = V(prop.color), emissive = V(prop.emissive);
        k.SetVec3("uColor", &colour[0]);
        k.SetVec3("uEmissive", &emissive[0]);
        k.SetFloat("uEmissiveMaskGain", prop.emissive_gain);
        // The void_ignore tag takes precedence over the prop's own unlit flag and sends a third
        // value, 2.
        k.SetFloat("uUnlit", prop.tag == "void_ignore" ? 2.0f : prop.unlit ? 1.0f : 0.0f);
        k.SetFloat("uAlphaCutoff", prop.alpha_cutoff);
        k.SetInt("uReceiveShadow", prop.receive_shadow);
        k.SetFloat("uSpec", prop.spec);
        k.SetFloat("uRim", prop.rim);
        if (prop.interact == "watch") {
            const WatchView& wv = tu.watch_view;
            glm::mat4 G = glm::translate(M, V(wv.preview_dial));
            G = glm::rotate(G, glm::radians(wv.preview_pitch), glm::vec3(1, 0, 0));
            // Only the three axes are scaled, not the position in the fourth column. One unit in
            // the dial's space is then its radius, and the inverse takes world points there: on an
            // unscaled watch with a dial 0.04 across, a point 0.02 from the centre along the face
            // lands at 1.
            for (int col = 0; col < 3; ++col) G[col] *= wv.preview_diameter / 2;
            const glm::mat4 inv = glm::inverse(G);
            const glm::vec3 face = V(wv.face), ink = V(wv.ink), secs = V(wv.seconds);
            k.SetMat4("uGlassFromWorld", &inv[0][0]);
            k.SetVec3("uWatchFace", &face[0]);
            k.SetVec3("uWatchInk", &ink[0]);
            k.SetVec3("uWatchSeconds", &secs[0]);
            k.SetFloat("uWristTime", watchClockSec);
            k.SetInt("uWatch", 1);
            model->Draw(k, M, "", 0);
            // Switched off right after the draw, or the next model would be drawn as a watch too.
            // uNegativeCrt below is handled the same way.
            k.SetInt("uWatch", 0);
        } else if (prop.tag == "apt_tv") {
            // The soundstage picture wins over the loop count; without it the close-up appears
            // from loop tv_anomaly_loop onwards.
            const char* screen = soundstage                                       ? "tv_04xx"
                                 : float(loopCount) < data.rules.tv_anomaly_loop ? "tv_news"
                                                                                  : "tv_news_close";
            k.SetInt("uNegativeCrt", soundstage);
            model->Draw(k, M, "tv_screen", textures.Get(screen));
            k.SetInt("uNegativeCrt", 0);
        } else {
            model->Draw(k, M, "", 0);
        }
    }
}

// The NPCs, then the protagonist, faded through the depth it laid down when the camera is close.
void Session::DrawCharacters(const SceneData& scene, const WorldPass& pass) {
    ShaderProgram& k = *skinShader;
    const float J = pass.playerAlpha;
    // The last model prop may have been double-sided and left culling off, and its colours and
    // material are still in the uniforms, so both are set afresh here.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (scene.void_enabled) k.SetInt("uVoidEnable", 1);
    const glm::vec3 one(1.0f), zero(0.0f);
    k.SetVec3("uColor", &one[0]);
    k.SetVec3("uEmissive", &zero[0]);
    k.SetFloat("uEmissiveMaskGain", 1);
    k.SetFloat("uUnlit", 0);
    k.SetFloat("uAlphaCutoff", 0);
    k.SetInt("uReceiveShadow", 1);
    k.SetFloat("uSpec", 0.08f);
    k.SetFloat("uRim", 0.08f);
    DrawNpcs(k, scene, false);

    if (protagonist && J > 0) {
        if (scene.void_enabled) k.SetInt("uVoidEnable", !climax);
        k.SetInt("uHasBones", !protagonist->bones.empty());
        k.SetFloat("uSpec", 0.12f);
        k.SetFloat("uRim", sceneIndex == 3 ? 0.24f : 0.12f);
        const glm::mat4 M = glm::rotate(glm::translate(glm::mat4(1.0f), playerPos), bodyYaw + kPi, glm::vec3(0, 1, 0));
        // A faded protagonist is drawn twice. The first draw writes depth alone; the second passes
        // only where its depth is equal, so the nearest surface is blended and the limbs and inner
        // faces behind it do not show through. Both draws need the same matrix and pose for the
        // depths to match. At J = 0.25 a pixel is a quarter protagonist and three quarters what
        // stood behind.
        if (J < 1) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            protagonist->Draw(k, M, "", 0);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthFunc(GL_EQUAL);
            glEnable(GL_BLEND);
            glBlendColor(0, 0, 0, J);
            glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
            protagonist->Draw(k, M, "", 0);
            glDisable(GL_BLEND);
            // The usual depth test and blending come back here; with GL_EQUAL left on, the
            // see-through pass would fail against almost everything.
            glDepthFunc(GL_LESS);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            protagonist->Draw(k, M, "", 0);
        }
        k.SetInt("uHasBones", 0);
    }
}

// Transparent pass: the map's see-through parts, then the listed props with their blending.
void Session::DrawTransparentPass(const SceneData& scene, const WorldPass& pass, const WorldMap& map,
                                  const std::vector<const PropDef*>& transparent) {
    ShaderProgram& w = *worldShader;
    const float J = pass.playerAlpha, d = pass.dusk;
    const bool peel = pass.peel, soundstage = pass.soundstage;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Depth is still tested but no longer written: opaque surfaces hide these parts, while the
    // parts do not cut each other out. The props are drawn in the scene's own order, without
    // sorting by distance.
    glDepthMask(GL_FALSE);
    UseWorldShader(scene, pass);
    // The second pair of factors leaves the target's alpha as it was, so see-through draws change
    // colour only.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    if (map.loaded) map.Draw(w, textures, true, scene.void_enabled, peel, climax, soundstage);
    for (const PropDef* pp : transparent) {
        const PropDef& prop = *pp;
        SetPropVoidMode(w, scene, prop);
        if (prop.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        SetPrimitiveMaterial(w, prop, PropModelMatrix(prop, pass.camPoint));
        float alpha = prop.alpha;
        if (prop.tag == "player_shadow") {
            alpha *= J;
            if (scene.void_enabled)
                alpha *= std::clamp((playerPos.z - scene.void_z) / std::max(scene.void_fade, 0.08f), 0.0f, 1.0f);
        }
        if (prop.tag == "dusk_lamp") alpha *= d;
        w.SetFloat("uAlpha", alpha);
        w.SetFloat("uAlphaCutoff", 0);
        w.SetFloat("uUnlit", prop.unlit || prop.shape == "halo" || prop.shape == "shadow" ? 1.0f : 0.0f);
        // The opaque props left their own shadow, occlusion and shine values in this shader; these
        // neutral ones replace them.
        w.SetInt("uReceiveShadow", 0);
        w.SetFloat("uAoBottom", 1);
        w.SetFloat("uAoTop", 1);
        w.SetFloat("uSpec", 0);
        w.SetFloat("uBump", 0);
        glBindTexture(GL_TEXTURE_2D, textures.Get(prop.tex));
        DrawPrimitiveForShape(prop.shape);
    }
    // Depth writes must be on again before the next frame, because BeginScenePass clears the depth
    // before it sets the mask itself, and a clear leaves depth alone while the mask is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Session::DrawWorld() {
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const Tuning& tu = data.tuning;
    WorldPass pass;
    const float m = PlaceWorldCamera(scene, pass.camPoint);
    pass.viewProj = projMatrix * viewMatrix;
    // Needs the eye that PlaceWorldCamera has just set, and comes before BeginScenePass, which
    // binds the scene's own framebuffer and viewport and the shadow texture the later passes read.
    pass.lightVP = RenderShadowMap(scene, pass.camPoint);
    pass.dusk = BeginScenePass(scene);
    ShaderProgram& w = *worldShader;
    UseWorldShader(scene, pass);
    const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
    const bool peel = Peeled();
    const bool soundstage = camcorderRaised && negativeOn;
    if (map.loaded) map.Draw(w, textures, false, scene.void_enabled, peel, climax, soundstage);
    // Filled in before the prop passes, which read them from the pass; UseWorldShader above does
    // not.
    pass.peel = peel;
    pass.soundstage = soundstage;
    if (map.hasWires) DrawMapWires(map);
    if (sceneIndex == 0) DrawClockHands(w);

    float J = 1;
    if (!editor.open) {
        // A trailer clip dictates the protagonist's opacity; otherwise it falls as the camera
        // nears the eyes, so the head does not block the view. With a fade from 0.4 to 0.8, an m
        // of 0.6 is halfway through it. In the editor it stays 1.
        if (!trailerClip.empty()) J = trailerPlayerAlpha;
        else J = 1 - Smoothstep01((m - tu.cam_fade_start) / std::max(tu.cam_fade_end - tu.cam_fade_start, 1e-4f));
    }

    pass.playerAlpha = J;
    std::vector<const PropDef*> modelProps, transparent;
    DrawOpaqueProps(scene, pass, modelProps, transparent);
    DrawModelProps(scene, pass, modelProps);
    DrawCharacters(scene, pass);
    DrawTransparentPass(scene, pass, map, transparent);

    ComposeHud(pass.viewProj);
}

}  // namespace Veyl
