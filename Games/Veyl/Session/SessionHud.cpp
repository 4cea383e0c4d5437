// The HUD composed into the overlay after the world, and the first-person items drawn in screen
// space with their own projection and studio light.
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

WatchFaceStyle FaceStyle(const WatchView& wv) {
    WatchFaceStyle st;
    st.face = V(wv.face);
    st.ink = V(wv.ink);
    st.seconds = V(wv.seconds);
    st.diameter = wv.diameter;
    st.previewDiameter = wv.preview_diameter;
    return st;
}

void SetVec3(ShaderProgram& s, const char* name, float x, float y, float z) {
    const float v[3] = {x, y, z};
    s.SetVec3(name, v);
}

}  // namespace

// Prepares skinShader for items placed directly in eye space: uViewProj receives a bare projection
// and the camera sits at the origin. Every caller must set its own colours and gains after this
// call, because it resets them.
void Session::BeginViewmodelPass(const glm::mat4& projection) {
    // The censor's occlusion test needs the world's depth after this clear; only a scene with an
    // observer pays for the copy.
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    // The flag matters because one frame can open this pass several times, for instance for the
    // held watch and then the inventory bar. A later copy would come after the depth clear below
    // and lose the world's depth.
    if (!worldDepthKept && worldDepth.Complete() &&
        std::any_of(scene.npcs.begin(), scene.npcs.end(), [](const NpcDef& npc) { return npc.kind == "observer"; })) {
        // The caller's draw framebuffer is remembered here; the restoring bind then sets both the
        // read and the draw target to it.
        GLint drawn = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget.Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, worldDepth.Framebuffer());
        // OpenGL accepts only nearest filtering when a blit includes depth.
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawn));
        worldDepthKept = true;
    }
    // With the world's depth gone, items cannot be cut by a nearby wall, yet still sort against
    // their own surfaces.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    ShaderProgram& k = *skinShader;
    k.Use();
    k.SetMat4("uViewProj", &projection[0][0]);
    k.SetInt("albedoMap", 0);
    k.SetInt("uHasBones", 0);
    SetVec3(k, "uColor", 1, 1, 1);
    SetVec3(k, "uEmissive", 0.03f, 0.03f, 0.03f);
    k.SetFloat("uEmissiveMaskGain", 1);
    k.SetFloat("uUnlit", 0);
    k.SetFloat("uAlphaCutoff", 0);
    // Shadows and local lights are switched off and the sun and ambient colours are fixed, so an
    // item looks the same in every scene. Uniform values persist in the program, so whatever the
    // world pass left has to be overwritten.
    k.SetInt("uReceiveShadow", 0);
    k.SetInt("uHasShadow", 0);
    k.SetFloat("uShadowStrength", 0);
    k.SetFloat("uSpec", 0.14f);
    k.SetFloat("uRim", 0.12f);
    SetVec3(k, "uCamPos", 0, 0, 0);
    SetVec3(k, "uSunDir", 0.398f, 0.697f, 0.597f);
    SetVec3(k, "uSunColor", 0.55f, 0.52f, 0.48f);
    SetVec3(k, "uAmbientSky", 0.56f, 0.54f, 0.5f);
    SetVec3(k, "uAmbientGround", 0.32f, 0.3f, 0.28f);
    k.SetInt("uLightCount", 0);
    k.SetFloat("uFogStart", 0);
    k.SetFloat("uFogEnd", 0);
    k.SetFloat("uFogExp", 0);
    k.SetInt("uVoidEnable", 0);
}

