// The frame's passes: boot video or world, ambient occlusion, the camcorder post pass and the
// late overlay; and the editor's slot.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "Engine/Graphics/ShaderProgram.h"
#include "Games/Veyl/Render/Lighting.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

// Covers the observer with a screen rectangle for the post shader, found by projecting a box
// around his body. The program must already be in use, as glUniform4f writes to the current one.
void Session::UpdateCensor(ShaderProgram& post) {
    auto defaults = [&] {
        // Forgetting the old rectangle makes the next appearance snap into place instead of
        // sliding in from where he was last seen.
        censorValid = false;
        glUniform4f(post.Uniform("uCensorRect"), 0.5f, 0.5f, 0.0f, 0.0f);
        post.SetFloat("uCensorStrength", 0.0f);
        post.SetFloat("uCensorDepth", 0.0f);
    };
    if (trailerActive || editor.open) return defaults();
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const NpcDef* observer = nullptr;
    for (const NpcDef& npc : scene.npcs)
        if (npc.kind == "observer" && NpcVisible(npc)) {
            observer = &npc;
            break;
        }
    if (!observer) return defaults();
    // During tape playback he moves, so his live position replaces the one in the scene data.
    const glm::vec3 pos = playbackTape != 0 ? observerPos : glm::vec3(observer->pos.x, observer->pos.y, observer->pos.z);
    const float s = std::max(observer->scale, 0.5f);
    // The camera looks along -z in view space, so the sign is flipped to get a positive depth in
    // front of it.
    const float depth = -(viewMatrix * glm::vec4(pos + glm::vec3(0, 0.95f * s, 0), 1.0f)).z;
    if (depth <= 0.45f) return defaults();
    const glm::mat4 vp = projMatrix * viewMatrix;
    float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
    int counted = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float y : {0.02f, 1.88f})
            for (float sz : {-1.0f, 1.0f}) {
                const glm::vec4 p = vp * glm::vec4(pos + glm::vec3(0.36f * s * sx, y * s, 0.36f * s * sz), 1.0f);
                // A corner at or behind the camera would divide by zero or flip across the screen,
                // so it is left out.
                if (p.w <= 0.1f) continue;
                const float u = 0.5f * p.x / p.w + 0.5f, v = 0.5f * p.y / p.w + 0.5f;
                minU = std::min(minU, u);
                maxU = std::max(maxU, u);
                minV = std::min(minV, v);
                maxV = std::max(maxV, v);
                ++counted;
            }
    // With fewer than four corners, or a rectangle wholly off the picture, there is nothing
    // dependable to cover.
    if (counted < 4 || !(maxU > 0 && minU < 1 && maxV > 0 && minV < 1)) return defaults();
    const float t = static_cast<float>(clock);
    // Holds the centre and half sizes in 0 to 1 picture coordinates. A width from 0.4 to 0.6 has
    // half size 0.1, widened to 0.114. The sines make it drift slightly, and the minimum sizes
    // keep a distant figure covered.
    const glm::vec4 target((minU + maxU) / 2 + 0.001f * std::cos(6.3f * t) + 0.0022f * std::sin(2.7f * t),
                           (minV + maxV) / 2 + 0.0018f * std::cos(2.1f * t),
                           std::max(1.14f * (maxU - minU) / 2, 0.022f), std::max(1.08f * (maxV - minV) / 2, 0.042f));
    // Moves 18% of the way to the target each frame. The first frame, and any frame in a named
    // mode, takes the target directly.
    if (censorValid && modeName.empty()) censorRect = 0.82f * censorRect + 0.18f * target;
    else {
        censorRect = target;
        censorValid = true;
    }
    glUniform4f(post.Uniform("uCensorRect"), censorRect.x, censorRect.y, censorRect.z, censorRect.w);
    post.SetFloat("uCensorStrength", 1.0f);
    post.SetFloat("uCensorDepth", depth);
}

// The video's own aspect; 4:3 until its size is known.
float Session::VideoAspect() const {
    return video.width > 0 && video.height > 0 ? float(video.width) / float(video.height) : 4.0f / 3.0f;
}

