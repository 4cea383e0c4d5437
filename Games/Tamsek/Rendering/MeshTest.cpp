/*
 * Builds each primitive into a plain vertex list and checks counts, positions, normals and bytes
 * on the CPU, with no Mesh and so no GL context. Expected sizes follow from the tessellation: 12
 * vertices per cylinder segment, 6 per sphere cell, ring segment or quad. A Builder appends to its
 * list, so each case starts from a new or cleared one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "Games/Tamsek/Rendering/Mesh.h"

using namespace Tamsek;

namespace {
float MaxZ(const VertexList& v) {
    float z = -1e9f;
    for (const auto& x : v) z = std::max(z, x.position.z);
    return z;
}
}  // namespace

TEST(TamsekMesh, BoxSpansTheUnitCubeWithSixNormalsSixTimesEach) {
    VertexList v;
    Builder b{&v};
    b.Box(glm::mat4(1), {1, 0, 0});
    ASSERT_EQ(v.size(), 36u);
    std::map<std::tuple<int, int, int>, int> normals;
    for (const auto& x : v) {
        for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(std::fabs(x.position[a]), 0.5f);
        // Rounding turns the normals into exact map keys and folds -0 into 0.
        normals[{int(std::lround(x.normal.x)), int(std::lround(x.normal.y)), int(std::lround(x.normal.z))}]++;
        EXPECT_NEAR(glm::length(x.normal), 1.0f, 1e-6f);
    }
    ASSERT_EQ(normals.size(), 6u);
    for (const auto& [n, count] : normals) EXPECT_EQ(count, 6);
    // faces in the order -X, +X, -Y, +Y, -Z, +Z
    EXPECT_EQ(v[0].normal, glm::vec3(-1, 0, 0));
    EXPECT_EQ(v[6].normal, glm::vec3(1, 0, 0));
    // Six vertices a face, so index 35 is the last one of the sixth face.
    EXPECT_EQ(v[35].normal, glm::vec3(0, 0, 1));
}

TEST(TamsekMesh, VertexRecordIsTheBufferFormatWithZeroedReserve) {
    EXPECT_EQ(sizeof(Vertex), 88u);
    EXPECT_EQ(offsetof(Vertex, normal), 12u);
    EXPECT_EQ(offsetof(Vertex, material), 24u);
    EXPECT_EQ(offsetof(Vertex, color), 32u);
    VertexList v;
    Builder b{&v};
    b.material = {0.3f, 0.82f};
    // The normal goes in with length 2 and must come out as a unit vector. The translation moves x
    // from 1 to 2 but leaves the normal alone, since that has its own matrix.
    b.Vertex({1, 2, 3}, {0, 0, 2}, glm::translate(glm::mat4(1), glm::vec3(1, 0, 0)), glm::mat3(1), {0.1f, 0.2f, 0.3f});
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].position, glm::vec3(2, 2, 3));
    EXPECT_EQ(v[0].normal, glm::vec3(0, 0, 1));
    EXPECT_EQ(v[0].material, glm::vec2(0.3f, 0.82f));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v[0]);
    // The colour ends at 32 + 12 = 44; the bytes from there on are the reserve.
    for (size_t i = 44; i < 88; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(TamsekMesh, SegmentCountsAreClamped) {
    struct Case {
        int request;
        // At 12 vertices a segment, requests below 3 still build 3 segments (36) and those above
        // the default cap build 64 (768).
        size_t cylinderVerts;
    } cases[] = {{0, 36}, {1, 36}, {2, 36}, {3, 36}, {12, 144}, {64, 768}, {65, 768}, {500, 768}};
    for (const Case& c : cases) {
        VertexList v;
        Builder b{&v};
        b.Cylinder(glm::mat4(1), {1, 1, 1}, c.request);
        EXPECT_EQ(v.size(), c.cylinderVerts) << c.request;
    }
    VertexList s;
    Builder b{&s};
    b.Sphere(glm::mat4(1), {1, 1, 1}, 2);
    EXPECT_EQ(s.size(), 4u * 2 * 6);  // 4 segments, 2 rings
    s.clear();
    b.Sphere(glm::mat4(1), {1, 1, 1}, 100);
    // 100 is cut to 64 segments, and the rings are half of that.
    EXPECT_EQ(s.size(), 64u * 32 * 6);
}

TEST(TamsekMesh, OddSpheresLeaveTheTopPoleOpen) {
    VertexList v;
    Builder b{&v};
    b.Sphere(glm::mat4(1), {1, 1, 1}, 7);
    // Seven segments give 7 / 2 = 3 rings of 360 / 7 degrees each, so from the bottom pole they
    // climb to -90 + 3 x 51.43 = 64.29 degrees.
    EXPECT_EQ(v.size(), 7u * 3 * 6);
    const float top = std::asin(MaxZ(v) / 0.5f) * 180 / 3.14159265f;
    EXPECT_NEAR(top, 64.29f, 0.05f);
    float bottom = 1e9f;
    for (const auto& x : v) bottom = std::min(bottom, x.position.z);
    EXPECT_NEAR(bottom, -0.5f, 1e-6f);
    v.clear();
    b.Sphere(glm::mat4(1), {1, 1, 1}, 8);
    EXPECT_NEAR(MaxZ(v), 0.5f, 1e-6f);
}

TEST(TamsekMesh, RingArcsCountSegmentsFromTheUnclampedFraction) {
    VertexList v;
    Builder b{&v};
    b.RingArc(glm::mat4(1), {1, 1, 1}, 0.5f, 20);
    ASSERT_EQ(v.size(), 60u);
    // starts at local -y, passes +x, ends at +y
    EXPECT_NEAR(v[1].position.y, -0.5f, 1e-5f);
    EXPECT_NEAR(v[v.size() - 2].position.y, 0.5f, 1e-5f);
    float maxX = 0, minX = 1;
    for (const auto& x : v) maxX = std::max(maxX, x.position.x), minX = std::min(minX, x.position.x);
    EXPECT_NEAR(maxX, 0.5f, 1e-3f);
    EXPECT_GT(minX, -1e-5f);
    v.clear();
    b.RingArc(glm::mat4(1), {1, 1, 1}, 1.2f, 20);
    // The count comes from the raw fraction, 1.2 x 20 = 24 segments, while the sweep stops at one
    // turn.
    ASSERT_EQ(v.size(), 24u * 6);
    EXPECT_NEAR(v[1].position.x, v[v.size() - 2].position.x, 1e-5f);  // one full turn, back at -y
    EXPECT_NEAR(v[v.size() - 2].position.y, -0.5f, 1e-5f);
    v.clear();
    b.RingArc(glm::mat4(1), {1, 1, 1}, 0, 20);
    // A zero fraction still builds one segment.
    EXPECT_EQ(v.size(), 6u);
}

TEST(TamsekMesh, QuadFacesAlongTheCrossOfItsAxes) {
    VertexList v;
    Builder b{&v};
    b.Quad({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, 2, 4, {1, 1, 1});
    ASSERT_EQ(v.size(), 6u);
    // Half the width and height back from the centre: 1 - 1 = 0 and 1 - 2 = -1.
    EXPECT_EQ(v[0].position, glm::vec3(0, -1, 1));
    EXPECT_EQ(v[2].position, glm::vec3(2, 3, 1));
    for (const auto& x : v) EXPECT_EQ(x.normal, glm::vec3(0, 0, 1));
}

TEST(TamsekMesh, RodsUpAndDownArePlainVerticalCylinders) {
    for (float dir : {1.0f, -1.0f}) {
        VertexList v;
        Builder b{&v};
        b.Rod({0, 0, 0}, {0, 0, dir}, 0.2f, {1, 1, 1});
        ASSERT_EQ(v.size(), 8u * 12);
        VertexList plain;
        Builder p{&plain};
        // The same cylinder centred halfway along the rod. Comparing bytes means a downward rod
        // may not be turned over or wound differently.
        p.Cylinder(glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 0, dir / 2)), glm::vec3(0.2f, 0.2f, 1)), {1, 1, 1}, 8);
        ASSERT_EQ(std::memcmp(v.data(), plain.data(), v.size() * sizeof(Vertex)), 0) << dir;
    }
    VertexList v;
    Builder b{&v};
    b.Rod({0, 0, 0}, {1, 0, 0}, 0.1f, {1, 1, 1});
    float maxX = -1, minX = 1;
    for (const auto& x : v) maxX = std::max(maxX, x.position.x), minX = std::min(minX, x.position.x);
    EXPECT_NEAR(maxX, 1, 1e-5f);
    EXPECT_NEAR(minX, 0, 1e-5f);
}
