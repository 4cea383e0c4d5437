#pragma once
// The game's named textures (three made in code, the rest PNG files of the game's Textures
// folder) and the grammar of map material names: m_<texture key>__<tag>_<tag>...
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct Texture2D;

namespace Veyl {

struct MapMesh;

class TextureTable {
public:
    explicit TextureTable(std::filesystem::path folder = "Games/Veyl/Textures");
    ~TextureTable();
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;

    // Sets the folder (game folder / Textures), makes white, halo and shadow, then loads the
    // file textures; a file that fails is a warning and draws white.
    void Init(const std::filesystem::path& gameFolder);
    // Loads folder/file under name with mipmaps and linear filtering; replaces an earlier texture
    // of that name. A failure throws when propagate is set, else it is a warning.
    void Load(const std::string& name, const std::string& file, bool repeat, bool propagate, bool clampT = false);
    // The loaded texture, else the generated one, else white, else 0.
    unsigned Get(const std::string& name) const;

    const std::filesystem::path& Folder() const { return folder_; }
    size_t LoadedCount() const { return loaded_.size(); }
    // Calls fn(name, GL texture id) for every file texture.
    void ForEachLoaded(const std::function<void(const std::string&, unsigned)>& fn) const;

private:
    std::unordered_map<std::string, unsigned> generated_;
    std::unordered_map<std::string, std::unique_ptr<Texture2D, void (*)(Texture2D*)>> loaded_;
    std::filesystem::path folder_;
};

// The texels of the generated halo (kind 0) and shadow (kind 1) textures, 64 x 64 RGBA.
std::string BlobTexels(int kind);

// Mipmaps and filtering of the bound texture: level 0 nearest, 1 linear with anisotropy up to 4,
// above that up to 16 (anisotropy only where the driver has more than 1).
void ApplyTextureFiltering(int level);

// Sets the mesh's texture key and tag values from its material name. An em or ao tag without a
// number throws std::invalid_argument.
void ParseMaterialName(const std::string& materialName, MapMesh& mesh);

}  // namespace Veyl
