#pragma once
// The window icon from "Brand/Vorn/app-icon.png"; a missing or broken image keeps the default.
struct GLFWwindow;

namespace Vorn::Window {
void SetAppIcon(GLFWwindow* window);
}
