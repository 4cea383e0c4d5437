// Keys, gamepad and pointer over the screens: the back keys by open screen, focus movement by
// keys and pad on press edges only, and the pointer's press, drag and release.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/Window.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/KeyNames.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

namespace {

// A null window counts as focused, so the pad is still read when there is no window to ask.
bool Focused(GLFWwindow* window) { return !window || Vorn::Window::Focused(window); }

// Reads a press and clears it in one go, so one press is acted on once: a second Take of the same
// key gives false until it is pressed again. The key indexes the array directly and must be a real
// key code.
bool Take(int key) {
    auto& keys = Vorn::Input::State().keyPressed;
    const bool down = keys[key];
    keys[key] = false;
    return down;
}

// The screens whose content moves by scroll. The hearth drops out while its sheet is open, so
// neither wheel nor drag moves the cards behind it.
bool ScrollScreen(const SessionState& s) {
    return (s.screen == "hearth" && !s.sheetOpen) || s.screen == "trophies" || s.screen == "board";
}

}  // namespace

// The open screen is matched first and the mode only when no name fits, so a card shown during a
// run gets the press before the pause does. The empty title branch swallows it. escapeOnly is true
// for Escape and the pad, false for P.
void Session::BackPress(bool escapeOnly) {
    keysInUse = true;
    const std::string& on = screen;
    if (on == "settings") {
        Cue("ui_tap");
        settingsScreen.CloseSettings();
    } else if (on == "setKeep") {
        // P leaves this card standing; only Escape or the pad's back button answers it.
        if (escapeOnly) settingsScreen.DisplayTimeout(false);
    } else if (on == "chapters") {
        Cue("ui_tap");
        LeaveChapters();
    } else if (on == "kitPick") {
        Activate("kitBack");
    } else if (on == "hearth") {
        Cue("ui_tap");
        if (sheetOpen) LeaveSheet();
        else CloseMenu();
    } else if (on == "trophies") {
        Cue("ui_tap");
        CloseMenu();
    } else if (on == "board") {
        Cue("ui_tap");
        CloseBoard();
    } else if (on == "title") {
    } else if (on == "adbreak") {
        adService.OnAdOutcome(false, false);
    } else if (on == "setReset") {
        ShowCard("settings");
    } else if (on == "credits") {
        Cue("ui_tap");
        settingsScreen.LeaveCredits();
    } else if (on == "rulesError") {
        Activate("scriptError");
    } else if (on == "intro") {
        Activate("introGo");
    } else if (on == "coach") {
        Activate("coachGo");
    } else if (on == "finale") {
        Activate("finaleGo");
    } else if (on == "remind") {
        Activate("remindNo");
    } else if (on == "kept") {
        Activate("keptBack");
    } else if (mode == 1) {
        // Together with the next branch this makes one key a toggle: mode 1 pauses, mode 2
        // resumes. A pending rescue holds the pause off.
        if (!rescuePending) Pause();
    } else if (mode == 2) {
        Resume();
    }
}

void Session::HandleKeys(GLFWwindow* window) {
    if (Take(GLFW_KEY_F5)) ReloadScripts(0, true);
    // The pad's back button, on its press edge.
    bool back = false;
    if (Focused(window) || controllerCheck) {  // a hidden window never has the focus
        for (int id = 0; id < Vorn::Pads::SlotCount; ++id) {
            GLFWgamepadstate state{};
            if (!Vorn::Pads::JoystickPresent(id) || !Vorn::Pads::GamepadState(id, &state)) continue;
            // The first slot with a readable gamepad decides and later ones are ignored, the same
            // choice PadNav makes.
            back = state.buttons[GLFW_GAMEPAD_BUTTON_BACK] == GLFW_PRESS;
            break;
        }
    }
    // Turns a held button into one press: down for three frames gives true, false, false. The
    // state is stored on every call, also as false when no pad was read.
    const bool padBack = back && !navMemory.padBackLast;
    navMemory.padBackLast = back;
    // Both keys are taken before either is tested, so pressing the two in one frame causes a
    // single BackPress and leaves no P behind.
    const bool escape = Take(GLFW_KEY_ESCAPE);
    const bool p = Take(GLFW_KEY_P);
    if (escape || padBack) BackPress(true);
    else if (p) BackPress(false);
    if (Take(GLFW_KEY_F3)) debugWindow = !debugWindow;
    rescue.RescueKeys(window);
}

