// The script package: loading and hot reload with the game state carried in `s`, the hook
// calls, the props and pages the scripts name, the sound device and the best-score file.
#include <epoxy/gl.h>
#include <stb_image.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ImageLimits.h"
#include "Engine/Assets/SourceDigest.h"
#include "Engine/Audio/Device.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Models/MeshSet.h"
#include "Engine/Models/ModelFiles.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/LoadingPulse.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/LuaText.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Ossel/Session/Session.h"

namespace Ossel {

namespace fs = std::filesystem;

// A best-score file is one short line; this is room for far more than any. The start's check and
// the load read with the same cap, so a file one accepts the other does too.
constexpr uint64_t kBestCap = 1u << 20;

// A script that yields counts as success; other outcomes become an exception with the game's
// prefix.
void CheckCall(const sol::protected_function_result& result) {
    const sol::call_status status = result.status();
    if (status == sol::call_status::ok || status == sol::call_status::yielded) return;
    throw std::runtime_error("OSSEL: " + result.error_text());
}

// Reads a global as a Lua sequence counted from 1. A missing global, another type and a list of
// length 0 give the same error. Items are not converted, so { 'strike', 3 } fails at item 2 even
// though Lua could turn the number into text.
std::vector<std::string> ReadStringList(lua_State* L, const std::string& name) {
    sol::state_view lua(L);
    sol::object value = lua.globals().get<sol::object>(name);
    const sol::type t = value.get_type();
    if (t != sol::type::table && t != sol::type::userdata) throw std::runtime_error("OSSEL: empty list " + name);
    sol::table list(value);
    const size_t count = list.size();
    if (count == 0) throw std::runtime_error("OSSEL: empty list " + name);
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 1; i <= count; ++i) {
        sol::object item = list.get<sol::object>(static_cast<lua_Integer>(i));
        if (item.get_type() != sol::type::string)
            throw std::runtime_error("OSSEL: " + name + "[" + std::to_string(i) + "] is not a string (got " +
                                     std::string(sol::type_name(item.get_type())) + ")");
        out.push_back(item.as<std::string>());
    }
    return out;
}

