// Once a mesh is in the renderer's buffers its arrays are let go; whoever
// reads them again (a merge that takes it as a piece, a renderer started after
// this one shut down) gets them back from the buffers, bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "HiddenGlWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

constexpr int kW = 160, kH = 120;

bool SameArrays(const hb::MeshData& a, const hb::MeshData& b) {
  return a.vertices.size() == b.vertices.size() && a.indices == b.indices &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(hb::MeshVertex)) == 0;
}

class RenderMeshData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
    ASSERT_TRUE(renderer.Init(window.gles()));
    hb::RenderSettings::Get() = hb::RenderSettings{};
    auto* camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
    const hb::Vec3 eye{0, 3, -4};
    camera->transform().SetPosition(eye);
    camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{} - eye));
  }
  void TearDown() override {
    if (window.isOpen()) renderer.Shutdown();
    window.Close();
  }
  // A mesh of its own (not one of the shared shapes), on show at the origin;
  // turned, so its normals lie off the axes.
  hb::MeshPtr Show(hb::Color c) {
    const hb::Mat4 turn = hb::Mat4::TRS({}, hb::Quat::Euler(23, 31, 7), {1, 1, 1});
    hb::MeshPtr mesh = hb::Meshes::Merge({{hb::Meshes::Box(), turn, c}});
    e.CreateObject("Box")->AddComponent<hb::MeshRenderer>(mesh);
    return mesh;
  }
  std::array<int, 3> CentreAfterAFrame() {
    e.Frame(1.0 / 60);
    renderer.Render(e, window.drawableWidth(), window.drawableHeight(), nullptr);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgba));
    const uint8_t* p = &rgba[(size_t(window.drawableHeight() / 2) * size_t(window.drawableWidth()) +
                              size_t(window.drawableWidth() / 2)) *
                             4];
    return {p[0], p[1], p[2]};
  }

  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  hb::Engine e;
};

TEST_F(RenderMeshData, AMeshLetGoIsReadBackForAMergeAndForTheNextRenderer) {
  hb::MeshPtr mesh = Show({0.93f, 0.11f, 0.07f, 1});
  const hb::MeshData original = *mesh;
  const hb::Mat4 moved = hb::Mat4::TRS({2, 0, 0}, hb::Quat::Identity(), {1, 1, 1});
  const hb::MeshPtr mergedBefore = hb::Meshes::Merge({{mesh, moved, {1, 1, 1, 1}}});

  std::array<int, 3> c = CentreAfterAFrame();
  EXPECT_GT(c[0], 2 * c[1]) << "the red box is drawn";
  EXPECT_TRUE(mesh->dataReleased);
  EXPECT_TRUE(mesh->vertices.empty() && mesh->indices.empty()) << "the buffers hold it, not the arrays";

  // Taken as a piece: the merge reads it back first.
  const hb::MeshPtr mergedAfter = hb::Meshes::Merge({{mesh, moved, {1, 1, 1, 1}}});
  EXPECT_TRUE(SameArrays(*mergedAfter, *mergedBefore));
  EXPECT_FALSE(mesh->dataReleased);
  EXPECT_TRUE(SameArrays(*mesh, original));

  // One let go when the renderer shuts down comes back then, and a new
  // renderer draws it.
  e.ForEachObject([](hb::SceneObject* o) {
    if (auto* mr = o->GetComponent<hb::MeshRenderer>()) mr->mesh = nullptr;
  });
  hb::MeshPtr green = Show({0, 1, 0, 1});
  const hb::MeshData greenOriginal = *green;
  CentreAfterAFrame();
  ASSERT_TRUE(green->dataReleased);
  renderer.Shutdown();
  EXPECT_FALSE(green->dataReleased);
  EXPECT_TRUE(SameArrays(*green, greenOriginal));
  ASSERT_TRUE(renderer.Init(window.gles()));
  c = CentreAfterAFrame();
  EXPECT_GT(c[1], 2 * c[0]) << "the green box is drawn by the new renderer";
}

// A program that ends with its renderer skips the read-back; a mesh asked for
// after that is reported and left out, not read from nowhere.
TEST_F(RenderMeshData, AMeshNoRendererHoldsIsReportedAndLeftOut) {
  hb::MeshPtr mesh = Show({1, 0, 0, 1});
  CentreAfterAFrame();
  ASSERT_TRUE(mesh->dataReleased);
  renderer.restoreImagesOnShutdown = false;
  renderer.Shutdown();
  std::vector<std::string> errors;
  int hook = hb::Log::AddHook([&](hb::LogLevel l, std::string_view t) {
    if (l == hb::LogLevel::Error) errors.emplace_back(t);
  });
  EXPECT_FALSE(hb::Meshes::Readable(*mesh));
  const hb::MeshPtr merged = hb::Meshes::Merge(
      {{mesh, hb::Mat4::Identity(), {1, 1, 1, 1}}, {hb::Meshes::Box(), hb::Mat4::Identity(), {1, 1, 1, 1}}});
  hb::Log::RemoveHook(hook);
  EXPECT_EQ(merged->vertices.size(), hb::Meshes::Box()->vertices.size()) << "the other piece is kept";
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("no longer holds it"), std::string::npos) << errors[0];
  window.Close();
}

}  // namespace
