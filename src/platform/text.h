#pragma once
// Text drawn with the default font (a Japanese-capable gothic face). Strings are bytes
// in code page 932 (Shift-JIS), as content files hold them, unless the call says UTF-8
// (the engine's own texts, which hold accented letters that code page 932 lacks); plain
// ASCII is the same in both. Text is drawn in the current blend mode; blending "none"
// still smooths the edges.

#include <functional>
#include <string>
#include <string_view>

namespace vq {

enum class textEncoding { Cp932, Utf8 };

// Character height in pixels; 0 or less selects the default of 16.
int SetFontSize(int size);
int GetFontSize();
// Extra pixels between characters (may be negative).
int SetFontSpace(int space);

// Draws text with its top-left corner at (x, y). edgeColour 0 draws no outline.
int DrawString(int x, int y, const char* text, unsigned colour, unsigned edgeColour = 0,
               textEncoding encoding = textEncoding::Cp932);
// Width in pixels that DrawString would cover for the first `length` bytes.
int GetDrawStringWidth(const char* text, int length, textEncoding encoding = textEncoding::Cp932);

// Rasterises the glyphs of a text into the glyph atlas and sends the atlas texture what
// changed, drawing nothing, so that the frame that first draws the text does no such work.
// Called while the screen is black (a scene or script being loaded). `fontSize` as
// SetFontSize takes it; without it, the current size. Returns the number of distinct
// characters added (0 when all were there). When the atlas page is full, glyphs of earlier
// texts make way once (the page starts afresh); what still does not fit is left to be
// rasterised when drawn.
int PrepareText(std::string_view text, int fontSize, textEncoding encoding = textEncoding::Cp932);
int PrepareText(std::string_view text);

// What the glyph atlas holds and what it has sent to its texture (tests and benchmarks).
struct glyphAtlasStats {
  int glyphs = 0;                // characters held, every size counted (blank ones included)
  int restarts = 0;              // times the full page started afresh
  int uploads = 0;               // texture updates of a changed rectangle
  long long uploadedTexels = 0;  // texels those updates sent
};
glyphAtlasStats GlyphAtlasStats();

// Converts code page 932 (or UTF-8) bytes to Unicode code points; an invalid byte becomes
// U+FFFD. `out` has room for `length` code points.
void DecodeCp932(const char* text, int length, char32_t* out, int& outLength);
void DecodeText(const char* text, int length, textEncoding encoding, char32_t* out, int& outLength);
// The characters of a decoded text that would not draw as themselves: U+FFFD (bytes that
// did not decode) and characters the font has no glyph for. Empty when all draw.
std::u32string UndrawableCharacters(std::u32string_view codes);

// Called with the characters of every string DrawString draws, decoded as it draws them
// (tests read what a screen wrote). One observer; an empty function removes it.
void SetDrawStringObserver(std::function<void(std::u32string_view text)> observer);

}  // namespace vq