// Draws one frame into the framebuffer bound on entry. During boot state 1 that is just the video;
// otherwise the world is drawn offscreen, then ambient occlusion, the post pass, the overlay and,
// in boot state 2, the fading video.
void Session::RenderWorld(int width, int height) {
    if (width < 1 || height < 1) return;
    GLint target = 0;
    // Remembered now because the passes below bind their own framebuffers, and the final picture
    // must return to the caller's.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const GLuint targetFbo = static_cast<GLuint>(target);
    targetWidth = width;
    targetHeight = height;
    const Tuning& tu = data.tuning;

    if (bootState == 1) {
        // From the second picture: the first is up before the drawing it waits on.
        if (!scenePassesWarm && bootPictures++ > 0) WarmScenePasses(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
        // The first picture waits on the driver for the video's program anyway: it makes the
        // blended variant the hand-off fades the picture out with too, into a pixel the clear
        // covers (the warmer's copy of a program the session has drawn names it otherwise).
        if (bootPictures == 1) video.Draw(0, 0, 1, 1, 0.5f);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const FitRect v = FitPicture(width, height, VideoAspect());
        video.Draw(v.x, v.y, v.width, v.height, 1.0f);
        const std::string& hint = padPrompts ? tu.boot_intro.pad_skip_hint : tu.boot_intro.skip_hint;
        // Opacity follows the remaining value: 0.5 gives 0.7, and from about 0.71 the hint is
        // fully shown.
        const float h = std::clamp(1.4f * bootSkipHintTime, 0.0f, 1.0f);
        if (bootSkipHintTime > 0 && h > 0.01f && !hint.empty()) {
            // Limits the 640 by 480 canvas to the video's rectangle, so the hint sits inside the
            // picture and not on the bars.
            glViewport(v.x, v.y, v.width, v.height);
            overlay.Begin(640, 480);
            // The box grows leftward with the text and its right edge stays at 618: a width of 200
            // starts at 418.
            const float tw = Overlay::TextWidth(hint, 1.35f) + 16, x = 618 - tw;
            overlay.Rect(x + 1, 17, tw, 18, {0, 0, 0, 0.45f * h});
            overlay.Rect(x, 16, tw, 18, {0.02f, 0.035f, 0.028f, 0.78f * h});
            overlay.Rect(x, 16, tw, 1, {0.64f, 0.9f, 0.68f, 0.78f * h});
            overlay.Text(x + 8, 20.5f, 1.35f, hint, {0.88f, 0.96f, 0.88f, 0.92f * h});
            overlay.Flush();
        }
        glViewport(0, 0, width, height);
        return;
    }

    // The world drawn for real before the warmer is done (the intro skipped, say): it stops at
    // its next draw, and goes once it has.
    if (warmer.IsOpen() && !drawingWarmFrames) {
        warmer.Stop();
        if (warmer.Finished()) warmer.Close();
    }
    BuildFramebuffers(width, height);
    DrawWorld();
    // The fullscreen passes need every pixel written as is, so the state left by the world drawing
    // is switched off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    // Quality 0, 1 or 2 gives 0, 6 or 12 samples; other settings are clamped to that range. Zero
    // samples turns the pass off.
    const int samples = std::array<int, 3>{0, 6, 12}[static_cast<size_t>(std::clamp(ssaoQuality, 0, 2))];
    const float strength = scene.indoor ? tu.ao_indoor : tu.ao_outdoor;
    // Kept because the post pass binds the occlusion texture either way and learns from uHasSsao
    // whether this frame filled it.
    ssaoRan = samples > 0 && strength > 0.001f && ssaoTarget.Framebuffer() != 0;
    glBindVertexArray(fullscreenVao);
    if (ssaoRan) {
        glBindFramebuffer(GL_FRAMEBUFFER, ssaoTarget.Framebuffer());
        glViewport(0, 0, ssaoWidth, ssaoHeight);
        ssaoShader->Use();
        ssaoShader->SetInt("uDepth", 0);
        ssaoShader->SetVec2("uInternalSize", float(sceneWidth), float(sceneHeight));
        // The post pass below gets the same near and far values; change them together, as both
        // read scene depth.
        ssaoShader->SetFloat("uNear", 0.08f);
        ssaoShader->SetFloat("uFar", 180.0f);
        ssaoShader->SetFloat("uAoStrength", strength);
        ssaoShader->SetInt("uAoSamples", samples);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTarget.DepthTexture());
        // Three vertices make a single triangle that covers the picture.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glViewport(0, 0, width, height);
    // The whole target is cleared before the viewport shrinks, which leaves black around a 4:3
    // picture.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const FitRect pic = widescreen || editor.open ? FitRect{0, 0, width, height} : Fit43(width, height);
    glViewport(pic.x, pic.y, pic.width, pic.height);
    presentRect = {pic.x, pic.y, pic.width, pic.height};
    // The editor picks through this picture.
    editor.viewport = {pic.x, pic.y, pic.width, pic.height};
    editor.framebufferSize = {width, height};

    const AvSet plain{tu.av_blur, tu.av_chroma_bleed, tu.av_scanlines, tu.av_grain};
    // Classic resolution wins over everything; otherwise a raised camcorder or a playing tape gets
    // the recording look, and the rest the plain one.
    const AvSet& av = resolutionMode == 0 ? tu.av_classic : (camcorderRaised || playbackTape != 0) ? tu.av_record : plain;
    const bool look = blurOn && !trailerActive;
    ShaderProgram& p = *avShader;
    p.Use();
    p.SetInt("uScene", 0);
    p.SetInt("uDepth", 1);
    p.SetInt("uSsao", 2);
    p.SetInt("uHasSsao", ssaoRan);
    p.SetVec2("uInternalSize", float(sceneWidth), float(sceneHeight));
    p.SetFloat("uNear", 0.08f);
    p.SetFloat("uFar", 180.0f);
    p.SetFloat("uAoStrength", strength);
    p.SetInt("uAoSamples", samples);
    p.SetFloat("uTime", static_cast<float>(clock));
    p.SetFloat("uBlur", look ? av.blur : 0.0f);
    p.SetFloat("uChromaBleed", look ? av.chroma : 0.0f);
    p.SetFloat("uScanlines", look ? av.lines : 0.0f);
    p.SetFloat("uGrain", look ? av.grain : 0.0f);
    p.SetFloat("uVignette", trailerActive ? 0.0f : tu.av_vignette);
    p.SetFloat("uFade", fade);
    p.SetFloat("uSuspicion", suspicion);
    p.SetInt("uPauseVcr", paused);
    p.SetInt("uTapePlay", !trailerActive && playbackTape != 0 && !ending);
    p.SetInt("uNegative", camcorderRaised && negativeOn && !editor.open);
    // Runs from 0 to 1 after switch_sec: with switch_sec 2 and collapse_sec 0.5, an endingTime of
    // 2.25 gives 0.5. The floor on collapse_sec prevents division by zero.
    p.SetFloat("uTvOff", ending ? std::clamp((endingTime - tu.ending.switch_sec) / std::max(tu.ending.collapse_sec, 1e-4f),
                                             0.0f, 1.0f)
                                : 0.0f);
    p.SetFloat("uStaticBurst", rewindAmount);
    // Must follow p.Use(), since it sets uniforms on the current program.
    UpdateCensor(p);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.ColourTexture());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, worldDepthKept ? worldDepth.DepthTexture() : sceneTarget.DepthTexture());
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, ssaoTarget.ColourTexture());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);

    // Flushed after the post pass, so the overlay stays free of its blur, grain and scanlines.
    if (!editor.open && !hudHidden && (ending || raiseBlend > 0.55f)) overlay.Flush();

    if (bootState == 2) {
        // Falls from 1 to 0 over the hand-off, which lasts at least 0.05 s even if the data says
        // zero.
        const float f = 1 - Smoothstep01(bootHandoffTime / std::max(tu.boot_intro.handoff_sec, 0.05f));
        const FitRect r = FitPicture(width, height, VideoAspect());
        // The video leaves side bars on a wider window. They are drawn black and fade with it, or
        // the world would show at full strength beside the fading picture.
        if (widescreen && r.x > 0 && f > 0.001f) {
            glViewport(0, 0, width, height);
            overlay.Begin(float(width), float(height));
            // ox and oy are the canvas margins beyond 640 by 480, and k is one bar's share of the
            // width. A 1600 wide window with r.x 200 has k 0.125; with ox 106.7 the bar is 106.7
            // units.
            const float ox = overlay.ox, oy = overlay.oy, k = float(r.x) / float(width);
            // The extra 2 units run one past the window's edge and one under the video, so no seam
            // shows.
            const float bw = k * (640 + 2 * ox) + 2, bh = 480 + 2 * oy + 2;
            overlay.Rect(-ox - 1, -oy - 1, bw, bh, {0, 0, 0, f});
            overlay.Rect((1 - k) * (640 + 2 * ox) - ox, -oy - 1, bw, bh, {0, 0, 0, f});
            overlay.Flush();
        }
        video.Draw(r.x, r.y, r.width, r.height, f);
    }
    glViewport(0, 0, width, height);
}

// The world editor's window, its area shortcuts and its reload.
void Session::DrawUi() {
    if (!editor.open) return;
    int area = -1;
    bool reload = false;
    editor.DrawWindow(spec, data.scenes[static_cast<size_t>(sceneIndex)], sceneIndex, area, reload);
    // area stays -1 unless the window picks one; values outside 0 to 5 are ignored.
    if (area >= 0 && area <= 5) {
        EnterScene(area, "");
        // Read after EnterScene, so the editor camera starts 3 above and 4 along +z from the
        // player's place at that point.
        editor.flyPos = playerPos + glm::vec3(0, 3, 4);
        editor.yaw = camYaw;
        editor.pitch = -0.3f;
    }
    // Handled after the area change, so a frame that asks for both reloads with the new area
    // current.
    if (reload) ReloadScripts();
}

}  // namespace Veyl
