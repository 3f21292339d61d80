// Image handles: sub-images cut from sub-images, release together with their parent,
// and what a draw of each records.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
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
  for (int i = 0; i < 300; ++i) cells.push_back(DerivationGraph(i % 8 * 16, i / 8 % 8 * 16, 16, 16, quarter));
  ClearDrawScreen();
  DrawGraphF(0, 0, cells[299], true);
  const platform::Quad2D& quad = platform::HeadlessDrawList().back();
  // Cell 299 is at (16 * 3, 16 * 5) of the quarter, (176, 144) of the root.
  EXPECT_FLOAT_EQ(quad.u[0], 176.0f / 256);
  EXPECT_FLOAT_EQ(quad.v[0], 144.0f / 256);
  EXPECT_FLOAT_EQ(quad.x[1] - quad.x[0], 16.0f);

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
  const int cell = DerivationGraph(24, 24, 16, 16, root);
  int width = 0, height = 0;
  ASSERT_EQ(GetGraphSize(cell, &width, &height), 0);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(DerivationGraph(40, 0, 8, 8, root), -1) << "a cell wholly outside is refused";
  EXPECT_EQ(DerivationGraph(0, 0, 8, 8, -1), -1);
}

}  // namespace
}  // namespace vq