// Draws the watch while it is raised, and gives way once the camcorder is more than half up. The
// model and its face share one matrix, so they move as one.
void Session::DrawHeldItem(float /*wristSeconds*/) {
    const WatchView& wv = data.tuning.watch_view;
    if (!hasWatch || watchRaise <= 0.02f || raiseBlend > 0.5f) return;
    Vorn::Models::SkinnedModel* model = GetModel(wv.model);
    if (!model) return;
    // A height of zero is treated as one to keep the division valid.
    const float aspect = float(sceneWidth) / float(std::max(sceneHeight, 1));
    const glm::mat4 proj = glm::perspective(glm::radians(wv.fov), aspect, 0.02f, 4.0f);
    BeginViewmodelPass(proj);
    // The part of the raise still to go: at watchRaise 0.75 the watch sits a quarter of wv.lift
    // below its rest place and is tilted by a quarter of wv.roll.
    const float h = 1 - watchRaise;
    // The sway is a sine at 2 radians per second of clock, so it repeats about every 3.1 seconds.
    const glm::vec3 pos = V(wv.pos) + glm::vec3(0, std::sin(2 * float(clock)) * wv.sway - h * wv.lift, 0);
    const glm::vec3 rot = V(wv.rot) - glm::vec3(h * wv.roll, 0, 0);
    const glm::mat4 E = EulerModelMatrix(pos, rot);
    // Shifting the model by minus wv.dial puts the dial at the origin of E. The watch therefore
    // turns about its dial, and the face can be drawn with E alone.
    model->Draw(*skinShader, glm::translate(E, -V(wv.dial)), "", 0);
    overlay.DrawWatchFace(watchClockSec, proj * E, FaceStyle(wv), false);
}

// Plays the tape loading as keyed poses. tapeLoadTime over load_sec gives the progress b, the two
// poses around b are blended, and every part is placed from that one blend. At least two poses are
// needed, sorted by rising at.
void Session::DrawTapeLoading(float /*wristSeconds*/) {
    if (!tapeLoading) return;
    const TapeView& tv = data.tuning.tape_view;
    const WatchView& wv = data.tuning.watch_view;
    if (tv.poses.size() < 2) return;
    const float b = std::clamp(tapeLoadTime / std::max(tv.load_sec, 1e-4f), 0.0f, 1.0f);
    // Stops at the first pose whose at is not below b, or at the last one. With poses at 0, 0.4
    // and 1 and b at 0.5, d becomes 2, and the fraction before easing is 0.1 / 0.6, about 0.17.
    size_t d = 1;
    while (d + 1 < tv.poses.size() && b > tv.poses[d].at) ++d;
    const TapePose& p0 = tv.poses[d - 1];
    const TapePose& p1 = tv.poses[d];
    // The lower bound on the span keeps two poses with the same at from dividing by zero.
    const float f = Smoothstep01((b - p0.at) / std::max(p1.at - p0.at, 1e-6f));
    auto mix = [&](const Vec3& a, const Vec3& c) { return V(a) * (1 - f) + V(c) * f; };
    const float aspect = float(sceneWidth) / float(std::max(sceneHeight, 1));
    const glm::mat4 proj = glm::perspective(glm::radians(tv.fov), aspect, 0.02f, 4.0f);
    BeginViewmodelPass(proj);
    ShaderProgram& k = *skinShader;
    // Must follow BeginViewmodelPass, which sets this gain to 1.
    k.SetFloat("uEmissiveMaskGain", 0);
    // C carries both the camcorder and the right arm, so the hand stays on the camera as it moves.
    // It is left unscaled, and each part applies its own scale.
    const glm::mat4 C = EulerModelMatrix(mix(p0.camera, p1.camera), mix(p0.angle, p1.angle));
    if (auto* cam = GetModel("item_camcorder")) {
        glm::mat4 M = C;
        // Scaling just the three basis columns resizes the model about its origin without moving
        // it.
        for (int i = 0; i < 3; ++i) M[i] *= tv.camera_scale;
        cam->Draw(k, M, "", 0);
    }
    if (auto* arm = GetModel("viewmodel_right_arm")) {
        // uColor stays in force until set again, so each part below sets its own gain before
        // drawing.
        SetVec3(k, "uColor", tv.right_gain, tv.right_gain, tv.right_gain);
        arm->Draw(k, glm::scale(C * EulerModelMatrix(V(tv.right_pos), V(tv.right_rot)), glm::vec3(tv.right_scale)), "",
                  0);
    }
    SetVec3(k, "uColor", tv.tape_gain, tv.tape_gain, tv.tape_gain);
    // The tape is drawn only until the progress reaches tv.seat; from then on it no longer
    // appears.
    if (b < tv.seat)
        if (auto* tape = GetModel("item_vhsc_tape"))
            tape->Draw(k, glm::scale(EulerModelMatrix(mix(p0.tape, p1.tape), mix(p0.label, p1.label)), glm::vec3(tv.tape_scale)),
                       "", 0);
    // The model follows the wrist pose whether or not the watch is owned; hasWatch decides only
    // whether the face is drawn on it.
    if (auto* watch = GetModel(wv.model)) {
        SetVec3(k, "uColor", 1, 1, 1);
        const glm::mat4 W =
            glm::scale(EulerModelMatrix(mix(p0.wrist, p1.wrist), mix(p0.turn, p1.turn)), glm::vec3(tv.left_scale));
        // The same dial shift as for the held watch, so W, scale included, also places the face.
        watch->Draw(k, glm::translate(W, -V(wv.dial)), "", 0);
        if (hasWatch) overlay.DrawWatchFace(watchClockSec, proj * W, FaceStyle(wv), false);
    }
}

