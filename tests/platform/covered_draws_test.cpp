// The covered-draw filter in front of a backend that writes down every call it gets: the
// calls must arrive in their order, whole, before anything that needs the picture or
// changes what they use, and only the draws an opaque full-screen quad hides may be missing.
#include "platform/covered_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/renderer3d.h"

namespace vq::platform {
namespace {

using Calls = std::vector<std::string>;

constexpr std::uint32_t kOpaqueTexture = 7, kSeeThroughTexture = 8;

class CWrittenRenderer final : public CRenderer3D {
 public:
  explicit CWrittenRenderer(Calls& calls) : calls_(calls) {}
  std::uint32_t CreateMesh(const MeshUpload&) override {
    calls_.push_back("create mesh");
    return 1;
  }
  void DeleteMesh(std::uint32_t mesh) override { calls_.push_back("delete mesh " + std::to_string(mesh)); }
  void DrawMesh(const Scene3DState& state, const MeshDraw& draw) override {
    calls_.push_back("mesh " + std::to_string(draw.mesh) + " state " + std::to_string(state.version));
  }
  void DrawBillboard(const Scene3DState& state, const BillboardDraw& draw) override {
    calls_.push_back("billboard " + std::to_string(draw.image) + " state " + std::to_string(state.version));
  }
  void Flush() override { calls_.push_back("flush 3D"); }

 private:
  Calls& calls_;
};

class CWrittenBackend final : public CBackend {
 public:
  explicit CWrittenBackend(Calls& calls) : calls_(calls), renderer_(calls) {}
  bool Init(const WindowSettings&) override { return true; }
  void Shutdown() override {}
  int ProcessMessage() override { return 0; }
  bool IsWindowActive() const override { return true; }
  void ToggleFullScreen() override { calls_.push_back("toggle"); }
  void GetKeys(std::uint8_t keys[256]) override { std::fill(keys, keys + 256, 0); }
  std::uint32_t GetPadBits() override { return 0; }
  int GetPadCount() override { return 0; }
  std::uint32_t NowMilliseconds() override { return 0; }
  void SleepMilliseconds(int) override {}
  std::uint32_t CreateTexture(int, int, const std::uint8_t*) override {
    calls_.push_back("create texture");
    return 9;
  }
  void UpdateTexture(std::uint32_t texture, int, int, const std::uint8_t*) override {
    calls_.push_back("update " + std::to_string(texture));
  }
  void UpdateTextureRect(std::uint32_t texture, int, int, int, int, const std::uint8_t*, int) override {
    calls_.push_back("update rect " + std::to_string(texture));
  }
  void DeleteTexture(std::uint32_t texture) override { calls_.push_back("delete " + std::to_string(texture)); }
  bool TextureOpaque(std::uint32_t texture) const override { return texture == kOpaqueTexture; }
  void Clear(std::uint8_t, std::uint8_t, std::uint8_t) override { calls_.push_back("clear"); }
  void DrawQuad(const Quad2D& quad) override { calls_.push_back("quad " + std::to_string(quad.image)); }
  void DrawBackdrop(const Quad2D& quad) override { calls_.push_back("backdrop " + std::to_string(quad.image)); }
  void SetClipRect(int x1, int y1, int x2, int y2) override {
    calls_.push_back("clip " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                     std::to_string(y2));
  }
  void Flip() override { calls_.push_back("flip"); }
  bool Capture(std::vector<std::uint8_t>&, int&, int&) override {
    calls_.push_back("capture");
    return true;
  }
  void ShowMessage(const std::string&, const std::string&) override {}
  void SetWindowIcon(int, int, const std::uint8_t*) override {}
  CRenderer3D* Renderer3D() override { return &renderer_; }

 private:
  Calls& calls_;
  CWrittenRenderer renderer_;
};

// A quad through four corners, numbered `image` in the written calls.
Quad2D QuadAt(int image, float x1, float y1, float x2, float y2, std::uint32_t texture = kOpaqueTexture) {
  Quad2D quad;
  quad.image = image;
  quad.texture = texture;
  const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = xs[i];
    quad.y[i] = ys[i];
  }
  quad.blendMode = DX_BLENDMODE_ALPHA;
  return quad;
}

class CoveredDrawsTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(WindowSettings{}); }
  void Start(const WindowSettings& settings) {
    filter_ = HideCoveredDraws(std::make_unique<CWrittenBackend>(calls_));
    ASSERT_TRUE(filter_->Init(settings));
  }
  CRenderer3D& Renderer() { return *filter_->Renderer3D(); }
  void Mesh(std::uint32_t mesh, std::uint64_t version) {
    Scene3DState state;
    state.version = version;
    MeshDraw draw;
    draw.mesh = mesh;
    Renderer().DrawMesh(state, draw);
  }

  Calls calls_;
  std::unique_ptr<CBackend> filter_;
};

