/*
 * Checks the in-memory stream on short strings, then the file system on a temporary folder holding
 * one loose file and one package. The stream cases set the position directly, so a read or seek
 * starts from a known place without relying on the other operation.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Models/ModelFiles.h"
#include "Engine/Testing/TestSupport.h"

namespace {

using Assets::ModelFile;
using Assets::ModelFiles;
using Vorn::Testing::TempDir;

TEST(ModelFile, ReadCopiesWholeItemsOnly) {
    struct Case {
        size_t start, size, count, items;
    };
    // Ten bytes in the stream.
    const Case cases[] = {
        {0, 4, 10, 2},  // 8 of 10 bytes
        {0, 1, 3, 3},   // the count is the limit
        {8, 4, 1, 0},   // 2 bytes left: no whole item
        {0, 0, 5, 0},   // item size 0
        {10, 1, 1, 0},  // at the end
    };
    for (const Case& c : cases) {
        ModelFile file("0123456789");
        file.position = c.start;
        // The buffer is larger than the ten-byte stream, so no case can overrun it.
        char buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, c.size, c.count), c.items) << c.start << " " << c.size << " " << c.count;
        // The position advances by the bytes of whole items: the first case stops at 8, leaving
        // the last 2 bytes unread.
        EXPECT_EQ(file.Tell(), c.start + c.size * c.items);
        EXPECT_EQ(std::string(buffer, c.size * c.items), std::string("0123456789").substr(c.start, c.size * c.items));
    }
}

TEST(ModelFile, SeekStopsAtTheEnd) {
    struct Case {
        size_t offset;
        aiOrigin origin;
        aiReturn result;
        size_t position;  // after the call, from position 4
    };
    // The casts pass negative offsets as wrapped unsigned values: 4 - 3 lands on 1, and 10 - 10
    // from the end lands on 0. A failed seek must leave the position at 4.
    const Case cases[] = {
        {10, aiOrigin_SET, aiReturn_SUCCESS, 10},
        {11, aiOrigin_SET, aiReturn_FAILURE, 4},
        {6, aiOrigin_CUR, aiReturn_SUCCESS, 10},
        {7, aiOrigin_CUR, aiReturn_FAILURE, 4},
        {static_cast<size_t>(-3), aiOrigin_CUR, aiReturn_SUCCESS, 1},
        {0, aiOrigin_END, aiReturn_SUCCESS, 10},
        {1, aiOrigin_END, aiReturn_FAILURE, 4},
        {static_cast<size_t>(-10), aiOrigin_END, aiReturn_SUCCESS, 0},
    };
    for (const Case& c : cases) {
        ModelFile file("0123456789");
        file.position = 4;
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(file.Tell(), c.position);
        EXPECT_EQ(file.FileSize(), 10u);
    }
    ModelFile file("abc");
    EXPECT_EQ(file.Write("xyz", 1, 3), 0u);
    EXPECT_EQ(file.data, "abc");
}

TEST(ModelFiles, ServesPackagesAndLooseFilesReadOnly) {
    TempDir root;
    Vorn::Testing::WriteBytes(root / "loose.obj", "v 0 0 0\n");
    Vorn::Testing::FakePackage package;
    package.entries = {{"inner/model.gltf", "{\"asset\":{}}"}};
    Vorn::Testing::WriteBytes(root / "Pack.vorn", Vorn::Testing::BuildPackage(package));
    // The mount list is shared state, so it is emptied first; otherwise earlier mounts could take
    // part in the lookups below.
    Vorn::Package::Mounted().clear();
    Vorn::Package::MountFolder(root.Path(), {});

    ModelFiles files;
    EXPECT_EQ(files.getOsSeparator(), '/');
    // A packaged file is addressed as if its package were a folder: the entry inner/model.gltf of
    // Pack.vorn is found under Pack/inner/model.gltf.
    const std::string packaged = (root / "Pack/inner/model.gltf").string();
    const std::string loose = (root / "loose.obj").string();
    EXPECT_TRUE(files.Exists(packaged.c_str()));
    EXPECT_TRUE(files.Exists(loose.c_str()));
    EXPECT_FALSE(files.Exists((root / "absent.obj").string().c_str()));

    // Both sources go through the same steps, since a reader must not be able to tell a packaged
    // file from a loose one.
    for (const auto& [path, bytes] : {std::pair{packaged, std::string("{\"asset\":{}}")}, std::pair{loose, std::string("v 0 0 0\n")}}) {
        Assimp::IOStream* stream = files.Open(path.c_str(), "rb");
        ASSERT_NE(stream, nullptr) << path;
        EXPECT_EQ(stream->FileSize(), bytes.size());
        std::string read(bytes.size(), '\0');
        EXPECT_EQ(stream->Read(read.data(), 1, read.size()), read.size());
        EXPECT_EQ(read, bytes);
        files.Close(stream);
    }
    EXPECT_EQ(files.Open(loose.c_str(), "wb"), nullptr) << "writing is refused";
    EXPECT_EQ(files.Open(loose.c_str(), "w"), nullptr);
    EXPECT_EQ(files.Open((root / "absent.obj").string().c_str(), "rb"), nullptr);
    EXPECT_EQ(files.Open(root.Path().string().c_str(), "rb"), nullptr) << "a folder is not a file";
    // Unmounts the temporary folder so that later tests do not search it.
    Vorn::Package::Mounted().clear();
}

}  // namespace
