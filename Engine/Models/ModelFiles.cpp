/*
 * Answers Assimp's file requests from memory: Open copies a whole file into a string, and the
 * stream then reads and seeks within that copy. Read and Seek keep the position at or before the
 * end, so the subtraction in Read cannot wrap.
 */
#include "Engine/Models/ModelFiles.h"

#include <cstring>
#include <filesystem>

#include "Engine/Assets/AssetRoot.h"

namespace Assets {

size_t ModelFile::Read(void* buffer, size_t size, size_t count) {
    if (size == 0) return 0;
    const size_t remaining = data.size() - position;
    // Dividing avoids the overflow that size * count could give. With 2 bytes left and a size of 4
    // the result is 0 items.
    const size_t items = std::min(count, remaining / size);
    std::memcpy(buffer, data.data() + position, items * size);
    position += items * size;
    return items;
}

size_t ModelFile::Write(const void*, size_t, size_t) { return 0; }

aiReturn ModelFile::Seek(size_t offset, aiOrigin origin) {
    size_t target = offset;
    if (origin == aiOrigin_CUR) target = offset + position;
    else if (origin == aiOrigin_END) target = offset + data.size();
    // Assimp passes negative offsets as wrapped unsigned values; the sum wraps back below the end.
    if (target > data.size()) return aiReturn_FAILURE;
    position = target;
    return aiReturn_SUCCESS;
}

size_t ModelFile::Tell() const { return position; }

size_t ModelFile::FileSize() const { return data.size(); }

void ModelFile::Flush() {}

bool ModelFiles::Exists(const char* file) const {
    return file && Vorn::Package::Exists(std::filesystem::path(file));
}

char ModelFiles::getOsSeparator() const { return '/'; }

Assimp::IOStream* ModelFiles::Open(const char* file, const char* mode) {
    if (!file || (mode && std::strchr(mode, 'w'))) return nullptr;
    std::string bytes;
    if (!Vorn::Package::ReadFile(std::filesystem::path(file), bytes)) return nullptr;
    // The stream belongs to the caller until it is handed to Close, which deletes it.
    return new ModelFile(std::move(bytes));
}

void ModelFiles::Close(Assimp::IOStream* file) { delete file; }

}  // namespace Assets
