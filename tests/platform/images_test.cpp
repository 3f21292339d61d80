// Image handles: sub-images cut from sub-images, release together with their parent,
// and what a draw of each records.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/image_table.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vq {
namespace {

TEST(ImagesTest, SubImagesKeepTheirPlaceWhileTheTableGrows) {
  test::StartHeadlessPlatform();
  const std::vector<std::uint8_t> pixels(256 * 256 * 4, 255);
  const int root = MakeGraphFromRgba(256, 256, pixels.data());
  const int quarter = DerivationGraph(128, 64, 128, 128, root);
  // Many cells of the quarter: the handle table grows while cells are cut.
  std::vector<int> cells;
  // Cell i sits at column i % 8 and row i / 8 % 8 of the quarter, so after 64 cells the positions
  // repeat.
  for (int i = 0; i < 300; ++i) cells.push_back(DerivationGraph(i % 8 * 16, i / 8 % 8 * 16, 16, 16, quarter));
  ClearDrawScreen();
  DrawGraphF(0, 0, cells[299], true);
  // The headless backend records each drawn quad, so the test reads the last one to see the
  // texture coordinates that were drawn.
  const platform::Quad2D& quad = platform::HeadlessDrawList().back();
  // Cell 299 is at (16 * 3, 16 * 5) of the quarter, (176, 144) of the root.
  EXPECT_FLOAT_EQ(quad.u[0], 176.0f / 256);
  EXPECT_FLOAT_EQ(quad.v[0], 144.0f / 256);
  EXPECT_FLOAT_EQ(quad.x[1] - quad.x[0], 16.0f);

  // Releasing one cell must invalidate every handle cut, directly or through another cell, from
  // the same root.
  DeleteSharingGraph(cells[10]);
  EXPECT_FALSE(IsValidGraph(root)) << "releasing any member releases the whole family";
  EXPECT_FALSE(IsValidGraph(quarter));
  EXPECT_FALSE(IsValidGraph(cells[299]));
  EXPECT_EQ(DrawGraphF(0, 0, cells[299], true), -1) << "a released image draws nothing";
}

TEST(ImagesTest, CellsReachingOutsideThePictureAreCut) {
  test::StartHeadlessPlatform();
  const std::vector<std::uint8_t> pixels(32 * 32 * 4, 255);
  const int root = MakeGraphFromRgba(32, 32, pixels.data());
  // 16 wide from x 24 in a 32-wide picture leaves 8, and likewise down.
  const int cell = DerivationGraph(24, 24, 16, 16, root);
  int width = 0, height = 0;
  ASSERT_EQ(GetGraphSize(cell, &width, &height), 0);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(DerivationGraph(40, 0, 8, 8, root), -1) << "a cell wholly outside is refused";
  // A parent handle of -1 is refused, just like a cell lying outside the picture.
  EXPECT_EQ(DerivationGraph(0, 0, 8, 8, -1), -1);
}

TEST(ImagesTest, CellValuesNearIntMaxAreCutWithoutOverflow) {
  test::StartHeadlessPlatform();
  const std::vector<std::uint8_t> pixels(32 * 32 * 4, 255);
  const int root = MakeGraphFromRgba(32, 32, pixels.data());
  int width = 0, height = 0;
  // The sides are cut to what is left of the picture, 32 - 16 = 16 across and 32 - 8 = 24 down,
  // without adding INT_MAX to the offset.
  const int cell = DerivationGraph(16, 8, INT_MAX, INT_MAX, root);
  ASSERT_EQ(GetGraphSize(cell, &width, &height), 0);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 24);
  // An x of INT_MAX lies wholly outside, so the cell is refused.
  EXPECT_EQ(DerivationGraph(INT_MAX, 0, INT_MAX, 8, root), -1);
}

// Encodes a uniform RGBA picture as PNG in memory; stb hands over the output in pieces through the
// callback, which appends each one to out.
std::vector<std::uint8_t> Png(int width, int height) {
  std::vector<std::uint8_t> out;
  // The width is widened to size_t before multiplying, so sides near the limit do not overflow
  // int.
  const std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 200);
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

// Only the signature and the header chunk: the claim a 100-byte file can make.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Each side is written most significant byte first.
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) out.push_back(b);  // RGBA 8 bits, CRC left zero
  return out;
}

struct pictureCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool decodes;
};

class PictureLimitTest : public ::testing::TestWithParam<pictureCase> {};

// A picture that decodes must fill exactly width times height RGBA bytes; a refused one must leave
// the buffer empty and set the error.
TEST_P(PictureLimitTest, SidesPastTheLimitAreRefusedBeforeDecoding) {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  std::string error;
  EXPECT_EQ(platform::DecodePicture(GetParam().bytes, rgba, width, height, &error), GetParam().decodes) << error;
  if (GetParam().decodes) {
    EXPECT_EQ(rgba.size(), static_cast<std::size_t>(width) * height * 4);
  } else {
    EXPECT_TRUE(rgba.empty()) << "nothing of a refused picture is decoded";
    EXPECT_FALSE(error.empty());
  }
}