// LoadScripts joins these names into file paths, so dots and slashes are refused: '../isle' fails.
// The length must be 1 to 63.
bool IsAssetName(const std::string& name) {
    if (name.empty() || name.size() > 63) return false;
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

// Takes the leading number and ignores what follows, so "12.5 trailing words" gives 12.5. Text
// without a number, negative values and infinities give 0. The classic locale keeps the decimal
// point a point whatever the user's settings.
double ReadBestScore(std::istream& in) {
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (in >> value && std::isfinite(value) && value >= 0.0) return value;
    return 0.0;
}

// Tells a damaged file from a blank one, which ReadBestScore cannot, since it gives 0 for both. An
// empty result means nothing to report; "-3" gives "-3.0000 is outside what the game allows".
std::string BestScoreDamage(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return "";
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    // Words that are no number, and numbers past a double, fail the read alike.
    if (!(in >> value)) return "it holds no score";
    if (std::isfinite(value) && value >= 0.0) return "";
    char shown[48];
    // A very large negative value is cut to 47 characters here rather than running past the
    // buffer.
    std::snprintf(shown, sizeof shown, "%.4f", value);
    return std::string(shown) + " is outside what the game allows";
}

// Returns an empty string when there is nothing to report, which includes a file that cannot be
// read; otherwise it returns the outcome of the damage report.
std::string CheckBestAtStart(const fs::path& path) {
    std::string text;
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(path, kBestCap, text);
    if (read == Vorn::Util::CappedRead::Unreadable) return "";
    const bool whole = read == Vorn::Util::CappedRead::Read;
    std::string damage;
    if (whole) {
        damage = BestScoreDamage(text);
    } else {
        std::ifstream in(path);
        if (ReadBestScore(in) == 0.0) damage = "larger than 1 MiB and no score";
    }
    if (damage.empty()) return "";
    return Vorn::Util::ReportDamagedSave(path, whole ? &text : nullptr, "OSSEL", "best score", damage);
}

fs::path ModelPath(const GameSpec& spec, const std::string& file) { return fs::path(spec.dir) / "Models" / file; }

// Merges the meshes of a file into one vertex and index buffer, scaled so that x and y run from
// -0.5 to 0.5 and z from 0 to 1. It needs a current GL context and throws when the file has no
// mesh, no embedded texture or no volume.
std::unique_ptr<TexturedModel> LoadTexturedGlb(const fs::path& path) {
    const std::string full = Vorn::Package::AssetPath(path).lexically_normal().string();
    Assimp::Importer importer;
    // The importer takes ownership of the handler and deletes it.
    importer.SetIOHandler(new Assets::ModelFiles());
    const aiScene* scene = importer.ReadFile(full, aiProcess_Triangulate | aiProcess_GenSmoothNormals);
    if (!scene || !scene->mRootNode || scene->mNumTextures == 0 || scene->mNumMeshes == 0)
        throw std::runtime_error("Need textured GLB " + full + ": " + importer.GetErrorString());

    Vorn::Models::MeshSet set;
    // A quarter turn about x takes the file's +y to +z, the up direction of this game's world.
    const glm::mat4 upright = glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f));
    Vorn::Models::CollectNodeMeshes(scene, scene->mRootNode, upright, set);
    Vorn::Models::ReportSkippedFaces(full, set.skipped);
    if (set.meshes.empty()) throw std::runtime_error("Need textured GLB " + full + ": " + importer.GetErrorString());
    glm::vec3 lo = set.meshes[0].boundsMin, hi = set.meshes[0].boundsMax;
    for (const Vorn::Models::MeshData& m : set.meshes) {
        lo = glm::min(lo, m.boundsMin);
        hi = glm::max(hi, m.boundsMax);
    }
    const glm::vec3 extent = hi - lo;
    // Positions are divided by the extent below, so a model flat along one axis is refused.
    // Written as negated comparisons, the test also catches NaN.
    if (!(extent.x > 0.0f) || !(extent.y > 0.0f) || !(extent.z > 0.0f)) throw std::runtime_error("Empty model " + full);

    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
    for (const Vorn::Models::MeshData& m : set.meshes) {
        // Indices count from 0 within their own mesh. If the first mesh has 100 vertices, index 3
        // of the second becomes 103.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        for (size_t v = 0; v < m.positions.size(); ++v) {
            const glm::vec3 p = m.positions[v];
            const glm::vec2 t = v < m.texCoords.size() ? m.texCoords[v] : glm::vec2(0.0f);
            // Positions shrink by the extent, so normals must grow by it to stay perpendicular to
            // the surface; they are brought back to unit length next. A missing or zero normal
            // becomes +z.
            glm::vec3 n = v < m.normals.size() ? m.normals[v] * extent : glm::vec3(0.0f, 0.0f, 1.0f);
            const float length = glm::length(n);
            n = length > 0.0f ? n / length : glm::vec3(0.0f, 0.0f, 1.0f);
            // Centres x and y but sets the lowest point to z = 0. With x from 2 to 6, 2 becomes
            // -0.5 and 6 becomes 0.5; with z from 1 to 3, 1 becomes 0.
            ModelVertex out{{(p.x - (lo.x + hi.x) * 0.5f) / extent.x, (p.y - (lo.y + hi.y) * 0.5f) / extent.y,
                             (p.z - lo.z) / extent.z},
                            {t.x, t.y},
                            {n.x, n.y, n.z}};
            vertices.push_back(out);
        }
        for (uint32_t i : m.indices) indices.push_back(base + i);
    }

    const aiTexture* albedo = scene->mTextures[0];
    int width = 0, height = 0, channels = 0;
    // Flipped like every other texture of the engine (a global switch the texture loader sets too).
    stbi_set_flip_vertically_on_load(1);
    stbi_uc* pixels = nullptr;
    // In Assimp a height of 0 marks a compressed picture whose width is its size in bytes. The
    // declared picture size is checked before decoding allocates memory for it. Raw texels are not
    // handled and end in the error below.
    if (albedo->mHeight == 0 && albedo->pcData &&
        Vorn::Textures::DeclaredSizeRefusal(reinterpret_cast<const stbi_uc*>(albedo->pcData), albedo->mWidth).empty())
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(albedo->pcData), int(albedo->mWidth), &width,
                                       &height, &channels, 4);
    // Thrown before the first GL object is created, so there is nothing to release.
    if (!pixels) throw std::runtime_error("Cannot decode albedo in " + full);

    auto model = std::make_unique<TexturedModel>();
    glGenTextures(1, &model->texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, model->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);

    model->indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &model->vertexArray);
    glGenBuffers(1, &model->vertexBuffer);
    glGenBuffers(1, &model->indexBuffer);
    glBindVertexArray(model->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, model->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ModelVertex)), vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding belongs to the bound vertex array, so it is left in place and the
    // array is unbound first at the end.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The offsets 0, 12 and 20 follow ModelVertex: three floats of position, two of texture
    // coordinates, three of normal. They must change together with that type and the shaders'
    // attribute locations.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    Vorn::Loading::Pulse();
    return model;
}

