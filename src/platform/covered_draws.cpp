#include "platform/covered_draws.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "platform/renderer3d.h"

namespace vq::platform {
namespace {

class CCoveredDrawFilter;
CCoveredDrawFilter* runningFilter = nullptr;

// The 3D half: meshes and billboards wait with the 2D draws, in one order.
class CHeldRenderer3D final : public CRenderer3D {
 public:
  CHeldRenderer3D(CCoveredDrawFilter& filter, CRenderer3D& inner) : filter_(filter), inner_(inner) {}

  std::uint32_t CreateMesh(const MeshUpload& mesh) override { return inner_.CreateMesh(mesh); }
  void DeleteMesh(std::uint32_t mesh) override;
  void DrawMesh(const Scene3DState& state, const MeshDraw& draw) override;
  void DrawBillboard(const Scene3DState& state, const BillboardDraw& draw) override;
  void Flush() override;
  void BeginFrame() override;
  bool ContinueWarmUp() override;
  // Counted once what waits is drawn.
  std::uint64_t DrawCallCount() const override;

  CRenderer3D& Inner() { return inner_; }

 private:
  CCoveredDrawFilter& filter_;
  CRenderer3D& inner_;
};

class CCoveredDrawFilter final : public CBackend {
 public:
  explicit CCoveredDrawFilter(std::unique_ptr<CBackend> inner) : inner_(std::move(inner)) {}
  ~CCoveredDrawFilter() override {
    if (runningFilter == this) runningFilter = nullptr;
  }

  bool Init(const WindowSettings& settings) override {
    if (!inner_->Init(settings)) return false;
    // Only the shown part of the back buffer has to be covered.
    shownX1_ = static_cast<float>(std::max(settings.displayX1, 0));
    shownY1_ = static_cast<float>(std::max(settings.displayY1, 0));
    shownX2_ = static_cast<float>(std::min(settings.displayX2, settings.width));
    shownY2_ = static_cast<float>(std::min(settings.displayY2, settings.height));
    clip_ = {0, 0, settings.width, settings.height};
    if (CRenderer3D* renderer = inner_->Renderer3D()) renderer_ = std::make_unique<CHeldRenderer3D>(*this, *renderer);
    runningFilter = this;
    return true;
  }
  void Shutdown() override {
    Release();
    renderer_.reset();
    inner_->Shutdown();
    if (runningFilter == this) runningFilter = nullptr;
  }
  int ProcessMessage() override { return inner_->ProcessMessage(); }
  bool IsWindowActive() const override { return inner_->IsWindowActive(); }
  void ToggleFullScreen() override {
    Release();
    inner_->ToggleFullScreen();
  }

  void GetKeys(std::uint8_t keys[256]) override { inner_->GetKeys(keys); }
  std::uint32_t GetPadBits() override { return inner_->GetPadBits(); }
  int GetPadCount() override { return inner_->GetPadCount(); }
  std::uint32_t NowMilliseconds() override { return inner_->NowMilliseconds(); }
  void SleepMilliseconds(int milliseconds) override { inner_->SleepMilliseconds(milliseconds); }

  // A new texture is used by no waiting draw; a changed or deleted one may be.
  std::uint32_t CreateTexture(int width, int height, const std::uint8_t* rgba) override {
    return inner_->CreateTexture(width, height, rgba);
  }
  void UpdateTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba) override {
    Release();
    inner_->UpdateTexture(texture, width, height, rgba);
  }
  void UpdateTextureRect(std::uint32_t texture, int x, int y, int width, int height, const std::uint8_t* rgba,
                         int rowPixels) override {
    Release();
    inner_->UpdateTextureRect(texture, x, y, width, height, rgba, rowPixels);
  }
  void DeleteTexture(std::uint32_t texture) override {
    Release();
    inner_->DeleteTexture(texture);
  }
  std::uint64_t TextureCopyBytes() const override { return inner_->TextureCopyBytes(); }
  bool TextureOpaque(std::uint32_t texture) const override { return inner_->TextureOpaque(texture); }

