// Programs built on first use: the count of those still waiting, which lets
// the driver free its compiler once it reaches zero, and compiling again
// after that.
#include <gtest/gtest.h>

#include <string>

#include "runtime/render/GlProgram.h"
#include "tests/runtime/render/gl_fixture.h"

namespace rt {
namespace {

constexpr const char* kVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec2 a_position;\n"
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";
constexpr const char* kFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform vec4 u_color;\n"
    "out vec4 o_color;\n"
    "void main() { o_color = u_color; }\n";
constexpr const char* kBrokenFragment =
    "#version 300 es\n"
    "void main() { this is not a shader }\n";

class GlProgramTest : public test::GlTest {
 protected:
  // Fills the frame with one triangle drawn by `program` in `color` and
  // reads back the middle pixel.
  Color drawWith(GlProgram& program, Color color) {
    const float corners[] = {-1, -1, 3, -1, -1, 3};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.use();
    glUniform4f(program.uniform("u_color"), color.r, color.g, color.b, 1);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t rgba[4] = {};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    glEnable(GL_DEPTH_TEST);
    return {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, 1};
  }
};

TEST_F(GlProgramTest, CountsProgramsUntilTheyAreBuiltFailOrGo) {
  const int before = GlProgram::waitingToBuild();
  std::string error;
  {
    GlProgram good, broken, neverDrawn, empty;
    good.define("good", kVertex, kFragment);
    broken.define("broken", kVertex, kBrokenFragment);
    neverDrawn.define("never drawn", kVertex, kFragment);
    neverDrawn.define("never drawn, redefined", kVertex, kFragment);
    empty.define("no sources", "", "");  // can never build: never waits
    EXPECT_EQ(GlProgram::waitingToBuild(), before + 3);

    EXPECT_TRUE(good.ensureBuilt(&error)) << error;
    EXPECT_TRUE(good.ensureBuilt(&error));
    EXPECT_EQ(GlProgram::waitingToBuild(), before + 2);

    EXPECT_FALSE(broken.ensureBuilt(&error));
    EXPECT_NE(error.find("broken"), std::string::npos) << error;
    EXPECT_FALSE(broken.ensureBuilt(&error));
    EXPECT_EQ(GlProgram::waitingToBuild(), before + 1);

    // Defining a built program again builds nothing and waits for nothing.
    good.define("good again", kVertex, kFragment);
    EXPECT_EQ(GlProgram::waitingToBuild(), before + 1);
  }
  EXPECT_EQ(GlProgram::waitingToBuild(), before);
}

TEST_F(GlProgramTest, ProgramsBuiltAfterTheCompilerWasLetGoStillDraw) {
  // The warm-up builds every program the renderer has: the last one built
  // lets the compiler go.
  for (int step = 0; step < 100 && renderer().warmUp(world); ++step) {
  }
  ASSERT_EQ(GlProgram::waitingToBuild(), 0);

  // Each program below is the only one waiting, so each build lets the
  // compiler go again, and the next one needs it back.
  const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0.2f, 0.4f, 1, 1}};
  for (Color color : colors) {
    GlProgram program;
    program.define("after the release", kVertex, kFragment);
    ASSERT_EQ(GlProgram::waitingToBuild(), 1);
    std::string error;
    ASSERT_TRUE(program.ensureBuilt(&error)) << error;
    EXPECT_EQ(GlProgram::waitingToBuild(), 0);
    EXPECT_TRUE(test::colorNear(drawWith(program, color), color));
  }
}

}  // namespace
}  // namespace rt
