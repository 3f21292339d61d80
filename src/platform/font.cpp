// Text through FreeType: glyphs are rasterised once per size into one atlas image and
// drawn as sub-image quads, so a page of text costs no more than a page of sprites.
// A new glyph changes only its own rectangle of the atlas; the texture is sent the union of
// the rectangles changed since its last update, once before text that needs them is drawn
// (PrepareText does it ahead, while the screen is black).
// Layout is in game units at the size asked for, whatever the render scale; on a picture of
// more pixels per game unit the glyphs are rasterised at the scaled size and each is placed
// on whole pixels, so letters are as sharp as the font makes them. The atlas page grows
// with the scale.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/glyph_atlas.h"
#include "platform/graphics.h"
#include "platform/image_table.h"
#include "platform/log.h"
#include "platform/text.h"

namespace vq {
namespace {

constexpr int kDefaultFontSize = 16;
constexpr int kMaxFontSize = 256;
constexpr int kAtlasSize = 1024;                     // texels on a side of the atlas page at scale 1 (RGBA: 4 MiB)
constexpr int kMaxAtlasSize = 2048;                  // the page at render scale 2 and more (RGBA: 16 MiB)
constexpr std::size_t kKeptUploadBytes = 64 * 1024;  // upload buffer kept between uploads
const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

struct Glyph {
  int image = -1;         // sub-image of the atlas; -1 for blank glyphs
  int left = 0, top = 0;  // offset of the bitmap from the pen position (top: from the line top)
  int advance = 0;
};

struct FontState {
  bool tried = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int size = kDefaultFontSize;
  int space = 0;
  int atlas = -1;
  // The page's coverage, one byte a texel: the texture is white with this in alpha, and
  // only the rectangle being uploaded is widened to RGBA (a whole RGBA copy of the page
  // would hold 4 MiB for the life of the program).
  std::vector<std::uint8_t> coverage;
  std::vector<std::uint8_t> upload;  // RGBA of the rectangle being uploaded; emptied after
  int atlasSize = kAtlasSize;        // texels on a side of the page
  platform::CGlyphShelves shelves{kAtlasSize};
  int generation = -1;                              // backend the atlas image belongs to
  std::unordered_map<std::uint64_t, Glyph> glyphs;  // key: pixel size << 32 | code point
  // Advances in game units for the layout of scaled text (whose glyphs have another size).
  std::unordered_map<std::uint64_t, int> advances;  // key: size << 32 | code point
  glyphAtlasStats stats;
  bool warnedFull = false;     // the page ran full once (logged as a warning once a run)
  bool warnedTooMuch = false;  // one text held more glyphs than the page
  // Scratch buffers of the string being drawn, kept so that text drawn every frame
  // does not allocate.
  std::vector<char32_t> codes;
  std::vector<Glyph> line;
};

FontState& Font() {
  static FontState font;
  return font;
}

int NormalFontSize(int size) { return size <= 0 ? kDefaultFontSize : std::min(size, kMaxFontSize); }

// Pixels per game unit of the picture drawn now.
float RenderScale() { return platform::Backend().RenderScale(); }

// The side of the atlas page for a render scale: glyphs take scale^2 times the texels.
int AtlasSizeFor(float scale) { return scale > 1.0f ? kMaxAtlasSize : kAtlasSize; }

// The pixel size glyphs of font size `size` are rasterised at on the picture drawn now.
int PixelSize(int size) {
  const float scale = RenderScale();
  if (scale == 1.0f) return size;
  return std::max(1, static_cast<int>(std::lround(size * static_cast<double>(scale))));
}

// The atlas image for the current backend (a new backend starts with no images) and the
// current render scale (a page of another size starts afresh).
void EnsureAtlas() {
  FontState& font = Font();
  const int size = AtlasSizeFor(RenderScale());
  if (font.generation == platform::BackendGeneration() && IsValidGraph(font.atlas) && font.atlasSize == size) return;
  if (font.generation == platform::BackendGeneration() && IsValidGraph(font.atlas)) {
    for (auto& [key, glyph] : font.glyphs) DeleteGraph(glyph.image);
    DeleteGraph(font.atlas);
    LogDebug("the glyph atlas page becomes %d x %d for render scale %.2f", size, size, RenderScale());
  }
  font.glyphs.clear();
  font.atlasSize = size;
  font.coverage.assign(static_cast<std::size_t>(size) * size, 0);
  font.shelves = platform::CGlyphShelves(size);
  {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(size) * size * 4, 0);
    for (std::size_t i = 0; i < page.size(); i += 4) page[i] = page[i + 1] = page[i + 2] = 255;
    font.atlas = MakeGraphFromRgba(size, size, page.data());
  }
  font.generation = platform::BackendGeneration();
}

bool EnsureFace() {
  FontState& font = Font();
  if (font.face) {
    EnsureAtlas();
    return true;
  }
  if (font.tried) return false;
  font.tried = true;
  if (FT_Init_FreeType(&font.library) != 0) {
    LogError("the font library could not start; text is not drawn");
    return false;
  }
  for (const char* path : kFontPaths) {
    if (FT_New_Face(font.library, path, 0, &font.face) == 0) {
      LogDebug("font: %s", path);
      break;
    }
    font.face = nullptr;
  }
  if (!font.face) {
    LogError("no font found (install fonts-vlgothic); text is not drawn");
    return false;
  }
  EnsureAtlas();
  return true;
}

// Empties the full atlas page: its glyphs are released and rasterised again as they are
// needed. Glyphs looked up before are stale from here on.
void StartAtlasAfresh() {
  FontState& font = Font();
  if (!font.warnedFull) {
    LogWarning("the glyph atlas (%d x %d) is full; it starts afresh and glyphs are rasterised again as text needs them",
               font.atlasSize, font.atlasSize);
    font.warnedFull = true;
  } else {
    LogDebug("the glyph atlas is full again (%zu glyphs); it starts afresh", font.glyphs.size());
  }
  for (auto& [key, glyph] : font.glyphs) DeleteGraph(glyph.image);
  font.glyphs.clear();
  const platform::atlasRect used = font.shelves.Used();
  for (int row = used.y; row < used.y + used.height; ++row) {
    for (int column = used.x; column < used.x + used.width; ++column)
      font.coverage[static_cast<std::size_t>(row) * font.atlasSize + column] = 0;
  }
  font.shelves.Reset();
  ++font.stats.restarts;
}

// What a lookup does when the atlas page has no room for a new glyph.
enum class whenFull {
  StartAfresh,  // empty the page first (every glyph looked up before is then stale)
  Skip,         // give the glyph no picture and keep nothing, so that a later lookup tries again
};

// The glyph of `code` at `pixelSize` (the current size when 0), rasterised into the atlas the
// first time it is asked for. `placed` becomes false only when the glyph was skipped for
// want of room.
Glyph LookUpGlyph(char32_t code, whenFull full, bool* placed = nullptr, int pixelSize = 0) {
  FontState& font = Font();
  if (pixelSize <= 0) pixelSize = font.size;
  const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | code;
  if (auto found = font.glyphs.find(key); found != font.glyphs.end()) return found->second;
  Glyph glyph;
  FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(pixelSize));
  if (FT_Load_Char(font.face, code, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    const int ascender = static_cast<int>(font.face->size->metrics.ascender >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = ascender - slot->bitmap_top;
    if (width > 0 && height > 0 && width < font.atlasSize && height < font.atlasSize) {
      int x = 0, y = 0;
      if (!font.shelves.Place(width, height, x, y)) {
        if (full == whenFull::Skip) {
          if (placed) *placed = false;
          return glyph;
        }
        StartAtlasAfresh();
        // An empty page has room for any bitmap smaller than the page.
        font.shelves.Place(width, height, x, y);
      }
      for (int row = 0; row < height; ++row) {
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        for (int column = 0; column < width; ++column) {
          font.coverage[static_cast<std::size_t>(y + row) * font.atlasSize + x + column] = source[column];
        }
      }
      glyph.image = DerivationGraph(x, y, width, height, font.atlas);
    }
  }
  return font.glyphs.emplace(key, glyph).first->second;
}

// Sends the texture the rectangle of the atlas changed since its last update.
void UploadAtlas() {
  FontState& font = Font();
  if (font.shelves.Dirty().Empty()) return;
  const platform::atlasRect rect = font.shelves.TakeDirty();
  const platform::ImageEntry* entry = platform::FindImage(font.atlas);
  if (!entry) return;
  std::vector<std::uint8_t>& rgba = font.upload;
  rgba.resize(static_cast<std::size_t>(rect.width) * rect.height * 4);
  std::uint8_t* out = rgba.data();
  for (int row = rect.y; row < rect.y + rect.height; ++row) {
    const std::uint8_t* in = &font.coverage[static_cast<std::size_t>(row) * font.atlasSize + rect.x];
    for (int column = 0; column < rect.width; ++column, out += 4) {
      out[0] = out[1] = out[2] = 255;
      out[3] = in[column];
    }
  }
  platform::Backend().UpdateTextureRect(entry->texture, rect.x, rect.y, rect.width, rect.height, rgba.data(),
                                        rect.width);
  // A page started afresh uploads the whole used area once; the buffer is not kept.
  if (rgba.size() > kKeptUploadBytes) std::vector<std::uint8_t>().swap(rgba);
  ++font.stats.uploads;
  font.stats.uploadedTexels += static_cast<long long>(rect.width) * rect.height;
}

// The advance of `code` at the current size in game units, from the font's metrics at that
// size, without rasterising it (the layout of text drawn at another pixel size).
int LookUpAdvance(char32_t code) {
  FontState& font = Font();
  const std::uint64_t key = (static_cast<std::uint64_t>(font.size) << 32) | code;
  if (auto found = font.advances.find(key); found != font.advances.end()) return found->second;
  FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(font.size));
  const int advance =
      FT_Load_Char(font.face, code, FT_LOAD_DEFAULT) == 0 ? static_cast<int>(font.face->glyph->advance.x >> 6) : 0;
  font.advances.emplace(key, advance);
  return advance;
}

// Looks up the glyphs of font.codes[0..count) at `pixelSize` into font.line (copies: a page
// that starts afresh drops the glyphs looked up before). False when one was skipped for want
// of room.
bool LookUpLine(int count, whenFull full, int pixelSize) {
  FontState& font = Font();
  font.line.clear();
  bool all = true;
  for (int i = 0; i < count; ++i) {
    bool placed = true;
    font.line.push_back(LookUpGlyph(font.codes[i], full, &placed, pixelSize));
    all = all && placed;
  }
  return all;
}

std::function<void(std::u32string_view)>& DrawStringObserver() {
  static std::function<void(std::u32string_view)> observer;
  return observer;
}

}  // namespace