// Every kind of draw, interleaved, reaches the backend in its order once the frame is
// flipped; meshes and billboards keep the scene state they were drawn with.
TEST_F(CoveredDrawsTest, DrawsWaitUntilTheFlipAndArriveInTheirOrder) {
  filter_->Clear(0, 0, 0);
  filter_->DrawBackdrop(QuadAt(1, 0, 0, 800, 480));
  Mesh(2, 10);
  Mesh(3, 10);
  BillboardDraw billboard;
  billboard.image = 4;
  Scene3DState later;
  later.version = 11;
  Renderer().DrawBillboard(later, billboard);
  Renderer().Flush();
  filter_->SetClipRect(0, 0, 400, 240);
  filter_->DrawQuad(QuadAt(5, 0, 0, 800, 480));
  Mesh(6, 10);
  EXPECT_EQ(calls_, Calls({"clear"})) << "nothing is drawn before something needs the picture";
  filter_->Flip();
  EXPECT_EQ(calls_, Calls({"clear", "backdrop 1", "mesh 2 state 10", "mesh 3 state 10", "billboard 4 state 11",
                           "flush 3D", "clip 0 0 400 240", "quad 5", "mesh 6 state 10", "flip"}));
  // Between the flip and the next clear nothing waits.
  calls_.clear();
  filter_->DrawQuad(QuadAt(7, 0, 0, 10, 10));
  Mesh(8, 12);
  EXPECT_EQ(calls_, Calls({"quad 7", "mesh 8 state 12"}));
}

// Whatever needs the picture or changes a texture or mesh a waiting draw may use gets
// the waiting draws first; making something new does not.
TEST_F(CoveredDrawsTest, WhatNeedsThePictureOrChangesWhatDrawsUseComesAfterThem) {
  std::vector<std::uint8_t> rgba(16, 255);
  struct releaseCase {
    const char* what;
    std::function<void()> action;
    Calls afterWaiting;  // the calls the action itself makes
  };
  const releaseCase cases[] = {
      {"update", [&] { filter_->UpdateTexture(3, 2, 2, rgba.data()); }, {"update 3"}},
      {"update rect", [&] { filter_->UpdateTextureRect(3, 0, 0, 2, 2, rgba.data(), 2); }, {"update rect 3"}},
      {"delete texture", [&] { filter_->DeleteTexture(3); }, {"delete 3"}},
      {"delete mesh", [&] { Renderer().DeleteMesh(2); }, {"delete mesh 2"}},
      {"capture",
       [&] {
         int w = 0, h = 0;
         filter_->Capture(rgba, w, h);
       },
       {"capture"}},
      {"full-screen toggle", [&] { filter_->ToggleFullScreen(); }, {"toggle"}},
      {"a hook that reads the picture", [] { ReleaseHeldDraws(); }, {}},
      {"the renderer's draw count", [&] { Renderer().DrawCallCount(); }, {}},
      {"the 3D renderer's next frame", [&] { Renderer().BeginFrame(); }, {}},
  };
  for (const releaseCase& c : cases) {
    calls_.clear();
    filter_->Clear(0, 0, 0);
    filter_->DrawQuad(QuadAt(1, 0, 0, 10, 10));
    Mesh(2, 5);
    c.action();
    Calls expected = {"clear", "quad 1", "mesh 2 state 5"};
    expected.insert(expected.end(), c.afterWaiting.begin(), c.afterWaiting.end());
    EXPECT_EQ(calls_, expected) << c.what;
    filter_->Flip();
  }
  // A new texture or mesh is used by no waiting draw: the draws go on waiting.
  calls_.clear();
  filter_->Clear(0, 0, 0);
  filter_->DrawQuad(QuadAt(1, 0, 0, 10, 10));
  filter_->CreateTexture(2, 2, rgba.data());
  Renderer().CreateMesh(MeshUpload{});
  EXPECT_EQ(calls_, Calls({"clear", "create texture", "create mesh"}));
  filter_->Flip();
  EXPECT_EQ(calls_, Calls({"clear", "create texture", "create mesh", "quad 1", "flip"}));
}