  void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) override {
    Release();
    inner_->Clear(r, g, b);
    holding_ = true;
  }
  void DrawQuad(const Quad2D& quad) override {
    if (!holding_) {
      inner_->DrawQuad(quad);
      return;
    }
    if (Covers(quad)) Forget();
    ops_.push_back({opKind::Quad, static_cast<std::uint32_t>(quads_.size()), 0});
    quads_.push_back(quad);
  }
  void DrawBackdrop(const Quad2D& quad) override {
    if (!holding_) {
      inner_->DrawBackdrop(quad);
      return;
    }
    ops_.push_back({opKind::Backdrop, static_cast<std::uint32_t>(quads_.size()), 0});
    quads_.push_back(quad);
  }
  void SetClipRect(int x1, int y1, int x2, int y2) override {
    clip_ = {x1, y1, x2, y2};
    if (!holding_) {
      inner_->SetClipRect(x1, y1, x2, y2);
      return;
    }
    ops_.push_back({opKind::Clip, static_cast<std::uint32_t>(clips_.size()), 0});
    clips_.push_back(clip_);
  }
  void Flip() override {
    Release();
    holding_ = false;
    inner_->Flip();
  }
  bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
    Release();
    return inner_->Capture(rgba, width, height);
  }
  float RenderScale() const override { return inner_->RenderScale(); }
  void KeepFrameForCapture() override { inner_->KeepFrameForCapture(); }
  void ShowMessage(const std::string& caption, const std::string& text) override { inner_->ShowMessage(caption, text); }
  void SetWindowIcon(int width, int height, const std::uint8_t* rgba) override {
    inner_->SetWindowIcon(width, height, rgba);
  }
  CRenderer3D* Renderer3D() override { return renderer_.get(); }

  // The 3D half's calls, in the same order as the 2D ones.
  bool Holding() const { return holding_; }
  void HoldMesh(const Scene3DState& state, const MeshDraw& draw) {
    ops_.push_back({opKind::Mesh, static_cast<std::uint32_t>(meshes_.size()), StateIndex(state)});
    meshes_.push_back(draw);
  }
  void HoldBillboard(const Scene3DState& state, const BillboardDraw& draw) {
    ops_.push_back({opKind::Billboard, static_cast<std::uint32_t>(billboards_.size()), StateIndex(state)});
    billboards_.push_back(draw);
  }
  void HoldFlush() { ops_.push_back({opKind::Flush, 0, 0}); }

  // Draws what waits, in order; drawing goes on waiting until the next flip.
  void Release() {
    if (ops_.empty()) return;
    CRenderer3D* renderer = renderer_ ? &renderer_->Inner() : nullptr;
    for (const op& o : ops_) {
      switch (o.kind) {
        case opKind::Quad:
          inner_->DrawQuad(quads_[o.index]);
          break;
        case opKind::Backdrop:
          inner_->DrawBackdrop(quads_[o.index]);
          break;
        case opKind::Clip: {
          const std::array<int, 4>& c = clips_[o.index];
          inner_->SetClipRect(c[0], c[1], c[2], c[3]);
          break;
        }
        case opKind::Mesh:
          if (renderer) renderer->DrawMesh(states_[o.state], meshes_[o.index]);
          break;
        case opKind::Billboard:
          if (renderer) renderer->DrawBillboard(states_[o.state], billboards_[o.index]);
          break;
        case opKind::Flush:
          if (renderer) renderer->Flush();
          break;
      }
    }
    Empty();
  }

 private:
  enum class opKind : std::uint8_t { Quad, Backdrop, Clip, Mesh, Billboard, Flush };
  struct op {
    opKind kind;
    std::uint32_t index;  // into the list of its kind
    std::uint32_t state;  // meshes and billboards: into states_
  };

  // Forgets what waits, except the clip rectangle in force: the inner backend must see
  // the last one even when the draws it was set for are gone.
  void Forget() {
    const bool clipWaits = std::any_of(ops_.begin(), ops_.end(), [](const op& o) { return o.kind == opKind::Clip; });
    Empty();
    if (clipWaits) {
      ops_.push_back({opKind::Clip, 0, 0});
      clips_.push_back(clip_);
    }
  }

  void Empty() {
    ops_.clear();
    quads_.clear();
    meshes_.clear();
    billboards_.clear();
    states_.clear();
    clips_.clear();
  }

  std::uint32_t StateIndex(const Scene3DState& state) {
    if (states_.empty() || states_.back().version != state.version) states_.push_back(state);
    return static_cast<std::uint32_t>(states_.size() - 1);
  }

  // An opaque quad over the whole shown picture, with nothing clipped off it.
  bool Covers(const Quad2D& quad) const {
    if (quad.blendMode == DX_BLENDMODE_ALPHA) {
      if (quad.blendValue < 255) return false;
    } else if (quad.blendMode != DX_BLENDMODE_NOBLEND) {
      return false;
    }
    if (quad.texture != 0 && quad.transparent && !inner_->TextureOpaque(quad.texture)) return false;
    if (clip_[0] > shownX1_ || clip_[1] > shownY1_ || clip_[2] < shownX2_ || clip_[3] < shownY2_) return false;
    return QuadContainsRect(quad, shownX1_, shownY1_, shownX2_, shownY2_);
  }

  std::unique_ptr<CBackend> inner_;
  std::unique_ptr<CHeldRenderer3D> renderer_;
  bool holding_ = false;  // from a clear to the next flip
  float shownX1_ = 0, shownY1_ = 0, shownX2_ = 0, shownY2_ = 0;
  std::array<int, 4> clip_{};
  // What waits; the lists keep their capacity from frame to frame.
  std::vector<op> ops_;
  std::vector<Quad2D> quads_;
  std::vector<MeshDraw> meshes_;
  std::vector<BillboardDraw> billboards_;
  std::vector<Scene3DState> states_;
  std::vector<std::array<int, 4>> clips_;
};

