/*
 * Turns shader files into a linked GL program and sets its uniforms by name. LinkProgramFiles
 * drives the build: it loads and compiles two temporary shader objects, attaches them and calls
 * Link. Failures travel up as std::runtime_error. The setters all go through Uniform, whose cache
 * Link empties.
 */
#include "Engine/Graphics/ShaderProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/LoadingPulse.h"

namespace Vorn::Gl {

void StripCarriageReturns(std::string& text) {
    // Starting at the first return leaves text without one untouched. For "a\r\nb", first is 1,
    // the line feed and b move left, and erase cuts the spare tail.
    const size_t first = text.find('\r');
    if (first == std::string::npos) return;
    text.erase(std::remove(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), '\r'), text.end());
}

void LoadShaderSource(unsigned* shader, std::filesystem::path path) {
    std::string text;
    if (!Vorn::Package::ReadFile(path, text))
        throw std::runtime_error("Cannot open shader: " + Vorn::Package::AssetPath(path).string());
    StripCarriageReturns(text);
    const char* source = text.c_str();
    // The null length makes GL read up to the terminating zero. GL copies the string, so text may
    // go away afterwards.
    glShaderSource(*shader, 1, &source, nullptr);
}

void CompileShader(unsigned* shader) {
    glCompileShader(*shader);
    GLint ok = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(*shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("Shader compilation failed: ") + log);
    }
    Vorn::Loading::Pulse();
}

void LinkProgramFiles(::ShaderProgram& program, const std::filesystem::path& vertex,
                      const std::filesystem::path& fragment) {
    struct Shaders {
        unsigned vertex = glCreateShader(GL_VERTEX_SHADER);
        unsigned fragment = glCreateShader(GL_FRAGMENT_SHADER);
        // Runs on a throw as well. A shader still attached is only flagged here and lives until
        // the program lets go of it.
        ~Shaders() {
            glDeleteShader(vertex);
            glDeleteShader(fragment);
        }
    } shaders;
    LoadShaderSource(&shaders.vertex, vertex);
    LoadShaderSource(&shaders.fragment, fragment);
    CompileShader(&shaders.vertex);
    CompileShader(&shaders.fragment);
    glAttachShader(program.program, shaders.vertex);
    glAttachShader(program.program, shaders.fragment);
    program.Link();
}

}  // namespace Vorn::Gl

ShaderProgram::ShaderProgram() : program(glCreateProgram()) {}

ShaderProgram::~ShaderProgram() { glDeleteProgram(program); }

void ShaderProgram::Link() {
    // Linking may move locations, so old ones must go. Clearing before the link keeps the cache
    // empty even when the throw below is taken.
    uniformCache.clear();
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::vector<char> log(2048, 0);
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        throw std::runtime_error(std::string("Shader link failed: ") + log.data());
    }
}

int ShaderProgram::Uniform(const char* name) {
    // The lookup builds a std::string from name, so name must not be null.
    auto it = uniformCache.find(name);
    if (it != uniformCache.end()) return it->second;
    const int location = glGetUniformLocation(program, name);
    uniformCache.emplace(name, location);
    return location;
}

void ShaderProgram::Use() const { glUseProgram(program); }

// glUniform calls write to the program in use, while Uniform asks this one, so the two must be the
// same.
void ShaderProgram::SetInt(const char* name, int value) { glUniform1i(Uniform(name), value); }
void ShaderProgram::SetFloat(const char* name, float value) { glUniform1f(Uniform(name), value); }
void ShaderProgram::SetVec2(const char* name, float x, float y) { glUniform2f(Uniform(name), x, y); }
void ShaderProgram::SetVec3(const char* name, const float* xyz) { glUniform3fv(Uniform(name), 1, xyz); }
// GL_FALSE means the sixteen floats are taken column by column, without transposing.
void ShaderProgram::SetMat4(const char* name, const float* m) { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, m); }
