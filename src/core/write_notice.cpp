/*
 * Keeps one notice, its text and frames left, in a static. When no notice is running,
 * DrawWriteNotice takes the next waiting failure, builds its text and starts the countdown. It
 * then draws a translucent dark band with the text, and restores the blend mode and font size it
 * changed.
 */
#include "core/write_notice.h"

#include <filesystem>

#include "core/front_text.h"
#include "core/safe_write.h"
#include "platform/graphics.h"
#include "platform/text.h"

namespace vq {
namespace {

constexpr int kNoticeFontSize = 16;  // pixels

struct noticeState {
  std::string text;
  int framesLeft = 0;
};

noticeState& Notice() {
  static noticeState state;
  return state;
}

}  // namespace

std::string WriteNoticeText(const std::string& path, int language) {
  std::string name = std::filesystem::path(path).filename().string();
  // A path ending in a separator has no file name, so the whole path is shown.
  if (name.empty()) name = path;
  const std::string& format =
      language < 0 ? FrontText(frontText::WriteFailed) : FrontText(frontText::WriteFailed, language);
  std::string text = format;
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

void PrepareWriteNotice() { PrepareText(FrontText(frontText::WriteFailed), kNoticeFontSize, textEncoding::Utf8); }

void DrawWriteNotice() {
  noticeState& notice = Notice();
  if (notice.framesLeft <= 0) {
    std::string path;
    if (!TakeWriteFailure(path)) return;
    notice.text = WriteNoticeText(path);
    notice.framesLeft = kWriteNoticeFrames;
  }
  // Counted before drawing: a new notice is drawn on this call and on 239 more.
  --notice.framesLeft;

  int blendMode = 0, blendValue = 255;
  GetDrawBlendMode(&blendMode, &blendValue);
  const int fontSize = GetFontSize();
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 208);
  DrawBox(0, kWriteNoticeTop, 800, kWriteNoticeBottom, GetColor(40, 0, 0), true);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  SetFontSize(kNoticeFontSize);
  const int width = GetDrawStringWidth(notice.text.c_str(), static_cast<int>(notice.text.size()), textEncoding::Utf8);
  // Text wider than 800 pixels starts at x = 4; vertically 452 + (28 - 16) / 2 puts the text top
  // at 458.
  const int x = width < 800 ? (800 - width) / 2 : 4;
  const int y = kWriteNoticeTop + (kWriteNoticeBottom - kWriteNoticeTop - kNoticeFontSize) / 2;
  DrawString(x, y, notice.text.c_str(), GetColor(255, 230, 120), 0, textEncoding::Utf8);
  SetFontSize(fontSize);
  SetDrawBlendMode(blendMode, blendValue);
}

void ResetWriteNotice() { Notice() = noticeState{}; }

}  // namespace vq
