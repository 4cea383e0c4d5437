#pragma once
// One hidden GL context shared by every test of a program, so GL test programs stay fast.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <memory>

#include "Engine/Testing/GLTestContext.h"

namespace Vorn::Testing {

class GlFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (HaveDisplay() && !context_) context_ = std::make_unique<GLTestContext>(64, 64);
    }
    static void TearDownTestSuite() { context_.reset(); }

protected:
    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no display";
        context_->BindOffscreen();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        if (context_) EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    GLTestContext& Context() { return *context_; }

    static inline std::unique_ptr<GLTestContext> context_;
};

}  // namespace Vorn::Testing