// Expects the stack to end with an error handler, the function and argCount arguments. With 5
// entries and 3 arguments the handler sits at 1 and the function at 2. Both outcomes leave the
// stack as it was below the handler, and results are dropped.
void Session::CallPrepared(const char* name, int argCount) {
    lua_State* L = scripts->lua_state();
    const int handler = lua_gettop(L) - argCount - 1;
    // Limits the instructions the call may run, so an endless loop in a hook ends as a script
    // error.
    Vorn::Scripts::InstructionBudget budget(L, 500000);
    const int status = lua_pcall(L, argCount, LUA_MULTRET, handler);
    if (status != 0) {
        // Copied out before the stack is cut, because that removes the message from it.
        std::string message = sol::to_text(L, -1);
        lua_settop(L, handler - 1);
        throw std::runtime_error("OSSEL: " + message);
    }
    lua_settop(L, handler - 1);
}

// Builds the whole package in a second state and makes it live at the end, so an exception on the
// way leaves the old scripts running. Models and pages loaded before a failure stay in their maps.
void Session::LoadScripts(bool force) {
    std::map<std::string, uint64_t> digests;
    for (const std::string& name : spec.rules) {
        const fs::path path = Vorn::Scripts::ScriptFolder::Resolve(spec, name);
        digests[name] = Vorn::Games::SourceDigest(Vorn::Scripts::ReadScript(path));
    }
    // Compares contents rather than file times, so saving a script unchanged does not reload it.
    if (!force && digests == scriptDigests) return;
    // Recorded before the load can fail, so a broken package is tried once and then waits for
    // another change or a forced reload.
    scriptDigests = digests;

    auto fresh = std::make_unique<sol::state>();
    Vorn::Scripts::OpenSandbox(*fresh);
    bind(*fresh);
    for (const std::string& name : spec.rules)
        CheckCall(Vorn::Scripts::RunFile(*fresh, Vorn::Scripts::ScriptFolder::Resolve(spec, name)));

    double best = 0.0;
    if (!spec.newGame) {
        // A larger file (or a pipe) counts as no score.
        std::string text;
        if (Vorn::Util::ReadWholeFileCapped(bestPath, kBestCap, text) == Vorn::Util::CappedRead::Read) {
            std::istringstream in(text);
            best = ReadBestScore(in);
        }
    }
    if (scripts) {
        // The old `s` crosses as Lua source text, so its values are rebuilt in the new state and
        // other globals start fresh. This runs after the rule files so that it replaces any `s`
        // they set.
        const std::string carried = Vorn::Scripts::ToSource(scripts->globals().get<sol::object>("s"), 0);
        CheckCall(fresh->safe_script("s=" + carried, "=(carried state)"));
    }

    // Hooks run on the live state, so boot runs on the new one through a swap that a failure undoes.
    std::swap(scripts, fresh);
    try {
        CallHook("boot", best);
    } catch (...) {
        // The old state must be live again before unwinding destroys the failed one.
        std::swap(scripts, fresh);
        throw;
    }
    // Back to the old state even after a good boot, since the lists, files and style below can
    // still fail.
    std::swap(scripts, fresh);

    const std::vector<std::string> sounds = ReadStringList(*fresh, "sounds");
    const std::vector<std::string> modelNames = ReadStringList(*fresh, "models");
    for (const std::string& name : modelNames)
        if (!IsAssetName(name)) throw std::runtime_error("OSSEL: bad asset name " + name);
    // A name already loaded is skipped, so a reload keeps existing pointers valid and does not
    // read the model file again.
    for (const std::string& name : modelNames)
        if (!models.count(name)) models[name] = LoadTexturedGlb(ModelPath(spec, name + ".glb"));
    const std::vector<std::string> pageNames = ReadStringList(*fresh, "pages");
    for (const std::string& name : pageNames)
        if (!IsAssetName(name)) throw std::runtime_error("OSSEL: bad asset name " + name);
    for (const std::string& name : pageNames) {
        if (pages.count(name)) continue;
        auto texture = std::make_unique<Texture2D>((fs::path(spec.dir) / "Art" / (name + ".png")).string(), GL_RGBA, 0);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        pages[name] = std::move(texture);
    }

    // The device is rebuilt only when the list changes, so a plain reload keeps it. The new one is
    // finished before it replaces the old one.
    if (sounds != soundNames) {
        Vorn::Audio::DeviceConfig config;
        config.channels = 2;
        config.softClip = true;
        auto device = std::make_unique<Vorn::Audio::Device>(audioEnabled, (fs::path(spec.dir) / "Audio").string(),
                                                            sounds, config);
        // A reel being recorded pulls its sound from the device, so a replacement must be offline
        // as well.
        if (reel.is_open()) device->offline = true;
        audio = std::move(device);
        soundNames = sounds;
    }

    sol::table style = fresh->globals().get<sol::table>("printStyle");
    if (style.get_type() != sol::type::table && style.get_type() != sol::type::userdata)
        throw sol::error("printStyle: not a table");
    // Every field is read before the first is stored, so a value of the wrong type throws without
    // leaving the post settings half changed.
    const float ink = style.get<float>("ink"), edge = style.get<float>("edge"),
                threshold = style.get<float>("threshold"), r = style.get<float>("r"), g = style.get<float>("g"),
                b = style.get<float>("b");
    post.outline = ink;
    post.depthOutline = edge;
    post.depthEdge = threshold;
    post.outlineColor = glm::vec3(r, g, b);

    // The old state goes before its references do: `style` lives in the new one.
    std::swap(scripts, fresh);
    style = sol::table();
    fresh.reset();
    // Cleared only after everything has succeeded, which also takes down the error banner.
    status.clear();
    std::printf("[ossel] scripts ready\n");
    std::fflush(stdout);
}

// During a tour the score is refused unless ossel.save is among the game arguments. The text has
// four decimals in the classic locale, so 6.25 is stored as "6.2500" and ReadBestScore can read it
// under any user locale.
bool Session::SaveBest(double score) {
    if (tourFrame >= 0 && !spec.gameArgs.count("ossel.save")) return false;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(4) << score << '\n';
    // Written beside the file and moved over it, so a crash or a full disk keeps the old best.
    std::string error;
    const bool written = Vorn::Util::WriteFileAtomic(bestPath, text.str(), &error);
    // Said once per failing stretch; the game plays on with the best it has.
    static bool said = false;
    if (!written && !said)
        std::fprintf(stderr, "OSSEL: best score not saved to %s: %s\n", bestPath.string().c_str(), error.c_str());
    // A successful write clears the flag, so a later failure is printed again.
    said = !written;
    return written;
}

}  // namespace Ossel
