#pragma once
// Hiding the Launcher's window while games run. This desktop has no notification area to put
// an icon in, so Hide only hides a visible window and remembers it, Restore shows it again and
// Remove forgets it; the icon, its tooltip and its click are not there.
#include <string>

struct GLFWwindow;

namespace Launcher {

class TrayIcon {
public:
    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Hides a visible window and remembers it; nothing when already hidden here, when there is
    // no window or when the window is not visible.
    void Hide(GLFWwindow* window, const std::string& tooltip);
    // Shows the remembered window again, taking the focus only when asked (the window's
    // focus-on-show attribute is set to the flag for the show and put back after).
    void Restore(bool focus);
    // Forgets the window without showing it (the window goes away, or the session ends).
    void Remove();

    bool Shown() const { return window_ != nullptr; }
    GLFWwindow* Window() const { return window_; }

private:
    GLFWwindow* window_ = nullptr;
};

}  // namespace Launcher