void SetDrawStringObserver(std::function<void(std::u32string_view text)> observer) {
  DrawStringObserver() = std::move(observer);
}

void DecodeText(const char* text, int length, textEncoding encoding, char32_t* out, int& outLength) {
  outLength = 0;
  static iconv_t fromCp932 = iconv_open("UTF-32LE", "CP932");
  static iconv_t fromUtf8 = iconv_open("UTF-32LE", "UTF-8");
  iconv_t converter = encoding == textEncoding::Utf8 ? fromUtf8 : fromCp932;
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    for (int i = 0; i < length; ++i) out[outLength++] = static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : 0xfffd;
    return;
  }
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* input = const_cast<char*>(text);
  std::size_t inputLeft = static_cast<std::size_t>(length);
  while (inputLeft > 0) {
    char32_t code = 0;
    char* output = reinterpret_cast<char*>(&code);
    std::size_t outputLeft = sizeof code;
    const std::size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    if (result == static_cast<std::size_t>(-1) && outputLeft == sizeof code) {
      // An invalid or cut-off byte: show a replacement character and go on.
      ++input;
      --inputLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      code = 0xfffd;
    }
    out[outLength++] = code;
  }
}

void DecodeCp932(const char* text, int length, char32_t* out, int& outLength) {
  DecodeText(text, length, textEncoding::Cp932, out, outLength);
}