// Works in two passes. The first lays out the owned items and queues their backgrounds; the second
// draws the models over them and then the labels. The slots vector carries each item's place and
// opacity from one to the other.
void Session::DrawInventoryBar() {
    const Inventory& inv = data.tuning.inventory;
    // The bar dims after dim_after seconds without use. Halfway through the fade, with dim_alpha
    // at 0.4, k is 0.5 * 0.4 + 0.5 = 0.7.
    const float a = Smoothstep01((inventoryIdleTime - inv.dim_after) / std::max(inv.fade_sec, 1e-4f));
    const float k = a * inv.dim_alpha + (1 - a);
    const float s = inv.slot, ox = overlay.ox, oy = overlay.oy;
    struct Slot {
        const InventoryItemDef* item;
        float x, y, opacity;
    };
    std::vector<Slot> slots;
    // x and y are slot centres: with s at 40 and ox at 0 the first centre is 604, so its right
    // edge lies at 624.
    float x = 624 + ox - s / 2;
    const float y = 464 + oy - s / 2;
    // Slots are placed from right to left, so walking the list backwards leaves the items in table
    // order when read from the left.
    for (auto it = inv.items.rbegin(); it != inv.items.rend(); ++it) {
        if (!OwnsItem(it->id)) continue;
        float w = 1;
        // A fresh pickup starts with pickupPopTime at pop_sec, which makes w 0; w grows to 1 as
        // the timer runs out.
        if (it->id == lastPickup && pickupPopTime > 0)
            w = 1 - Smoothstep01(pickupPopTime / std::max(inv.pop_sec, 1e-4f));
        // At w 0.5 the slot sits 8 units lower and has half its opacity. Rounding keeps the one
        // and two unit lines on whole units.
        const float sx = std::round(x), sy = std::round(16 * (1 - w)) + y, F = w * k;
        const bool selected = (it->id == "watch" && watchEngaged) || (it->id == "camcorder" && camcorderRaised) ||
                              (it->id == "tape1" && playbackTape == 1) || (it->id == "tape2" && playbackTape == 2);
        const float left = sx - s / 2, top = sy - s / 2;
        overlay.Rect(left, top, s, s, {0.026f, 0.049f, 0.045f, 0.8f * F});
        if (selected) {
            const glm::vec4 c(0.48f, 1, 0.55f, F);
            overlay.Rect(left, top, s, 2, c);
            overlay.Rect(left, top + s - 2, s, 2, c);
            // The side bars start below the top bar and end above the bottom one. Overlapping
            // corners would blend twice and stand out while the frame is translucent.
            overlay.Rect(left, top + 2, 2, s - 4, c);
            overlay.Rect(left + s - 2, top + 2, 2, s - 4, c);
        } else {
            overlay.Rect(left, top, s, 1, {0.68f, 0.9f, 0.72f, 0.88f * F});
        }
        // Stores a pointer into the tuning's item list, so that list must not change before the
        // second pass ends.
        slots.push_back({&*it, sx, sy, F});
        // A slot that is popping in takes only part of its width, so its neighbours slide aside:
        // with s at 40 and w at 0.5 the step is 22 instead of 44.
        x -= (s + 4) * w;
    }
    if (slots.empty()) return;
    // The backgrounds must reach the screen before the models that lie on them. The new batch
    // begun next takes the labels, which ComposeHud flushes.
    overlay.Flush();
    overlay.Begin(float(lowResWidth), float(lowResHeight));
    const float hw = overlay.halfW, hh = overlay.halfH;
    // An orthographic projection in overlay units with its origin at the screen centre, so one
    // model unit equals one HUD unit before item.size is applied.
    const glm::mat4 proj = glm::ortho(-hw, hw, -hh, hh, 1.0f, 2000.0f);
    BeginViewmodelPass(proj);
    ShaderProgram& sh = *skinShader;
    const WatchView& wv = data.tuning.watch_view;
    for (const Slot& slot : slots) {
        const InventoryItemDef& item = *slot.item;
        if (slot.opacity > 0) {
            if (auto* model = GetModel(item.model)) {
                // Converts from a top-left origin with y down to a centred one with y up. A slot
                // at (604, 444) lands at (284, -200), 4 units above the slot's own centre. The
                // depth of -800 lies well inside the near and far planes.
                glm::mat4 M = EulerModelMatrix({slot.x - 320, 244 - slot.y, -800}, V(item.rot));
                for (int i = 0; i < 3; ++i) M[i] *= item.size;
                // Applied last in the chain, so the pivot lands on the slot position and the model
                // turns about it.
                M = glm::translate(M, -V(item.pivot));
                SetVec3(sh, "uColor", item.gain, item.gain, item.gain);
                // A translucent item is drawn twice. The first draw writes depth alone; the second
                // blends only where depth is equal, so the nearest surface shows once and inner or
                // rear faces do not shine through.
                if (slot.opacity < 1) {
                    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                    model->Draw(sh, M, "", 0);
                    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                    glDepthFunc(GL_EQUAL);
                    glEnable(GL_BLEND);
                    // The opacity comes from the blend constant, so it does not depend on the
                    // alpha the shader writes.
                    glBlendColor(0, 0, 0, slot.opacity);
                    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
                    model->Draw(sh, M, "", 0);
                    // Depth test and blending go back to the values that the next slot and the
                    // overlay drawing rely on.
                    glDepthFunc(GL_LESS);
                    glDisable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    model->Draw(sh, M, "", 0);
                }
                if (item.id == "watch") {
                    // M already contains the pivot shift, so preview_dial is given in the model's
                    // own coordinates; the face is then pitched about that point.
                    glm::mat4 G = glm::translate(M, V(wv.preview_dial));
                    G = glm::rotate(G, glm::radians(wv.preview_pitch), glm::vec3(1, 0, 0));
                    overlay.DrawWatchFace(watchClockSec, proj * G, FaceStyle(wv), true, slot.opacity);
                }
            }
        }
        // The label is drawn even when the item's model could not be obtained, so the slot still
        // shows its key.
        overlay.DrawSlotLabel(item.stamp, padPrompts ? item.pad_key : item.key, {slot.x, slot.y}, s, slot.opacity);
    }
}

