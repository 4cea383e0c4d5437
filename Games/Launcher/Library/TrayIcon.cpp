/*
 * The remembered window doubles as the hidden state: Hide sets it, Restore clears it and shows the
 * window, and Remove only clears it.
 */
#include "Games/Launcher/Library/TrayIcon.h"

#include <GLFW/glfw3.h>

namespace Launcher {

void TrayIcon::Hide(GLFWwindow* window, const std::string&) {
    // A second Hide must not replace the window that Restore has to bring back.
    if (window_ || !window || !glfwGetWindowAttrib(window, GLFW_VISIBLE)) return;
    window_ = window;
    glfwHideWindow(window);
}

void TrayIcon::Restore(bool focus) {
    if (!window_) return;
    GLFWwindow* window = window_;
    window_ = nullptr;
    int previous = glfwGetWindowAttrib(window, GLFW_FOCUS_ON_SHOW);
    glfwSetWindowAttrib(window, GLFW_FOCUS_ON_SHOW, focus ? GLFW_TRUE : GLFW_FALSE);
    glfwShowWindow(window);
    glfwSetWindowAttrib(window, GLFW_FOCUS_ON_SHOW, previous);
    if (focus) glfwFocusWindow(window);
}

void TrayIcon::Remove() { window_ = nullptr; }

}  // namespace Launcher
