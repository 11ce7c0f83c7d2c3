// A flat-shaded mesh is drawn from fewer vertices than it is made of: the
// corners of faces that meet at one place are shared, as a face takes its
// light and colour from one corner of each triangle only. Each face still
// shows its own colour, and a mesh let go is read back as it was made.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "HiddenGlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

constexpr int kW = 200, kH = 200;

bool SameArrays(const hb::MeshData& a, const hb::MeshData& b) {
  return a.vertices.size() == b.vertices.size() && a.indices == b.indices &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(hb::MeshVertex)) == 0;
}

// The unit box with each of its six faces (four vertices each, in order) in a
// colour of its own.
std::shared_ptr<hb::MeshData> ColouredBox(const hb::Color (&faces)[6]) {
  auto m =
      std::make_shared<hb::MeshData>(*hb::Meshes::Merge({{hb::Meshes::Box(), hb::Mat4::Identity(), {1, 1, 1, 1}}}));
  for (size_t i = 0; i < m->vertices.size(); ++i) m->vertices[i].color = faces[i / 4];
  hb::Meshes::RoundToBufferPrecision(*m);
  m->ComputeBounds();
  return m;
}

class RenderSharedCorners : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
    ASSERT_TRUE(renderer.Init(window.gles()));
    hb::RenderSettings::Get() = hb::RenderSettings{};
    // Lit evenly from straight above and in front, so every face seen reads
    // as its colour.
    hb::RenderSettings::Get().sunDirection = hb::Vec3{-0.3f, -1.0f, -0.5f}.Normalized();
    camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
    const hb::Vec3 eye{2.2f, 2.6f, 3.0f};
    camera->transform().SetPosition(eye);
    camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{} - eye));
  }
  void TearDown() override {
    if (window.isOpen()) renderer.Shutdown();
    window.Close();
  }
  std::vector<uint8_t> Frame() {
    e.Frame(1.0 / 60);
    renderer.Render(e, window.drawableWidth(), window.drawableHeight(), nullptr);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgba));
    return rgba;
  }

  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  hb::Engine e;
  hb::Camera* camera = nullptr;
};

TEST_F(RenderSharedCorners, EachFaceKeepsItsColourWhileTheBoxIsDrawnFromFewerVertices) {
  const hb::Color faces[6] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.9f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1},
                              {0.9f, 0.9f, 0.1f, 1}, {0.1f, 0.9f, 0.9f, 1}, {0.9f, 0.1f, 0.9f, 1}};
  auto box = ColouredBox(faces);
  ASSERT_EQ(box->vertices.size(), 24u);
  const hb::MeshData made = *box;
  auto* mr = e.CreateObject("Box")->AddComponent<hb::MeshRenderer>(box);
  mr->castShadows = false;
  const std::vector<uint8_t> rgba = Frame();
  EXPECT_LT(renderer.stats.meshVertices, 24) << "corners where faces meet are shared";
  EXPECT_GE(renderer.stats.meshVertices, 8);

  // The three faces toward the camera, each sampled at its middle: the
  // colour's strongest channels are the face's.
  const int w = window.drawableWidth(), h = window.drawableHeight();
  int seen = 0;
  for (size_t f = 0; f < 6; ++f) {
    const hb::Vec3 n = made.vertices[f * 4].normal;
    if (hb::Dot(n, camera->transform().position()) <= 0.5f) continue;
    const hb::Vec3 at = camera->WorldToScreen(n * 0.5f, hb::Vec2{float(w), float(h)});
    const uint8_t* p = &rgba[(size_t(at.y) * size_t(w) + size_t(at.x)) * 4];
    for (int c = 0; c < 3; ++c) {
      const float want = c == 0 ? faces[f].r : c == 1 ? faces[f].g : faces[f].b;
      const int other = (c + 1) % 3;
      const float wantOther = other == 0 ? faces[f].r : other == 1 ? faces[f].g : faces[f].b;
      if (want > wantOther) {
        EXPECT_GT(int(p[c]), int(p[other]) + 30) << "face " << f << " channel " << c;
      } else if (want < wantOther) {
        EXPECT_LT(int(p[c]) + 30, int(p[other])) << "face " << f << " channel " << c;
      }
    }
    ++seen;
  }
  EXPECT_EQ(seen, 3);

  // Let go once drawn, and read back as it was made.
  ASSERT_TRUE(box->dataReleased);
  ASSERT_TRUE(hb::Meshes::Readable(*box));
  EXPECT_TRUE(SameArrays(*box, made));
}

// Meshes that cannot be read back from shared corners are drawn as they are:
// a triangle whose corners differ in colour (only its last one shows, but a
// merge must get the others back), and a vertex no triangle uses.
TEST_F(RenderSharedCorners, AMeshThatCannotBeReadBackFromSharedCornersIsKeptAsMade) {
  struct Case {
    const char* what;
    void (*change)(hb::MeshData&);
  };
  const Case cases[] = {
      {"corners of a face in different colours",
       [](hb::MeshData& m) {
         m.vertices[1].color = {0.2f, 0.3f, 0.4f, 1};
       }},
      {"a vertex no triangle uses", [](hb::MeshData& m) { m.vertices.push_back(m.vertices[0]); }},
  };
  for (const Case& c : cases) {
    const hb::Color grey[6] = {{0.6f, 0.6f, 0.6f, 1}, {0.6f, 0.6f, 0.6f, 1}, {0.6f, 0.6f, 0.6f, 1},
                               {0.6f, 0.6f, 0.6f, 1}, {0.6f, 0.6f, 0.6f, 1}, {0.6f, 0.6f, 0.6f, 1}};
    auto mesh = ColouredBox(grey);
    c.change(*mesh);
    hb::Meshes::RoundToBufferPrecision(*mesh);
    const hb::MeshData made = *mesh;
    hb::SceneObject* o = e.CreateObject("Piece");
    o->AddComponent<hb::MeshRenderer>(mesh)->castShadows = false;
    Frame();
    EXPECT_EQ(renderer.stats.meshVertices, int64_t(made.vertices.size())) << c.what;
    ASSERT_TRUE(mesh->dataReleased) << c.what;
    ASSERT_TRUE(hb::Meshes::Readable(*mesh)) << c.what;
    EXPECT_TRUE(SameArrays(*mesh, made)) << c.what;
    e.DestroyImmediate(o);
  }
}

}  // namespace