// Builds the page afresh from the current settings on each call, so a changed value shows at the
// next draw. pausePage 0 is the main page; any other value is the graphics page.
Veyl::MenuPage Session::PauseMenuPage() const {
    const Tuning& tu = data.tuning;
    Veyl::MenuPage page;
    const PauseMenus& pm = tu.pause;
    page.graphics = pausePage != 0;
    // A setting beyond its label list shows the nearest end: index 5 with three labels gives the
    // third. An empty list gives empty text.
    auto label = [](const std::vector<std::string>& list, int i) {
        if (list.empty()) return std::string();
        return list[static_cast<size_t>(std::clamp(i, 0, int(list.size()) - 1))];
    };
    if (!page.graphics) {
        page.title = pm.title;
        page.hint = padPrompts ? pm.pad_hint : pm.hint;
        page.selected = pauseRow;
        for (const MenuItemDef& item : pm.items) {
            MenuRow row{item.label, ""};
            // Once armed, the quit row asks for confirmation in place of its normal label.
            if (item.id == "quit" && quitArmed) row.label = pm.confirm_quit;
            if (item.id == "audio") row.value = std::to_string(volumePercent) + "%";
            if (item.id == "graphics") row.value = ">";
            page.rows.push_back(row);
        }
    } else {
        page.title = pm.graphics_title;
        page.hint = padPrompts ? pm.gfx_pad_hint : pm.gfx_hint;
        page.selected = graphicsRow;
        // Maps the frame limit to a label index: 30 gives 0, 60 gives 1, 120 gives 2, and zero or
        // less, meaning no limit, gives 3.
        const int fps = display.frameLimit <= 0 ? 3 : display.frameLimit < 36 ? 0 : display.frameLimit < 76 ? 1 : 2;
        // Each id selects the setting shown beside it; an id matched by none of the tests, such as
        // back, keeps an empty value.
        for (const MenuItemDef& item : pm.graphics_items) {
            MenuRow row{item.id == "back" ? "< " + item.label : item.label, ""};
            const std::string& id = item.id;
            // The size the scene is really drawn at; the mode's name until a frame has sized it.
            if (id == "resolution")
                row.value = sceneWidth > 0 ? std::to_string(sceneWidth) + "X" + std::to_string(sceneHeight)
                                           : label(pm.res_labels, resolutionMode);
            else if (id == "shadows") row.value = label(pm.shadow_labels, shadowQuality);
            else if (id == "ssao") row.value = label(pm.ssao_labels, ssaoQuality);
            else if (id == "textures") row.value = label(pm.tex_labels, textureQuality);
            else if (id == "fps") row.value = label(pm.fps_labels, fps);
            else if (id == "widescreen") row.value = label(pm.aspect_labels, widescreen ? 1 : 0);
            else if (id == "fullscreen") row.value = label(pm.display_labels, display.mode == 1 ? 1 : 0);
            else if (id == "blur") row.value = blurOn ? pm.on : pm.off;
            else if (id == "vsync") row.value = display.vsync ? pm.on : pm.off;
            page.rows.push_back(row);
        }
    }
    return page;
}