// Which last quads hide what was drawn before them in the frame.
TEST_F(CoveredDrawsTest, OnlyAnOpaqueUnclippedQuadOverTheWholePictureHidesWhatIsUnderIt) {
  struct coverCase {
    const char* what;
    Quad2D quad;
    bool hides;
    std::array<int, 4> clip{0, 0, 800, 480};
  };
  auto with = [](Quad2D quad, auto change) {
    change(quad);
    return quad;
  };
  const Quad2D full = QuadAt(9, 0, 0, 800, 480);
  Quad2D rotated = QuadAt(9, 0, 0, 0, 0);
  // A square turned by 45 degrees whose inscribed square is larger than the screen.
  const float cx = 400, cy = 240, r = 1000;
  const float rx[4] = {cx, cx + r, cx, cx - r}, ry[4] = {cy - r, cy, cy + r, cy};
  for (int i = 0; i < 4; ++i) {
    rotated.x[i] = rx[i];
    rotated.y[i] = ry[i];
  }
  Quad2D bowTie = full;  // corners out of order: not a convex quad
  std::swap(bowTie.x[2], bowTie.x[3]);
  const coverCase cases[] = {
      {"an opaque picture at full strength", full, true},
      {"a picture larger than the screen", QuadAt(9, -50, -20, 900, 500), true},
      {"a picture turned, still over every corner", rotated, true},
      {"a box with no blending", with(full, [](Quad2D& q) { q.texture = 0, q.blendMode = DX_BLENDMODE_NOBLEND; }),
       true},
      {"no blending ignores the value",
       with(full, [](Quad2D& q) { q.blendMode = DX_BLENDMODE_NOBLEND, q.blendValue = 0; }), true},
      {"alpha blending below full strength", with(full, [](Quad2D& q) { q.blendValue = 254; }), false},
      {"additive blending", with(full, [](Quad2D& q) { q.blendMode = DX_BLENDMODE_ADD; }), false},
      {"multiplying", with(full, [](Quad2D& q) { q.blendMode = DX_BLENDMODE_MUL; }), false},
      {"a picture with see-through texels", QuadAt(9, 0, 0, 800, 480, kSeeThroughTexture), false},
      {"see-through texels drawn with their alpha ignored",
       with(QuadAt(9, 0, 0, 800, 480, kSeeThroughTexture), [](Quad2D& q) { q.transparent = false; }), true},
      {"one pixel short on the right", QuadAt(9, 0, 0, 799, 480), false},
      {"one pixel short at the top", QuadAt(9, 0, 1, 800, 480), false},
      {"corners out of order", bowTie, false},
      {"a clip rectangle inside the screen", full, false, {0, 0, 800, 470}},
      {"a clip rectangle larger than the screen", full, true, {-10, -10, 900, 500}},
  };
  for (const coverCase& c : cases) {
    calls_.clear();
    filter_->Clear(0, 0, 0);
    filter_->DrawQuad(QuadAt(1, 0, 0, 10, 10));
    Mesh(2, 5);
    filter_->SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    filter_->DrawQuad(c.quad);
    filter_->Flip();
    const std::string clip = "clip " + std::to_string(c.clip[0]) + " " + std::to_string(c.clip[1]) + " " +
                             std::to_string(c.clip[2]) + " " + std::to_string(c.clip[3]);
    // The clip rectangle in force still reaches the backend when what it was set for is hidden.
    const Calls expected = c.hides ? Calls{"clear", clip, "quad 9", "flip"}
                                   : Calls{"clear", "quad 1", "mesh 2 state 5", clip, "quad 9", "flip"};
    EXPECT_EQ(calls_, expected) << c.what;
  }
}

// A mirrored picture runs its corners the other way round and covers all the same.
TEST_F(CoveredDrawsTest, AMirroredQuadCoversLikeTheUnmirroredOne) {
  Quad2D mirrored = QuadAt(9, 800, 0, 0, 480);
  filter_->Clear(0, 0, 0);
  Mesh(2, 5);
  filter_->DrawQuad(mirrored);
  filter_->Flip();
  EXPECT_EQ(calls_, Calls({"clear", "quad 9", "flip"}));
}

// Only the part of the back buffer that is shown has to be covered.
TEST_F(CoveredDrawsTest, AQuadOverTheShownPartOfATallerBackBufferHidesWhatIsUnderIt) {
  WindowSettings settings;
  settings.height = 600;
  settings.displayY1 = 60;
  settings.displayY2 = 540;
  calls_.clear();
  Start(settings);
  for (const float top : {60.0f, 61.0f}) {
    calls_.clear();
    filter_->Clear(0, 0, 0);
    Mesh(2, 5);
    filter_->DrawQuad(QuadAt(9, 0, top, 800, top + 480));
    filter_->Flip();
    EXPECT_EQ(calls_,
              top == 60.0f ? Calls({"clear", "quad 9", "flip"}) : Calls({"clear", "mesh 2 state 5", "quad 9", "flip"}))
        << "top " << top;
  }
}

TEST(QuadContainsRect, CornersOnTheEdgesCountAsInside) {
  const Quad2D quad = QuadAt(0, 10, 20, 110, 220);
  EXPECT_TRUE(QuadContainsRect(quad, 10, 20, 110, 220));
  EXPECT_TRUE(QuadContainsRect(quad, 50, 50, 60, 60));
  EXPECT_FALSE(QuadContainsRect(quad, 9.5f, 20, 110, 220));
  EXPECT_FALSE(QuadContainsRect(quad, 10, 20, 110, 220.5f));
  Quad2D flat = quad;  // no area
  for (float& y : flat.y) y = 20;
  EXPECT_FALSE(QuadContainsRect(flat, 10, 20, 110, 20));
}

}  // namespace
}  // namespace vq::platform