// Folds the first pad and the keyboard into one NavInput and passes it to Navigate, which then
// needs no knowledge of the device except for padSouth.
void Session::PadNav(GLFWwindow* window) {
    NavInput in;
    bool pad[10] = {};
    // Cleared before the search, so an unplugged pad or a lost focus leaves the stick centred
    // instead of stuck at its last value.
    navMemory.padStickX = navMemory.padStickY = 0;
    for (bool& d : navMemory.padDpad) d = false;
    if (Focused(window) || controllerCheck) {  // a hidden window never has the focus
        for (int id = 0; id < Vorn::Pads::SlotCount; ++id) {
            GLFWgamepadstate state{};
            if (!Vorn::Pads::JoystickPresent(id) || !Vorn::Pads::GamepadState(id, &state)) continue;
            const char* gamepad = Vorn::Pads::GamepadName(id);
            const char* joystick = Vorn::Pads::JoystickName(id);
            // Either name may be null, so both are joined with blanks in their place and the
            // family is looked up in the whole.
            const std::string name = std::string(gamepad ? gamepad : "") + " " + (joystick ? joystick : "");
            padFamily = Vorn::Input::ControllerFamily(name);
            navMemory.padName = padFamily == Vorn::Input::FamilyXbox ? "Xbox Controller" : (joystick ? joystick : "");
            const auto b = [&](int i) { return state.buttons[i] == GLFW_PRESS; };
            const float sx = state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], sy = state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
            pad[0] = b(GLFW_GAMEPAD_BUTTON_A);
            pad[1] = b(GLFW_GAMEPAD_BUTTON_B);
            pad[2] = b(GLFW_GAMEPAD_BUTTON_Y);
            pad[3] = b(GLFW_GAMEPAD_BUTTON_DPAD_UP) || sy < -0.6f;
            // Up is negative on the stick's y axis. D-pad and stick share one slot, so holding the
            // stick past 0.6 moves the focus once, and it must come back below before it can move
            // it again.
            pad[4] = b(GLFW_GAMEPAD_BUTTON_DPAD_DOWN) || sy > 0.6f;
            pad[5] = b(GLFW_GAMEPAD_BUTTON_DPAD_LEFT) || sx < -0.6f;
            pad[6] = b(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT) || sx > 0.6f;
            pad[7] = b(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
            pad[8] = b(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
            navMemory.padStickX = sx;
            navMemory.padStickY = sy;
            navMemory.padDpad[0] = b(GLFW_GAMEPAD_BUTTON_DPAD_UP);
            navMemory.padDpad[1] = b(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
            navMemory.padDpad[2] = b(GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
            navMemory.padDpad[3] = b(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT);
            bool any = false;
            for (int i = 0; i <= GLFW_GAMEPAD_BUTTON_LAST; ++i) any = any || b(i);
            // A button brings up the focus ring as the keys do; the stick alone, in the next line,
            // only marks the pad as in use.
            if (any) keysInUse = padInUse = true;
            if (std::fabs(sx) > 0.5f || std::fabs(sy) > 0.5f) padInUse = true;
            break;
        }
    }
    bool edge[10];
    for (size_t i = 0; i < 10; ++i) {
        edge[i] = pad[i] && !navMemory.padLast[i];
        navMemory.padLast[i] = pad[i];
    }
    const bool shift = Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] || Vorn::Input::State().keyDown[GLFW_KEY_RIGHT_SHIFT];
    // Every key is taken up front, not inside the || chains below, where a first true operand
    // would leave the others' presses uncleared.
    const bool tab = Take(GLFW_KEY_TAB), enter = Take(GLFW_KEY_ENTER), kpEnter = Take(GLFW_KEY_KP_ENTER),
               space = Take(GLFW_KEY_SPACE), up = Take(GLFW_KEY_UP), down = Take(GLFW_KEY_DOWN),
               left = Take(GLFW_KEY_LEFT), right = Take(GLFW_KEY_RIGHT), a = Take(GLFW_KEY_A), d = Take(GLFW_KEY_D),
               q = Take(GLFW_KEY_Q), e = Take(GLFW_KEY_E), pgUp = Take(GLFW_KEY_PAGE_UP), pgDown = Take(GLFW_KEY_PAGE_DOWN);
    if (tab || enter || kpEnter || space || up || down) keysInUse = true, padInUse = false;
    const bool menu = screen == "settings" || screen == "chapters" || screen == "title" || screen == "hearth" ||
                      screen == "trophies" || screen == "board";
    // Sideways, letter and page keys claim the focus on these screens only; elsewhere they still
    // reach Navigate but do not switch the ring on.
    if (menu && (left || right || a || d || q || e || pgUp || pgDown)) keysInUse = true, padInUse = false;
    in.tab = tab;
    in.shift = shift;
    in.confirm = enter || kpEnter || space || edge[0];
    // Kept apart from confirm because on a card with nothing focused the pad's A places the focus,
    // while Enter does nothing.
    in.padSouth = edge[0];
    in.north = edge[2];
    in.back = edge[1];
    in.previous = q || pgUp || edge[7];
    in.next = e || pgDown || edge[8];
    in.left = left || a || edge[5];
    in.right = right || d || edge[6];
    in.up = up || edge[3];
    in.down = down || edge[4];
    Navigate(in);
}

// Copies the layout in its own order, so the index that comes back fits layout too. Inert buttons
// go in as hidden instead of being left out, which would shift the indices. A from outside the
// layout is returned unchanged.
int32_t Session::NeighbourButton(int32_t from, int32_t dx, int32_t dy) const {
    if (from < 0 || from >= static_cast<int32_t>(layout.size())) return from;
    std::vector<Menus::Button> list(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        list[i].x = layout[i].x;
        list[i].y = layout[i].y;
        list[i].w = layout[i].w;
        list[i].h = layout[i].h;
        list[i].hidden = layout[i].inert;
    }
    return Menus::NeighbourIn(list, from, dx, dy);
}

// The open screen decides who gets the input. Chapters uses the sideways steps and falls through
// for the rest, settings takes everything, the four browsing screens move by position, and other
// cards step through their buttons in order.
void Session::Navigate(const NavInput& in) {
    const int32_t count = static_cast<int32_t>(layout.size());
    const auto cycle = [&](bool backwards) {
        // Guards the modulo below against a zero count. With 4 buttons, backwards from 0 gives (0
        // + 3) % 4 = 3 and forwards from 3 gives 0.
        if (count == 0) return;
        if (focusIndex < 0 || focusIndex >= count) focusIndex = backwards ? count - 1 : 0;
        else focusIndex = (focusIndex + (backwards ? count - 1 : 1)) % count;
    };
    if (screen == "chapters") {
        if (in.left || in.previous) chaptersScreen.MoveChapter(-1);
        else if (in.right || in.next) chaptersScreen.MoveChapter(1);
        if (in.back) {
            LeaveChapters();
            // Returns at once so that the same press is not handled again further down.
            return;
        }
    }
    if (setFocus) {
        // A one-time request, cleared when met. It focuses the first button only if none has the
        // focus, and leaves the index alone on settings or with no screen open.
        setFocus = false;
        keysInUse = padInUse = true;
        if (screen != "settings" && !screen.empty() && focusIndex < 0) focusIndex = 0;
    }
    if (screen == "settings") {
        SettingsNav nav;
        nav.step = in.tab;
        nav.backwards = in.shift;
        nav.activate = in.confirm;
        nav.up = in.up;
        nav.down = in.down;
        nav.left = in.left;
        nav.right = in.right;
        nav.previous = in.previous;
        nav.next = in.next;
        nav.back = in.back;
        settingsScreen.SettingsPadNav(nav);
        return;
    }
    // In a run, the shoulders step the hearth's level; in a rescue game the top button frees
    // at once and the left shoulder starts a bath over.
    if (screen.empty() && mode == 1) {
        if (in.previous) Activate("hearthLess");
        if (in.next) Activate("hearthMore");
    }
    if (screen.empty() && mode == 4 && rescue.roundActive) {
        if (in.north) Activate("insta");
        // The empty test has to come before back(), which is undefined on an empty list.
        if (in.previous && !rescue.bonusPlans.empty() && rescue.bonusPlans.back().kind == 2) Activate("bathRestart");
    }
    if (screen.empty() && mode != 1 && mode != 4) return;
    if (count == 0) return;
    if (screen == "title" || screen == "hearth" || screen == "trophies" || screen == "board") {
        if (in.tab) {
            cycle(in.shift);
        } else if (screen == "board" && scrollLimit > 0 && (in.up != in.down)) {
            // Moves the rows instead of the focus, two at a time: with rowStep 40 and scroll 60,
            // down gives 140 and up stops at 0. A board that fits its view has a scrollLimit of 0
            // and moves the focus instead.
            scroll = std::clamp(scroll + (in.down ? 2 : -2) * rowStep, 0.0, scrollLimit);
        } else {
            int32_t dx = 0, dy = 0;
            // Vertical wins over sideways, so a step is never diagonal, and opposite directions
            // cancel out.
            if (in.up != in.down) dy = in.up ? -1 : 1;
            else if (!in.up && in.left != in.right) dx = in.left ? -1 : 1;
            if (dx != 0 || dy != 0) {
                if (focusIndex < 0 || focusIndex >= count) {
                    focusIndex = 0;
                    // The first focus goes to a fixed button or one scrolled into view, so the
                    // ring does not start out of sight: a button at y 500 with scroll 300 is
                    // tested at 200. If none qualifies, index 0 stays.
                    for (int32_t i = 0; i < count; ++i)
                        if (!layout[static_cast<size_t>(i)].scrolls ||
                            scrollView.Holds(layout[static_cast<size_t>(i)].x, layout[static_cast<size_t>(i)].y - scroll)) {
                            focusIndex = i;
                            break;
                        }
                } else {
                    focusIndex = NeighbourButton(focusIndex, dx, dy);
                }
            }
        }
        // The board's scope is 0 or 1, so both directions flip it. The hearth's five tabs wrap:
        // previous from 0 gives (0 + 4) % 5 = 4. With the sheet open the same buttons browse its
        // cards.
        if (in.previous || in.next) {
            if (screen == "board") Activate("btab:" + std::to_string(1 - boardTab));
            else if (screen == "hearth" && sheetOpen) HearthBrowse(in.next ? 1 : -1);
            else if (screen == "hearth") Activate("htab:" + std::to_string(in.next ? (hearthTab + 1) % 5 : (hearthTab + 4) % 5));
        }
        // Tested after the movement above, so a step and a confirm in one frame activate the newly
        // focused button.
        if (in.confirm && focusIndex >= 0 && focusIndex < count) Activate(layout[static_cast<size_t>(focusIndex)].id);
        if (in.back) {
            // Back peels one layer at a time: the first press closes the sheet, the next leaves
            // the hearth.
            if (screen == "hearth" && sheetOpen) {
                Cue("ui_tap");
                LeaveSheet();
            } else if (screen == "board") {
                Cue("ui_tap");
                CloseBoard();
            } else if (screen != "title") {
                Cue("ui_tap");
                CloseMenu();
            }
        }
        return;
    }
    if (screen.empty()) {
        // With no screen open, only the first button can be focused; Tab switches between it and
        // no focus.
        if (in.tab) focusIndex = focusIndex == 0 ? -1 : 0;
        if (in.confirm && focusIndex == 0) Activate(layout[0].id);
        return;
    }
    if (in.tab) cycle(in.shift);
    else if (in.up) cycle(true);
    else if (in.down) cycle(false);
    if (in.confirm) {
        if (focusIndex >= 0 && focusIndex < count) Activate(layout[static_cast<size_t>(focusIndex)].id);
        else if (in.padSouth) focusIndex = 0;
    }
    // B resumes from pause and spring, and on the listed cards acts as Escape does. Other cards
    // ignore it, since they need an explicit choice of button.
    if (in.back) {
        if (screen == "pause" || screen == "spring") Resume();
        else if (screen == "intro" || screen == "coach" || screen == "finale" || screen == "remind" || screen == "adbreak" ||
                 screen == "setKeep" || screen == "setReset" || screen == "credits")
            BackPress(true);
    }
}

// Allows 8 units of slack at the sides but none above or below, where scrolled buttons are cut
// off.
bool Session::InScrollView(double px, double py) const {
    return px >= scrollView.x - 8 && px <= scrollView.x + scrollView.w + 8 && py >= scrollView.y &&
           py <= scrollView.y + scrollView.h;
}

// Returns the first hit in layout order, so an earlier button wins an overlap, or -1 for none.
// Scrolling buttons are tested where they appear: y 500 with scroll 120 is hit at 380, and only
// inside the view.
int32_t Session::HitButton(double px, double py) const {
    for (size_t i = 0; i < layout.size(); ++i) {
        const UiButton& b = layout[i];
        if (b.inert) continue;
        if (b.scrolls && !InScrollView(px, py)) continue;
        const double y = b.scrolls ? b.y - scroll : b.y;
        if (px >= b.x && px <= b.x + b.w && py >= y && py <= y + b.h) return static_cast<int32_t>(i);
    }
    return -1;
}

void Session::PointerNav(GLFWwindow* window) {
    const auto& input = Vorn::Input::State();
    bool has = false;
    double px = 0, py = 0;
    if (window && !input.touchMode && Focused(window) && input.cursorX > -1e6 && input.cursorY > -1e6) {
        int ww = 0, wh = 0, fw = 0, fh = 0;
        glfwGetWindowSize(window, &ww, &wh);
        Vorn::Window::FramebufferSize(window, fw, fh);
        // A window without size would divide by zero below, so the pointer counts as absent.
        if (ww >= 1 && wh >= 1) {
            has = true;
            // From window units to framebuffer pixels to layout units: 640 in a 1280 wide window
            // with a 2560 wide framebuffer, ratio 2 and zoom 1 gives 640 * 2560 / 1280 / 2 = 640.
            px = input.cursorX * fw / ww / ratio / UiZoom();
            py = input.cursorY * fh / wh / ratio / UiZoom();
        }
    }
    // Called even without a pointer, so a release is still noticed and the press state is cleared.
    PointerStep(input.mouseDown[0], has, px, py, input.wheelDelta);
}

void Session::StickCentre(double& x, double& y, double& radius) const {
    // The zoom counts up to 1.2 only. At zoom 1, size 1 and no insets the radius is 58, and in a
    // 720 high view the centre lies at y = 720 - 34 - 58 = 628.
    radius = std::min(UiZoom(), 1.2) * 58 * touchStickSize;
    x = touchStickRight ? viewW - insets[1] - 34 - radius : insets[3] + 34 + radius;
    y = viewH - insets[2] - 34 - radius;
}

// down and pointerWasDown tell holding, pressing and releasing apart, so each way out of here has
// to store down for the next call.
void Session::PointerStep(bool down, bool has, double px, double py, double wheel) {
    if (screen == "settings") {
        // The release branch below is not reached from settings, so a stick still held has to be
        // let go here.
        if (!down) stick.held = false;
        navMemory.pointerWasDown = down;
        settingsScreen.SettingsHit(down, has, px, py, has ? wheel : 0);
        return;
    }
    const bool scrolling = ScrollScreen(*this);
    // While keys or the pad ring a button theirs is the one ring: a pointer resting over another
    // lights nothing until it presses.
    const bool ringed = (keysInUse || padInUse) && focusIndex >= 0 && focusIndex < static_cast<int32_t>(layout.size());
    hover = !has || Vorn::Input::State().touchMode || scrollMoved || ringed ? -1 : HitButton(px, py);
    // One wheel unit moves a fifth of the view's height, kept within 12 to 60: a height of 200
    // gives 40, 720 gives 60.
    if (scrolling && has && wheel != 0)
        scroll = std::clamp(scroll - wheel * std::clamp(viewH / 5, 12.0, 60.0), 0.0, scrollLimit);
    const bool inRescue = mode == 4 && rescue.roundActive && screen.empty();
    if (down && navMemory.pointerWasDown) {
        if (stick.held && has) {
            stick.x = px;
            stick.y = py;
            // A floating stick's anchor follows a finger that wanders too far.
            const double reach = 1.6 * 58 * touchStickSize;
            const double dx = px - stick.anchorX, dy = py - stick.anchorY, d = std::hypot(dx, dy);
            if (touchStickMode != 1 && d > reach) {
                // Pulls the anchor along the line to the finger until it is exactly reach away. At
                // size 1 reach is 92.8, so a finger 100 to the right moves the anchor 7.2 right.
                stick.anchorX = px - dx / d * reach;
                stick.anchorY = py - dy / d * reach;
            }
        }
        if (screen == "chapters" && has) chaptersScreen.ChapterSwipe(1, px, py);
        if (inRescue && rescue.pointerDown) rescue.BonusDrag(px, py);
        if (scrolling && scrollDrag) {
            // Up to 9 units of wander still count as a tap. Once passed, scrollMoved keeps the
            // drag going even if the finger returns to its start.
            if (!scrollMoved && std::hypot(px - navMemory.dragAnchorX, py - navMemory.dragAnchorY) <= 9) {
                navMemory.pointerWasDown = down;
                return;
            }
            scrollMoved = true;
            // Forgets the pressed button, so the release that ends a drag activates nothing.
            pressed = -1;
            // Measured from the scroll at the press, not added up frame by frame: 50 upwards from
            // 100 gives 150.
            scroll = std::clamp(navMemory.dragScroll - (py - navMemory.dragAnchorY), 0.0, scrollLimit);
        }
    } else if (down) {
        keysInUse = padInUse = false;
        const int32_t h = HitButton(px, py);
        if (scrolling && InScrollView(px, py)) {
            scrollDrag = true;
            scrollMoved = false;
            navMemory.dragAnchorX = px;
            navMemory.dragAnchorY = py;
            navMemory.dragScroll = scroll;
        }
        // The sheet closes only if the press both began and ended outside it, so a drag out of the
        // sheet leaves it open.
        if (screen == "hearth" && sheetOpen) navMemory.pressOutsideSheet = h < 0 && !sheetRect.Holds(px, py);
        if (screen == "chapters" && has) chaptersScreen.ChapterSwipe(0, px, py);
        // An open screen keeps the press even when it hits no button; only without a screen can a
        // miss reach the rescue game or the stick.
        if (!screen.empty() || h >= 0) {
            pressed = h;
        } else if (inRescue) {
            rescue.BonusPointer(px, py);
        } else if (mode == 1 && has) {
            if (touchStickMode == 1) {
                double cx = 0, cy = 0, b = 0;
                StickCentre(cx, cy, b);
                if (std::hypot(px - cx, py - cy) <= 1.6 * b) stick = {true, cx, cy, px, py};
            } else {
                // A floating stick is anchored under the finger and so starts centred, unlike the
                // fixed one above, which leans towards the finger at once.
                stick = {true, px, py, px, py};
            }
        }
    } else if (navMemory.pointerWasDown) {
        if (screen == "chapters") chaptersScreen.ChapterSwipe(2, px, py);
        if (navMemory.pressOutsideSheet && screen == "hearth" && sheetOpen && has && !sheetRect.Holds(px, py)) {
            pressed = -1;
            Activate("sheetClose");
        }
        navMemory.pressOutsideSheet = false;
        if (pressed >= 0 && pressed < static_cast<int32_t>(layout.size()) && has && HitButton(px, py) == pressed) {
            // The id is copied and pressed cleared before the call, because a reference into
            // layout would dangle if the action rebuilt the list.
            const std::string id = layout[static_cast<size_t>(pressed)].id;
            pressed = -1;
            Activate(id);
        }
        // Runs on every release, hit or miss, so no drag, stick or rescue press carries over into
        // the next one.
        pressed = -1;
        scrollDrag = scrollMoved = false;
        stick.held = false;
        rescue.pointerDown = false;
    }
    navMemory.pointerWasDown = down;
}

}  // namespace Nivo
