#pragma once
// The settings window's driver query, which tests replace: -1 asks OpenGL for GL_MAX_SAMPLES.
namespace Tamsek {
extern int ForcedMaxSamples;
}