// Chooses the one tape hint that fits the state, as a key and a pointer to its text. An empty
// result means no hint, so callers test the text pointer before using it.
Session::TapeHintShown Session::TapeHint() const {
    const TapeView& tv = data.tuning.tape_view;
    if (editor.open || hudHidden || trailerClip == "clip_02_balcony_negart" || ending || paused || keypadOpen ||
        tapeLoading)
        return {};
    // The result keeps the address of the text passed in, so only strings that outlive the call
    // may be given, as the tuning's members do.
    auto pick = [&](const char* key, const char* padKey, const std::string& text, const std::string& padText) {
        return padPrompts ? TapeHintShown{padKey, &padText} : TapeHintShown{key, &text};
    };
    const bool playing = playbackTape != 0;
    // Below this raise the viewfinder is not shown, so only a running playback has a hint.
    // ComposeHud uses the same 0.55 and the two must agree.
    if (raiseBlend <= 0.55f) {
        if (!playing) return {};
        return pick("playback_hint", "pad_playback_hint", tv.playback_hint, tv.pad_playback_hint);
    }
    if (playing) return pick("eject_hint", "pad_eject_hint", tv.eject_hint, tv.pad_eject_hint);
    const TapeHintShown h1 = pick("load_hint_1", "pad_load_hint_1", tv.load_hint_1, tv.pad_load_hint_1);
    const TapeHintShown h2 = pick("load_hint_2", "pad_load_hint_2", tv.load_hint_2, tv.pad_load_hint_2);
    // Owning both tapes offers the switch. Past this line at most one is owned, and its load hint
    // is returned even if selectedTape names the other.
    if (hasTape1 && hasTape2) return pick("switch_hint", "pad_switch_hint", tv.switch_hint, tv.pad_switch_hint);
    if (selectedTape == 1 && hasTape1) return h1;
    if (selectedTape == 2 && hasTape2) return h2;
    if (hasTape1) return h1;
    if (hasTape2) return h2;
    return {};
}

