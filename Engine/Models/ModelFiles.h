#pragma once
// The Assimp file system of the engine: every file Assimp asks for is served whole from the
// mounted packages or the loose asset files, so models load from either alike. Read only.
//
//   ModelFiles   the IOSystem handed to an importer (which owns and deletes it)
//   ModelFile    the in-memory stream ModelFiles hands out
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <cstddef>
#include <string>

namespace Assets {

class ModelFile : public Assimp::IOStream {
public:
    explicit ModelFile(std::string bytes) : data(std::move(bytes)) {}
    ~ModelFile() override = default;

    // Whole items only: min(count, remaining / size); 0 for a size of 0.
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;  // writes nothing
    // A target beyond the end fails and keeps the position; the exact end is allowed.
    aiReturn Seek(size_t offset, aiOrigin origin) override;
    size_t Tell() const override;
    size_t FileSize() const override;
    void Flush() override;

    std::string data;
    size_t position = 0;
};

class ModelFiles : public Assimp::IOSystem {
public:
    ~ModelFiles() override = default;

    bool Exists(const char* file) const override;
    char getOsSeparator() const override;
    // Null for any mode that writes, and for a file that cannot be read.
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
    void Close(Assimp::IOStream* file) override;
};

}  // namespace Assets
