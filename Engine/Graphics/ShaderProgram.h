#pragma once
// Shader sources, compilation and linked programs with a per-name cache of uniform locations.
//
// Building a program from two files:
//   auto program = std::make_shared<ShaderProgram>();
//   Vorn::Gl::LinkProgramFiles(*program, "Shaders/x.vert", "Shaders/x.frag");
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

struct ShaderProgram;

namespace Vorn::Gl {

// Reads the file through the asset layer (package entry first, then the loose file), drops
// carriage returns and sets it as the shader's source. Throws "Cannot open shader: <abs path>".
void LoadShaderSource(unsigned* shader, std::filesystem::path path);
// Throws "Shader compilation failed: <log>" (log cut at 511 characters); a success counts one
// loading-screen work unit.
void CompileShader(unsigned* shader);
// Loads both sources, compiles them in that order, attaches them to the program and links it;
// the shader objects are deleted on every path. Throws what the three steps throw.
void LinkProgramFiles(::ShaderProgram& program, const std::filesystem::path& vertex,
                      const std::filesystem::path& fragment);
// Removes every carriage return in place, keeping line feeds (so log line numbers match the file).
void StripCarriageReturns(std::string& text);

}  // namespace Vorn::Gl

struct ShaderProgram {
    uint32_t program = 0;
    std::unordered_map<std::string, int> uniformCache;

    ShaderProgram();
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Empties the cache and links; throws "Shader link failed: <log>" (log cut at 2047 characters).
    void Link();
    // Cached location; GL is asked once per name per link, -1 included.
    int Uniform(const char* name);
    void Use() const;

    // The program must be in use. A name the program lacks is silently ignored by GL.
    void SetInt(const char* name, int value);
    void SetFloat(const char* name, float value);
    void SetVec2(const char* name, float x, float y);
    void SetVec3(const char* name, const float* xyz);
    void SetMat4(const char* name, const float* columnMajor);
};