void CHeldRenderer3D::DeleteMesh(std::uint32_t mesh) {
  filter_.Release();
  inner_.DeleteMesh(mesh);
}

void CHeldRenderer3D::DrawMesh(const Scene3DState& state, const MeshDraw& draw) {
  if (filter_.Holding()) {
    filter_.HoldMesh(state, draw);
  } else {
    inner_.DrawMesh(state, draw);
  }
}

void CHeldRenderer3D::DrawBillboard(const Scene3DState& state, const BillboardDraw& draw) {
  if (filter_.Holding()) {
    filter_.HoldBillboard(state, draw);
  } else {
    inner_.DrawBillboard(state, draw);
  }
}

void CHeldRenderer3D::Flush() {
  if (filter_.Holding()) {
    filter_.HoldFlush();
  } else {
    inner_.Flush();
  }
}

void CHeldRenderer3D::BeginFrame() {
  filter_.Release();
  inner_.BeginFrame();
}

std::uint64_t CHeldRenderer3D::DrawCallCount() const {
  filter_.Release();
  return inner_.DrawCallCount();
}

bool CHeldRenderer3D::ContinueWarmUp() {
  filter_.Release();
  return inner_.ContinueWarmUp();
}

// Which side of the edge a -> b the point p lies on (> 0 left, < 0 right, 0 on it).
double Side(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

bool QuadContainsRect(const Quad2D& quad, float x1, float y1, float x2, float y2) {
  const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  // The rectangle is inside a convex quad when each of its corners is on the inner side
  // of every edge; the quad's winding decides which side that is.
  double area = 0.0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    area += static_cast<double>(quad.x[i]) * quad.y[j] - static_cast<double>(quad.x[j]) * quad.y[i];
  }
  if (area == 0.0) return false;
  const double sign = area > 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    // A quad that is not convex has a corner on the outer side of an edge: not trusted.
    for (int k = (i + 2) % 4; k != i; k = (k + 1) % 4) {
      if (sign * Side(quad.x[i], quad.y[i], quad.x[j], quad.y[j], quad.x[k], quad.y[k]) < 0.0) return false;
    }
    for (int c = 0; c < 4; ++c) {
      if (sign * Side(quad.x[i], quad.y[i], quad.x[j], quad.y[j], xs[c], ys[c]) < 0.0) return false;
    }
  }
  return true;
}

std::unique_ptr<CBackend> HideCoveredDraws(std::unique_ptr<CBackend> inner) {
  return std::make_unique<CCoveredDrawFilter>(std::move(inner));
}

void ReleaseHeldDraws() {
  if (runningFilter) runningFilter->Release();
}

}  // namespace vq::platform