// The last argument names each instance after its case, so a failure reports, for example,
// WideJustPast.
INSTANTIATE_TEST_SUITE_P(Cases, PictureLimitTest,
                         ::testing::Values(pictureCase{"WideAtTheLimit", Png(platform::kMaxPictureSide, 1), true},
                                           pictureCase{"TallAtTheLimit", Png(1, platform::kMaxPictureSide), true},
                                           pictureCase{"WideJustPast", Png(platform::kMaxPictureSide + 1, 1), false},
                                           pictureCase{"TallJustPast", Png(1, platform::kMaxPictureSide + 1), false},
                                           pictureCase{"HugeHeaderClaim", PngHeaderOnly(16384, 16384), false},
                                           pictureCase{"Empty", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture decoded ahead (while a map loads) is what the next LoadGraph of its path
// shows, without reading the file again; it is used once, and a map change drops what
// was not used.
TEST(ImagesTest, APreparedPictureIsTakenOnceByTheNextLoadOfItsPath) {
  test::StartHeadlessPlatform();
  test::TempDir dir;
  // Paths such as data\\a.png are then looked up under the temporary directory.
  SetDataRoot(dir.path().string());
  const std::vector<std::uint8_t> small = Png(3, 2), large = Png(5, 4);
  auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    test::WriteFile(dir.path() / "data" / name,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  auto size = [](int handle) {
    int w = 0, h = 0;
    GetGraphSize(handle, &w, &h);
    return std::pair{w, h};
  };
  write("a.png", small);
  write("b.png", small);
  // Both are prepared while the files still hold the 3 by 2 picture.
  PrepareGraph("data\\a.png");
  PrepareGraph("data\\b.png");
  // The files change after the preparation: the prepared pixels are what the loads get.
  write("a.png", large);
  write("b.png", large);
  const int a = LoadGraph("data\\a.png");
  EXPECT_EQ(size(a), (std::pair{3, 2})) << "from the store";
  // The first load took the prepared pixels, so this second load reads the 5 by 4 file.
  EXPECT_EQ(size(LoadGraph("data\\a.png")), (std::pair{5, 4})) << "used once: the file is read again";
  ReleasePreparedGraphs();
  // b was never loaded, so the release discarded it and the load reads the changed file.
  EXPECT_EQ(size(LoadGraph("data\\b.png")), (std::pair{5, 4})) << "dropped unused";
  // Preparing a missing file raises no error here; the failure shows up only in the load.
  PrepareGraph("data\\missing.png");
  EXPECT_EQ(LoadGraph("data\\missing.png"), -1) << "a file that cannot be read is reported by the load";
  ReleasePreparedGraphs();
  // Clears the data root so that later tests look up files as before.
  SetDataRoot("");
}

// The store keeps the newest pictures within its size: the oldest go first.
TEST(ImagesTest, ThePreparedStoreDropsTheOldestPastItsSize) {
  test::StartHeadlessPlatform();
  test::TempDir dir;
  SetDataRoot(dir.path().string());
  // Each picture holds a third of the store and a little more: three do not fit.
  const int side = static_cast<int>(std::sqrt(static_cast<double>(kPreparedGraphBytes) / 4 / 3)) + 8;
  // One row shorter, so a picture's height tells whether it came from the file or from the store.
  const std::vector<std::uint8_t> big = Png(side, side), changed = Png(side, side - 1);
  for (const char* name : {"p0.png", "p1.png", "p2.png"}) {
    test::WriteFile(dir.path() / "data" / name,
                    std::string_view(reinterpret_cast<const char*>(big.data()), big.size()));
  }
  for (const char* path : {"data\\p0.png", "data\\p1.png", "data\\p2.png"}) PrepareGraph(path);
  for (const char* name : {"p0.png", "p1.png", "p2.png"}) {
    test::WriteFile(dir.path() / "data" / name,
                    std::string_view(reinterpret_cast<const char*>(changed.data()), changed.size()));
  }
  auto height = [](int handle) {
    int w = 0, h = 0;
    GetGraphSize(handle, &w, &h);
    return h;
  };
  // p0 was dropped when p2 was prepared, so its load reads the changed file.
  EXPECT_EQ(height(LoadGraph("data\\p0.png")), side - 1) << "the oldest was dropped";
  EXPECT_EQ(height(LoadGraph("data\\p1.png")), side);
  EXPECT_EQ(height(LoadGraph("data\\p2.png")), side);
  ReleasePreparedGraphs();
  SetDataRoot("");
}

}  // namespace
}  // namespace vq