// Picks one layer by priority: the editor replaces everything, then the trailer clip, then ending,
// pause menu, keypad and normal play. The held items come before those last four, so they are
// drawn in each of them when their own conditions hold.
void Session::ComposeHud(const glm::mat4& viewProj) {
    if (editor.open) {
        editor.DrawGizmos(viewProj, data.scenes[static_cast<size_t>(sceneIndex)], &maps[static_cast<size_t>(sceneIndex)]);
        overlay.Flush();
        return;
    }
    if (hudHidden) return;
    const Tuning& tu = data.tuning;
    const TapeView& tv = tu.tape_view;
    overlay.Begin(float(lowResWidth), float(lowResHeight));
    const float wrist = std::floor(watchClockSec);
    const float ox = overlay.ox, oy = overlay.oy;
    auto liveOsd = [&](OsdInfo& info) {
        // Whole minutes of the start time are taken off, so the recording's seconds keep step with
        // the wrist watch. With wrist_start_sec at 130 and the watch at 190, S is 190 - 120 = 70,
        // which carries one minute. The seconds field keeps the full 70.
        const int S = int(wrist) + 60 * int(std::trunc(-data.rules.wrist_start_sec / 60));
        info.date = tv.live_date;
        info.hours = tv.live_hour;
        info.minutes = tv.live_min;
        info.seconds = S;
        info.minutes += info.seconds / 60;
        info.hours += info.minutes / 60;
    };
    if (trailerClip == "clip_02_balcony_negart") {
        OsdInfo info;
        info.clock = clock;
        liveOsd(info);
        info.negativeOn = true;
        info.badge = tu.negative.badge;
        overlay.DrawCamcorderOsd(info);
    } else {
        DrawHeldItem(wrist);
        DrawTapeLoading(wrist);
        if (ending) {
            overlay.DrawEndingTitles({tu.ending.title, tu.ending.subtitle,
                                      padPrompts ? tu.ending.pad_prompt : tu.ending.prompt, tu.ending.glass_end,
                                      tu.ending.prompt_sec},
                                     endingTime);
        } else if (paused) {
            overlay.DrawMenu(PauseMenuPage());
        } else if (keypadOpen) {
            overlay.DrawKeypad({keypadEntry, keypadCursor, keypadOkFlash > 0, keypadWrongFlash > 0});
            if (padPrompts) {
                const std::string& hint = tu.controller.keypad;
                overlay.ShadowedText(overlay.CentredX(hint, 1.8f), 415, 1.8f, hint, {0.92f, 0.94f, 0.9f, 1}, 1.5f);
            }
        } else if (!tapeLoading) {
            const bool playing = playbackTape != 0;
            if (raiseBlend > 0.55f) {
                OsdInfo info;
                info.clock = clock;
                info.playing = playing;
                info.negativeOn = negativeOn;
                info.badge = tu.negative.badge;
                info.hint = padPrompts ? tu.negative.pad_hint : tu.negative.hint;
                if (playing) {
                    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
                    // A tape shows its scene's recorded time plus the playback clock: 75.4 seconds
                    // from minute 59 gives S 75, minute total 60 and one more hour.
                    const int S = int(std::floor(playbackClock));
                    info.date = scene.playback_date;
                    info.seconds = S;
                    info.minutes = scene.playback_min + S / 60;
                    info.hours = scene.playback_hour + info.minutes / 60;
                } else {
                    liveOsd(info);
                }
                if (const TapeHintShown shown = TapeHint(); shown.text) info.label = *shown.text;
                overlay.DrawCamcorderOsd(info);
            } else {
                // With the camera lowered during playback, the date stays in the corner and the
                // hint follows it after a gap of 14 units.
                if (playing) {
                    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
                    overlay.ShadowedText(32 - ox, 434 + oy, 2, scene.playback_date, {0.92f, 0.94f, 0.9f, 0.86f}, 1.5f);
                    const TapeHintShown shown = TapeHint();
                    const std::string& hint = shown.text ? *shown.text : tv.playback_hint;
                    overlay.ShadowedText(32 - ox + Overlay::TextWidth(scene.playback_date, 2) + 14, 434 + oy, 2, hint,
                                         {0.72f, 0.96f, 0.72f, 0.86f}, 1.5f);
                }
                // Hidden during fades and rewinds, as is the reticle below.
                if (!fading && !rewinding) DrawInventoryBar();
            }
            if (!fading && !rewinding && raiseBlend <= 0.55f) {
                const bool focused = !playing && !focusKind.empty();
                // The dot grows from 3 to 4 units on a focus, and its dark backing is one unit
                // wider on each side. During playback it never grows.
                const float q = focused ? 4 : 3, r = std::floor(q / 2);
                overlay.Rect(319 - r, 239 - r, q + 2, q + 2, {0, 0, 0, 0.44f});
                overlay.Rect(320 - r, 240 - r, q, q, {0.96f, 0.98f, 0.95f, focused ? 0.95f : 0.76f});
            }
            const Inventory& inv = tu.inventory;
            // Lets the inspect glyph hold and then fade. With inspect_sec 3 and glyph_sec 1, the
            // ratio stays at 1 or more until the timer falls to 2.3, then drops to 0 at 2.
            const float u = inv.glyph_sec > 0
                                ? Smoothstep01((inspectTimer - inv.inspect_sec + inv.glyph_sec) / (0.3f * inv.glyph_sec))
                                : 0.0f;
            const bool focused = !focusKind.empty();
            // The prompt outlives its focus while the locked message or the glyph still runs;
            // UpdateInteractions keeps promptPos for that time.
            if (promptVisible && (focused || lockedMsgTimer > 0 || u > 0)) {
                const glm::vec4 c = viewProj * glm::vec4(promptPos, 1.0f);
                // Points behind the camera, or almost level with it, are dropped, since dividing
                // by such a w would mirror them or throw them far off.
                if (c.w > 0.05f) {
                    // With halfW at 320, a projected x of 0.5 gives 480. The clamp holds the
                    // prompt inside the screen margins when its target is off to one side.
                    const float sx = std::clamp(320 + c.x / c.w * overlay.halfW, 42 - ox, 598 + ox);
                    const float sy = std::clamp(240 - c.y / c.w * overlay.halfH, 44 - oy, 434 + oy);
                    // The remaining share of the locked message, from 1 when it starts down to 0.
                    const float L = inv.blocked_sec > 0 ? lockedMsgTimer / inv.blocked_sec : 0.0f;
                    overlay.DrawPrompt(sx, sy, padPrompts ? inv.pad_use : inv.use_key, focused, L, u, clock);
                }
            }
        }
    }
    if (!(ending || raiseBlend > 0.55f)) overlay.Flush();
}

}  // namespace Veyl
