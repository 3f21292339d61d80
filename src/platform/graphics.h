#pragma once
// 2D images and drawing. Images are int handles, -1 for none. Drawing a handle that
// failed to load, or was deleted, draws nothing. Positions are screen pixels (floats),
// the origin at the top left of the 800 x 480 picture.
#include <cstdint>
#include <string>

namespace vq {

// Blend modes for SetDrawBlendMode. The value (0..255) scales the source's strength for
// every mode but NOBLEND, which ignores it.
enum : int {
  DX_BLENDMODE_NOBLEND = 0,  // opaque; the picture's own alpha still cuts out transparent pixels
  DX_BLENDMODE_ALPHA = 1,    // dest = src * a + dest * (1 - a)
  DX_BLENDMODE_ADD = 2,      // dest = dest + src * a
  DX_BLENDMODE_SUB = 3,      // dest = dest - src * a
  DX_BLENDMODE_MUL = 10,     // dest = dest * lerp(1, src, a): darkens, for shadows and tints
  DX_BLENDMODE_SCREEN = 11,  // dest = dest + src * a * (1 - dest): brightens without burning out
};

// Loads a PNG, JPEG, BMP or TGA picture through the content file layer.
int LoadGraph(const std::string& path, bool notUse3D = false);
// Reads and decodes a picture now (while a map loads behind the black screen) so that a
// later LoadGraph of the same path only makes its image: the decoded pixels wait in a
// small store (kPreparedGraphBytes at most; the oldest go first) that LoadGraph takes
// them from. Logs nothing: a picture that cannot be read is reported by its LoadGraph.
// ReleasePreparedGraphs empties the store (a map change drops what its map did not use;
// a change of the data folder and the platform's end drop everything).
inline constexpr std::size_t kPreparedGraphBytes = 16u << 20;
void PrepareGraph(const std::string& path);
void ReleasePreparedGraphs();
// An image made from RGBA pixels (top row first).
int MakeGraphFromRgba(int width, int height, const std::uint8_t* rgba);
// Replaces the pixels of an image made by MakeGraphFromRgba (same size).
int UpdateGraphRgba(int handle, const std::uint8_t* rgba);
// A sub-image of src's picture; released with src by DeleteSharingGraph.
int DerivationGraph(int x, int y, int width, int height, int src);
int DeleteGraph(int handle);
// Releases an image together with every image derived from it.
int DeleteSharingGraph(int handle);
int GetGraphSize(int handle, int* width, int* height);
bool IsValidGraph(int handle);

int SetDrawBlendMode(int mode, int value);
int GetDrawBlendMode(int* mode, int* value);
// Colour that multiplies every drawn picture (255, 255, 255 = unchanged).
int SetDrawBright(int r, int g, int b);
int GetDrawBright(int* r, int* g, int* b);

int DrawGraphF(float x, float y, int handle, bool transparent);
// The picture drawn as DrawGraphF(x, y, handle, false) does, as the backdrop of the 3D
// drawing that follows it in the frame: opaque 3D surfaces drawn next with depth writes
// hide it without its pixels being filled under them first. The picture lands at the
// far plane behind them before the first draw that could show what lies behind
// (blended 3D, billboards, 2D), so the frame looks as if it had been drawn first.
int DrawGraphBehind3D(float x, float y, int handle);
// Mirrored left to right.
int DrawTurnGraphF(float x, float y, int handle, bool transparent);
// Drawn centred on (x, y), scaled and rotated (radians, clockwise on screen).
int DrawRotaGraphF(float x, float y, double scale, double angle, int handle, bool transparent, bool turn = false);
// Like DrawRotaGraphF, but the picture's point (cx, cy) is placed at (x, y).
int DrawRotaGraph2F(float x, float y, float cx, float cy, double scale, double angle, int handle, bool transparent,
                    bool turn = false);
// The part (srcX, srcY, width, height) of a picture, drawn at (x, y).
int DrawRectGraphF(float x, float y, int srcX, int srcY, int width, int height, int handle, bool transparent,
                   bool turn = false);
// Through four corner points: top left, top right, bottom right, bottom left.
int DrawModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int handle,
                   bool transparent);
// A rectangle (x2, y2 exclusive), filled or outlined, in the current blend mode.
int DrawBox(int x1, int y1, int x2, int y2, unsigned colour, bool fill);
unsigned GetColor(int r, int g, int b);

}  // namespace vq