std::u32string UndrawableCharacters(std::u32string_view codes) {
  std::u32string missing;
  const bool face = EnsureFace();
  for (char32_t code : codes) {
    if (code == 0xfffd || (face && code >= 0x20 && FT_Get_Char_Index(Font().face, code) == 0)) missing += code;
  }
  return missing;
}

int SetFontSize(int size) {
  Font().size = NormalFontSize(size);
  return 0;
}

int GetFontSize() { return Font().size; }

int SetFontSpace(int space) {
  Font().space = space;
  return 0;
}

int GetDrawStringWidth(const char* text, int length, textEncoding encoding) {
  if (!text || length <= 0 || !EnsureFace()) return 0;
  std::vector<char32_t>& codes = Font().codes;
  codes.resize(static_cast<std::size_t>(length));
  int count = 0;
  DecodeText(text, length, encoding, codes.data(), count);
  int width = 0;
  const bool scaled = PixelSize(Font().size) != Font().size;
  for (int i = 0; i < count; ++i) {
    width += (scaled ? LookUpAdvance(codes[i]) : LookUpGlyph(codes[i], whenFull::StartAfresh).advance) + Font().space;
  }
  return width;
}

int PrepareText(std::string_view text, int fontSize, textEncoding encoding) {
  if (text.empty() || !EnsureFace()) return 0;
  FontState& font = Font();
  const int drawingSize = font.size;
  font.size = NormalFontSize(fontSize);
  std::vector<char32_t> codes(text.size());
  int count = 0;
  DecodeText(text.data(), static_cast<int>(text.size()), encoding, codes.data(), count);
  std::size_t kept = font.glyphs.size();  // glyphs held before this text
  bool restarted = false;
  std::vector<char32_t> own;  // distinct characters of the text looked up so far
  for (int i = 0; i < count; ++i) {
    bool placed = true;
    LookUpGlyph(codes[i], whenFull::Skip, &placed, PixelSize(font.size));
    if (placed) {
      if (std::find(own.begin(), own.end(), codes[i]) == own.end()) own.push_back(codes[i]);
      continue;
    }
    // Glyphs of other texts may give way to this one, once; its own glyphs never do.
    if (restarted || font.glyphs.size() <= own.size()) {
      LogDebug("the glyph atlas is full: %d of %d characters prepared, the rest are rasterised when drawn", i, count);
      break;
    }
    StartAtlasAfresh();
    restarted = true;
    kept = 0;
    own.clear();
    i = -1;
  }
  UploadAtlas();
  font.size = drawingSize;
  return static_cast<int>(font.glyphs.size() - kept);
}

int PrepareText(std::string_view text) { return PrepareText(text, Font().size); }

glyphAtlasStats GlyphAtlasStats() {
  glyphAtlasStats stats = Font().stats;
  stats.glyphs = static_cast<int>(Font().glyphs.size());
  return stats;
}

int DrawString(int x, int y, const char* text, unsigned colour, unsigned edgeColour, textEncoding encoding) {
  if (!text) return -1;
  const int length = static_cast<int>(std::strlen(text));
  FontState& font = Font();
  std::vector<char32_t>& codes = font.codes;
  codes.resize(static_cast<std::size_t>(length));
  int count = 0;
  DecodeText(text, length, encoding, codes.data(), count);
  if (DrawStringObserver()) DrawStringObserver()(std::u32string_view(codes.data(), static_cast<std::size_t>(count)));
  if (!EnsureFace()) return -1;
  const int restarts = font.stats.restarts;
  const int pixelSize = PixelSize(font.size);
  LookUpLine(count, whenFull::StartAfresh, pixelSize);
  // The page started afresh part way: the glyphs of this line looked up before are stale
  // and are looked up again. When the line alone needs more than a page, the page starts
  // afresh once more and holds as much of the line as fits, from its start.
  if (font.stats.restarts != restarts && !LookUpLine(count, whenFull::Skip, pixelSize)) {
    StartAtlasAfresh();
    LookUpLine(count, whenFull::Skip, pixelSize);
    if (!font.warnedTooMuch) {
      LogWarning("a text of %d characters at size %d needs more room than the glyph atlas has; its end is not drawn",
                 count, font.size);
      font.warnedTooMuch = true;
    }
  }
  UploadAtlas();
  const std::vector<Glyph>& glyphs = font.line;
  int brightR = 255, brightG = 255, brightB = 255;
  GetDrawBright(&brightR, &brightG, &brightB);
  const float scale = RenderScale();
  const bool scaled = pixelSize != font.size;
  auto drawPass = [&](unsigned passColour, int offsetX, int offsetY) {
    SetDrawBright(static_cast<int>((passColour >> 16) & 255), static_cast<int>((passColour >> 8) & 255),
                  static_cast<int>(passColour & 255));
    int penX = x;
    for (int i = 0; i < count && i < static_cast<int>(glyphs.size()); ++i) {
      const Glyph& glyph = glyphs[static_cast<std::size_t>(i)];
      if (glyph.image >= 0 && !scaled) {
        DrawGraphF(static_cast<float>(penX + glyph.left + offsetX), static_cast<float>(y + glyph.top + offsetY),
                   glyph.image, true);
      } else if (glyph.image >= 0) {
        // The pen in game units, the glyph's own offsets in pixels of the picture, the
        // corners on whole pixels: one texel of the glyph is one pixel of the picture.
        int width = 0, height = 0;
        GetGraphSize(glyph.image, &width, &height);
        const double left = std::lround((penX + offsetX) * static_cast<double>(scale)) + glyph.left;
        const double top = std::lround((y + offsetY) * static_cast<double>(scale)) + glyph.top;
        const float x1 = static_cast<float>(left / scale), y1 = static_cast<float>(top / scale);
        const float x2 = static_cast<float>((left + width) / scale), y2 = static_cast<float>((top + height) / scale);
        DrawModiGraphF(x1, y1, x2, y1, x2, y2, x1, y2, glyph.image, true);
      }
      penX += (scaled ? LookUpAdvance(font.codes[static_cast<std::size_t>(i)]) : glyph.advance) + font.space;
    }
  };
  if (edgeColour != 0) {
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& offset : offsets) drawPass(edgeColour, offset[0], offset[1]);
  }
  drawPass(colour, 0, 0);
  SetDrawBright(brightR, brightG, brightB);
  return 0;
}

}  // namespace vq
