/*
 * Plays a movie into an image. CMovie reads a file through the content file layer with FFmpeg,
 * queues its video packets, decodes sound as soon as it is read, and converts each picture to RGBA
 * when it is due. Sound is resampled to stereo float at the mixer's rate and pushed into a Feed
 * that the mixer drains. The count of frames the mixer has consumed is the movie's clock. The
 * public functions keep one CMovie per image handle in a map, and Update does all decoding on the
 * calling thread. OpenMovieGraph must create the image before attaching the sound.
 */
#include "platform/movie/movie_player.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/movie.h"
#include "platform/movie/ffmpeg_library.h"
#include "platform/platform.h"

namespace vq {
namespace {

// Size of the buffer that AVIO reads through. It comes from av_malloc because Close frees it with
// av_freep.
constexpr int kIoBufferBytes = 64 * 1024;
// FillSound keeps reading until this much sound is queued in the feed and backlog together, e.g.
// 22050 frames at 44100 Hz.
constexpr double kAudioAheadSeconds = 0.5;  // decoded sound kept ready for the mixer
// Feed capacity set in Open, e.g. 88200 frames at 44100 Hz.
constexpr double kFeedSeconds = 2.0;        // room in the mixer's ring for that sound
// Caps the video packets queued while FillSound reads ahead for sound, so a file with sparse sound
// cannot pull its whole video into memory.
constexpr std::size_t kMaxQueuedVideoPackets = 600;
// Decoded sound waiting for room in the mixer's ring, seconds. A file whose sound runs far
// ahead of its pictures fills it while the player reads on to the next picture; the oldest
// sound is dropped past it.
constexpr double kMaxSoundBacklogSeconds = 10.0;
// Open refuses larger sides, which keeps rgba_ at no more than 4096 * 4096 * 4 bytes.
constexpr int kMaxMovieSide = 4096;

// FFmpeg's functions, set when the first movie is opened: nothing of FFmpeg is made before.
const movie::ffmpegFunctions* ff = nullptr;

// Needs ff to be set, so it is only called after Open has the table.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff->av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg's own messages go to the engine log as debug lines; our warnings name the file.
void ForwardAvLog(void*, int level, const char* format, va_list args) {
  // FFmpeg's levels grow with verbosity, so only warnings and worse pass, and only while the
  // engine logs debug lines. Longer messages are cut at 511 characters.
  if (level > AV_LOG_WARNING || GetLogLevel() < LogLevel::Debug) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  const std::size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  LogDebug("ffmpeg: %s", line);
}

// The callback is process-wide in FFmpeg, so it is installed once, by the first movie opened.
void SetUpFfmpegLog() {
  static bool done = false;
  if (done) return;
  done = true;
  ff->av_log_set_callback(ForwardAvLog);
}

// ----------------------------------------------------------------- reading through the file layer

struct ContentIo {
  // State handed to the AVIO callbacks: a FileRead handle, plus the total size for AVSEEK_SIZE.
  int file = 0;
  std::int64_t size = 0;
};

// Any end or error from the file layer is reported as AVERROR_EOF, so the demuxer treats a failed
// read as the end of the file.
int IoRead(void* opaque, std::uint8_t* buffer, int size) {
  auto* io = static_cast<ContentIo*>(opaque);
  const std::int64_t got = FileRead_read(buffer, size, io->file);
  if (got <= 0) return AVERROR_EOF;
  return static_cast<int>(got);
}

// AVSEEK_FORCE is only a hint, so it is stripped. AVSEEK_SIZE answers without moving. Otherwise
// this returns the new position, or -1 on failure.
std::int64_t IoSeek(void* opaque, std::int64_t offset, int whence) {
  auto* io = static_cast<ContentIo*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return io->size;
  if (FileRead_seek(io->file, offset, whence) != 0) return -1;
  return FileRead_tell(io->file);
}

// ----------------------------------------------------------------- one movie

class CMovie {
 public:
  // Close also takes the feed out of the mixer, so the mixer never reads a destroyed feed.
  ~CMovie() { Close(); }

  // Opens the file and decodes the first picture; false (after logging) when it cannot.
  bool Open(const std::string& path, bool withSound) {
    path_ = path;
    // Waits for the background load, or loads now. Every later call in this file uses ff, so it
    // must be set before anything else is made.
    const movie::ffmpegFunctions* loaded = movie::Ffmpeg();
    if (!loaded) return false;  // the reason is logged once, not for every movie
    ff = loaded;
    SetUpFfmpegLog();
    io_.file = FileRead_open(path.c_str());
    if (io_.file <= 0) return Fail("not found");
    io_.size = FileRead_size(path.c_str());
    auto* buffer = static_cast<std::uint8_t*>(ff->av_malloc(kIoBufferBytes));
    avio_ = ff->avio_alloc_context(buffer, kIoBufferBytes, 0, &io_, IoRead, nullptr, IoSeek);
    if (!avio_) {
      ff->av_free(buffer);
      return Fail("out of memory");
    }
    format_ = ff->avformat_alloc_context();
    // The format context reads through avio_. AVFMT_FLAG_CUSTOM_IO leaves avio_ for Close to free.
    format_->pb = avio_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    int r = ff->avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (r < 0) {
      format_ = nullptr;  // freed by avformat_open_input
      return Fail("unknown container (" + AvError(r) + ")");
    }
    r = ff->avformat_find_stream_info(format_, nullptr);
    if (r < 0) return Fail("no stream information (" + AvError(r) + ")");
    videoStream_ = ff->av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0) return Fail("no video stream");
    video_ = OpenDecoder(videoStream_);
    if (!video_) return Fail("no decoder for the video codec");
    if (withSound) {
      // Asks for the sound stream related to the chosen video stream.
      audioStream_ = ff->av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
      if (audioStream_ >= 0) {
        audio_ = OpenDecoder(audioStream_);
        // Sound that cannot be decoded or resampled is dropped rather than failing the movie. With
        // audioStream_ at -1, Clock follows the platform clock and Update no longer waits for
        // sound to drain.
        if (!audio_ || !OpenResampler()) {
          LogWarning("movie \"%s\": its sound cannot be decoded; the picture plays alone", path.c_str());
          ff->avcodec_free_context(&audio_);
          audioStream_ = -1;
        }
      } else {
        audioStream_ = -1;
      }
    }
    // Present scales every decoded frame to this size, so a frame of another size still fits
    // rgba_.
    width_ = video_->width;
    height_ = video_->height;
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxMovieSide || height_ > kMaxMovieSide)
      return Fail("bad picture size " + std::to_string(width_) + " x " + std::to_string(height_));
    packet_ = ff->av_packet_alloc();
    frame_ = ff->av_frame_alloc();
    pending_ = ff->av_frame_alloc();
    shown_ = ff->av_frame_alloc();
    rgba_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    // The feed starts paused so the mixer consumes nothing before Play.
    feed_.capacityFrames = static_cast<std::size_t>(kFeedSeconds * audio::Mixer().OutputRate());
    feed_.paused = true;
    // Decoding the first picture reads packets and so may already queue sound. Present then moves
    // that picture from pending_ to shown_.
    if (!NextVideoFrame()) return Fail("no picture could be decoded");
    Present();
    return true;
  }

  void AttachSound() {
    // Only a movie with sound registers a feed. OpenMovieGraph calls this once the image exists.
    if (audioStream_ < 0) return;
    auto lock = audio::Mixer().Lock();
    audio::Mixer().AddFeed(&feed_);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const { return rgba_; }
  int FramesShown() const { return framesShown_; }
  bool Playing() const { return playing_ && !finished_; }
  void SetGraph(int graph) { graph_ = graph; }

  void Play(int playType) {
    // A finished movie starts over. loop_ is set on every call, so replaying can change it:
    // playType 3 loops, any other value plays once. On resume the platform clock is rebased at
    // wallClock_, so paused time is not counted.
    if (finished_) Rewind();
    loop_ = playType == 3;
    if (playing_) return;
    playing_ = true;
    SetFeedPaused(false);
    wallBaseMs_ = GetNowCount();
    wallBaseClock_ = wallClock_;
  }

  void Pause() {
    if (!playing_) return;
    // Freezes the clock, which Clock returns unchanged while paused.
    wallClock_ = Clock();
    playing_ = false;
    SetFeedPaused(true);
  }

  void SetVolume(int volume) {
    // Example: 7500 gives 10^(-0.5), about 0.316. gain is written under the mixer's lock because
    // the mixer reads it.
    const float gain = volume <= 0 ? 0.0f : volume >= 10000 ? 1.0f : std::pow(10.0f, (volume - 10000) / 5000.0f);
    auto lock = audio::Mixer().Lock();
    feed_.gain = gain;
  }

  // Seconds on the movie's timeline: the sound played so far, or the platform clock for a
  // movie without sound (and after the sound has run out).
  double Clock() {
    // With sound the clock is audioStartSeconds_ plus consumed / rate, e.g. 0.5 + 66150 / 44100 =
    // 2.0 s. The platform base is re-anchored on every read, so when the sound drains the clock
    // continues from the last sound time instead of jumping.
    if (!playing_) return wallClock_;
    if (audioStream_ >= 0 && !AudioDrained()) {
      std::uint64_t consumed;
      {
        auto lock = audio::Mixer().Lock();
        consumed = feed_.consumedFrames;
      }
      wallClock_ = audioStartSeconds_ + static_cast<double>(consumed) / audio::Mixer().OutputRate();
      wallBaseMs_ = GetNowCount();
      wallBaseClock_ = wallClock_;
      return wallClock_;
    }
    // Masking keeps the elapsed milliseconds non-negative if the int millisecond count wraps.
    const int elapsed = (GetNowCount() - wallBaseMs_) & 0x7fffffff;
    return wallBaseClock_ + elapsed / 1000.0;
  }

  // Decodes ahead, shows the picture due on the clock and notices the end.
  void Update() {
    if (!playing_ || finished_) return;
    // Sound is queued before the clock is read, so the mixer does not run dry while pictures are
    // decoded.
    FillSound();
    const double now = Clock();
    bool changed = false;
    // Swaps in every picture already due and converts only the last. Example: at 1.05 s with
    // pictures at 1.000, 1.033 and 1.066, the first two are swapped in and 1.066 stays pending.
    while (!videoEnded_) {
      if (!havePending_ && !NextVideoFrame()) break;
      if (pendingSeconds_ > now) break;
      std::swap(shown_, pending_);
      ff->av_frame_unref(pending_);
      havePending_ = false;
      changed = true;
    }
    if (changed) Present();
    // The end needs the video to be over and, with sound, the feed to be drained, so the last
    // sound still plays. Looping rewinds and unpauses the feed.
    if (videoEnded_ && (audioStream_ < 0 || AudioDrained())) {
      if (loop_) {
        Rewind();
        playing_ = true;
        SetFeedPaused(false);
      } else {
        finished_ = true;
        playing_ = false;
        SetFeedPaused(true);
      }
    }
  }

  // Benchmarks: the next picture, converted, regardless of the clock.
  bool DecodeNextForBenchmark() {
    // Ignores the clock: each call shows exactly one new picture, or returns false at the end.
    if (!havePending_ && !NextVideoFrame()) return false;
    std::swap(shown_, pending_);
    ff->av_frame_unref(pending_);
    havePending_ = false;
    Present();
    return true;
  }

  void Close() {
    {
      // The feed is removed even when FFmpeg was never loaded, since AttachSound may have
      // registered it.
      auto lock = audio::Mixer().Lock();
      audio::Mixer().RemoveFeed(&feed_);
    }
    if (!ff) return;  // FFmpeg was never loaded: nothing of it was made
    for (AVPacket*& p : videoPackets_) ff->av_packet_free(&p);
    videoPackets_.clear();
    ff->av_packet_free(&packet_);
    ff->av_frame_free(&frame_);
    ff->av_frame_free(&pending_);
    ff->av_frame_free(&shown_);
    ff->avcodec_free_context(&video_);
    ff->avcodec_free_context(&audio_);
    ff->swr_free(&swr_);
    ff->sws_freeContext(sws_);
    sws_ = nullptr;
    if (format_) ff->avformat_close_input(&format_);
    if (avio_) {
      // Frees the buffer that the context holds now, which FFmpeg may have replaced, not
      // necessarily the one Open allocated.
      ff->av_freep(&avio_->buffer);
      ff->avio_context_free(&avio_);
    }
    if (io_.file > 0) FileRead_close(io_.file);
    io_.file = 0;
  }

 private:
  // Only logs and returns false. What a failed Open made is freed later by Close.
  bool Fail(const std::string& why) {
    LogWarning("movie \"%s\" cannot be played: %s", path_.c_str(), why.c_str());
    return false;
  }

  // Returns nullptr when there is no decoder or it fails to open. One thread keeps decoding on the
  // game thread.
  AVCodecContext* OpenDecoder(int streamIndex) {
    const AVCodecParameters* par = format_->streams[streamIndex]->codecpar;
    const AVCodec* codec = ff->avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = ff->avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    context->thread_count = 1;
    if (ff->avcodec_parameters_to_context(context, par) < 0 || ff->avcodec_open2(context, codec, nullptr) < 0) {
      ff->avcodec_free_context(&context);
      return nullptr;
    }
    return context;
  }

  // Converts to interleaved stereo float at the mixer's rate. An unspecified channel order gets
  // the default layout for its channel count. outRate_ changes only on success.
  bool OpenResampler() {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in{};
    if (audio_->ch_layout.nb_channels <= 0) return false;
    if (ff->av_channel_layout_copy(&in, &audio_->ch_layout) < 0) return false;
    if (in.order == AV_CHANNEL_ORDER_UNSPEC) ff->av_channel_layout_default(&in, in.nb_channels);
    const int r = ff->swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, audio::Mixer().OutputRate(), &in,
                                          audio_->sample_fmt, audio_->sample_rate, 0, nullptr);
    ff->av_channel_layout_uninit(&in);
    if (r < 0 || ff->swr_init(swr_) < 0) {
      ff->swr_free(&swr_);
      return false;
    }
    outRate_ = audio::Mixer().OutputRate();
    return true;
  }

  // -1 when there is no timestamp. Example: pts 90000 with time base 1/90000 gives 1.0 s.
  double Seconds(std::int64_t pts, int stream) const {
    if (pts == AV_NOPTS_VALUE) return -1.0;
    return pts * av_q2d(format_->streams[stream]->time_base);
  }

  void SetFeedPaused(bool paused) {
    auto lock = audio::Mixer().Lock();
    feed_.paused = paused;
  }

  // True only after demuxing has ended, the backlog is empty and the mixer has played every frame
  // in the feed.
  bool AudioDrained() {
    if (!audioEnded_ || !backlog_.empty()) return false;
    auto lock = audio::Mixer().Lock();
    return feed_.countFrames == 0;
  }

  std::size_t QueuedSoundFrames() {
    auto lock = audio::Mixer().Lock();
    // The backlog holds two floats per frame, hence the halving.
    return feed_.countFrames + backlog_.size() / 2;
  }

  // Reads one packet: video packets wait in a queue, sound is decoded at once.
  bool ReadPacket() {
    // At the end of the file or on a read error, the sound decoder is flushed so its last frames
    // reach the backlog, and sound is marked ended. Video packets are cloned because packet_ is
    // reused.
    if (demuxEnded_) return false;
    const int r = ff->av_read_frame(format_, packet_);
    if (r < 0) {
      if (r != AVERROR_EOF) LogWarning("movie \"%s\": read error (%s)", path_.c_str(), AvError(r).c_str());
      demuxEnded_ = true;
      if (audio_) DecodeSound(nullptr);
      audioEnded_ = true;
      return false;
    }
    if (packet_->stream_index == videoStream_) {
      videoPackets_.push_back(ff->av_packet_clone(packet_));
    } else if (packet_->stream_index == audioStream_ && audio_) {
      DecodeSound(packet_);
    }
    ff->av_packet_unref(packet_);
    return true;
  }

  // A nullptr packet flushes the decoder. A failed flush is not logged. The first decoded frame's
  // time, clamped at 0 when missing or negative, anchors the clock.
  void DecodeSound(const AVPacket* packet) {
    if (ff->avcodec_send_packet(audio_, packet) < 0) {
      if (packet && !soundErrorLogged_) {
        LogWarning("movie \"%s\": damaged sound packet skipped", path_.c_str());
        soundErrorLogged_ = true;
      }
      return;
    }
    while (ff->avcodec_receive_frame(audio_, frame_) == 0) {
      if (!haveAudioStart_) {
        const double start = Seconds(frame_->best_effort_timestamp, audioStream_);
        audioStartSeconds_ = start > 0 ? start : 0.0;
        haveAudioStart_ = true;
      }
      // The converter's estimate of output frames, buffered ones included. The backlog grows by
      // two floats per frame, then shrinks to what swr_convert made.
      const int room = ff->swr_get_out_samples(swr_, frame_->nb_samples);
      if (room > 0) {
        const std::size_t at = backlog_.size();
        backlog_.resize(at + 2 * static_cast<std::size_t>(room));
        auto* out = reinterpret_cast<std::uint8_t*>(backlog_.data() + at);
        const int made = ff->swr_convert(swr_, &out, room, const_cast<const std::uint8_t**>(frame_->extended_data),
                                         frame_->nb_samples);
        backlog_.resize(at + 2 * static_cast<std::size_t>(std::max(made, 0)));
      }
      ff->av_frame_unref(frame_);
    }
    PushBacklog();
  }

  // Hands the feed as many frames as it has room for and erases them. Past 10 s left over (882000
  // floats at 44100 Hz), the oldest are dropped and the newest kept.
  void PushBacklog() {
    if (backlog_.empty()) return;
    std::size_t pushed;
    {
      auto lock = audio::Mixer().Lock();
      pushed = audio::CMixer::PushFeed(feed_, backlog_.data(), backlog_.size() / 2);
    }
    backlog_.erase(backlog_.begin(), backlog_.begin() + 2 * static_cast<std::ptrdiff_t>(pushed));
    const std::size_t maxSamples = 2 * static_cast<std::size_t>(kMaxSoundBacklogSeconds * outRate_);
    if (backlog_.size() > maxSamples) {
      if (!backlogDropLogged_) {
        LogWarning("movie \"%s\": the sound runs more than %.0f s ahead of the pictures; the excess is dropped",
                   path_.c_str(), kMaxSoundBacklogSeconds);
        backlogDropLogged_ = true;
      }
      backlog_.erase(backlog_.begin(), backlog_.end() - static_cast<std::ptrdiff_t>(maxSamples));
    }
  }

 public:
  std::size_t BacklogFrames() const { return backlog_.size() / 2; }

 private:
  void FillSound() {
    if (audioStream_ < 0) return;
    PushBacklog();
    // Stops at half a second queued, at the end of the file, or at 600 queued video packets. Each
    // read may add a video packet rather than sound.
    const auto target = static_cast<std::size_t>(kAudioAheadSeconds * outRate_);
    while (!demuxEnded_ && QueuedSoundFrames() < target && videoPackets_.size() < kMaxQueuedVideoPackets) ReadPacket();
  }

  // Decodes the next picture into pending_; false at the end of the video (or on damage).
  bool NextVideoFrame() {
    // Tries to receive a frame first. On EAGAIN it sends a queued packet, flushes once at the end
    // of the file, or reads another packet. A missing timestamp becomes the previous one plus 1/30
    // s. Any other error ends the video.
    for (;;) {
      const int r = ff->avcodec_receive_frame(video_, pending_);
      if (r == 0) {
        double t = Seconds(pending_->best_effort_timestamp, videoStream_);
        if (t < 0) t = lastPendingSeconds_ + 1.0 / 30;
        pendingSeconds_ = lastPendingSeconds_ = t;
        havePending_ = true;
        return true;
      }
      if (r == AVERROR_EOF) break;
      if (r != AVERROR(EAGAIN)) {
        LogWarning("movie \"%s\": picture decoding failed (%s)", path_.c_str(), AvError(r).c_str());
        break;
      }
      if (!videoPackets_.empty()) {
        AVPacket* p = videoPackets_.front();
        videoPackets_.pop_front();
        const int s = ff->avcodec_send_packet(video_, p);
        ff->av_packet_free(&p);
        if (s < 0 && s != AVERROR(EAGAIN) && !videoErrorLogged_) {
          LogWarning("movie \"%s\": damaged picture packet skipped (%s)", path_.c_str(), AvError(s).c_str());
          videoErrorLogged_ = true;
        }
      } else if (demuxEnded_) {
        if (videoFlushed_) break;
        ff->avcodec_send_packet(video_, nullptr);
        videoFlushed_ = true;
      } else {
        ReadPacket();
      }
    }
    videoEnded_ = true;
    havePending_ = false;
    return false;
  }

  // Converts the shown frame (or, right after opening, the first pending one) to RGBA and uploads it.
  void Present() {
    // Right after Open, shown_ holds no picture, so the first pending frame is taken.
    AVFrame* picture = shown_;
    if (!picture->data[0] && havePending_) {
      std::swap(shown_, pending_);
      havePending_ = false;
      picture = shown_;
    }
    if (!picture->data[0]) return;
    // The cached context is reused while the source size and format stay the same.
    sws_ = ff->sws_getCachedContext(sws_, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                                    width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return;
    std::uint8_t* dst[4] = {rgba_.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width_ * 4, 0, 0, 0};
    ff->sws_scale(sws_, picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    // Movies are drawn opaque. The conversion gives alpha 255 for pictures without an
    // alpha channel (the usual case); pictures that carry one are made opaque here, a
    // whole pixel at a time (the byte order of RGBA in memory puts alpha in the top byte
    // of a little-endian word, the bottom byte of a big-endian one).
    const AVPixFmtDescriptor* format = ff->av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
    if (format != nullptr && (format->flags & AV_PIX_FMT_FLAG_ALPHA) != 0) {
      // Copying {0,0,0,255} into a native word gives a mask with only the alpha byte set, whatever
      // the byte order.
      std::uint32_t alpha = 0;
      const std::uint8_t opaque[4] = {0, 0, 0, 255};
      std::memcpy(&alpha, opaque, sizeof alpha);
      std::uint8_t* const pixels = rgba_.data();
      const std::size_t count = rgba_.size() / 4;
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, pixels + 4 * i, sizeof p);
        p |= alpha;
        std::memcpy(pixels + 4 * i, &p, sizeof p);
      }
    }
    // The first picture is counted too, but it is uploaded only once SetGraph has run.
    ++framesShown_;
    if (graph_ != -1) UpdateGraphRgba(graph_, rgba_.data());
  }

  // Seeks to the start and resets decoders, queues and end flags. shown_ is kept, so the image
  // stays until the next picture. Zeroing the feed's counters under the mixer's lock restarts the
  // sound clock at zero.
  void Rewind() {
    ff->av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD);
    ff->avcodec_flush_buffers(video_);
    if (audio_) ff->avcodec_flush_buffers(audio_);
    for (AVPacket*& p : videoPackets_) ff->av_packet_free(&p);
    videoPackets_.clear();
    backlog_.clear();
    ff->av_frame_unref(pending_);
    havePending_ = false;
    demuxEnded_ = videoEnded_ = videoFlushed_ = finished_ = false;
    // Without sound, audioEnded_ stays true so the end test does not wait for sound.
    audioEnded_ = audioStream_ < 0;
    haveAudioStart_ = false;
    lastPendingSeconds_ = 0;
    wallClock_ = wallBaseClock_ = 0;
    wallBaseMs_ = GetNowCount();
    auto lock = audio::Mixer().Lock();
    feed_.countFrames = 0;
    feed_.readFrame = 0;
    feed_.consumedFrames = 0;
  }

  std::string path_;
  ContentIo io_;
  AVIOContext* avio_ = nullptr;
  AVFormatContext* format_ = nullptr;
  int videoStream_ = -1, audioStream_ = -1;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  SwrContext* swr_ = nullptr;
  SwsContext* sws_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVFrame* pending_ = nullptr;  // decoded, waiting for its time
  AVFrame* shown_ = nullptr;    // on the image now
  bool havePending_ = false;
  // Time of the pending picture. lastPendingSeconds_ fills in missing timestamps.
  double pendingSeconds_ = 0, lastPendingSeconds_ = 0;
  std::deque<AVPacket*> videoPackets_;
  std::vector<float> backlog_;  // converted sound the feed had no room for yet
  audio::Feed feed_;
  int outRate_ = 44100;
  double audioStartSeconds_ = 0;
  bool haveAudioStart_ = false;
  bool backlogDropLogged_ = false;
  bool demuxEnded_ = false, videoEnded_ = false, videoFlushed_ = false, audioEnded_ = false;
  bool soundErrorLogged_ = false, videoErrorLogged_ = false;
  bool playing_ = false, finished_ = false, loop_ = false;
  // wallClock_ is the frozen or last computed time. Otherwise the time is wallBaseClock_ plus the
  // milliseconds since wallBaseMs_.
  double wallClock_ = 0, wallBaseClock_ = 0;
  int wallBaseMs_ = 0;
  int width_ = 0, height_ = 0;
  int graph_ = -1;
  int framesShown_ = 0;
  std::vector<std::uint8_t> rgba_;
};

// Owns the movies, keyed by image handle. Erasing one destroys it and so closes it.
std::unordered_map<int, std::unique_ptr<CMovie>>& Movies() {
  static std::unordered_map<int, std::unique_ptr<CMovie>> movies;
  return movies;
}

CMovie* FindMovie(int graph) {
  auto it = Movies().find(graph);
  return it == Movies().end() ? nullptr : it->second.get();
}

}  // namespace

bool IsMoviePath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  // The dot must come after the last separator, so "a.b/c" is not a movie.
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"wmv", "avi", "mpg", "mpeg", "mp4", "ogv", "webm", "mkv", "asf"})
    if (ext == known) return true;
  return false;
}

int OpenMovieGraph(const std::string& path) {
  audio::ServiceAudio();  // settles the output rate before the sound converter is made
  auto movie = std::make_unique<CMovie>();
  if (!movie->Open(path, true)) return -1;
  const int graph = MakeGraphFromRgba(movie->Width(), movie->Height(), movie->Pixels().data());
  if (graph == -1) {
    LogWarning("movie \"%s\": no image for its picture", path.c_str());
    return -1;
  }
  movie->SetGraph(graph);
  movie->AttachSound();
  // Stored only after both the image and the sound succeeded. On an earlier return the movie is
  // destroyed and closed.
  Movies()[graph] = std::move(movie);
  return graph;
}

bool IsMovieGraph(int graphHandle) { return FindMovie(graphHandle) != nullptr; }

void CloseMovieGraph(int graphHandle) { Movies().erase(graphHandle); }

int PlayMovieToGraph(int graphHandle, int playType) {
  CMovie* movie = FindMovie(graphHandle);
  if (!movie) return -1;
  audio::ServiceAudio();
  movie->Play(playType);
  // Updating at once makes the picture and the end state current on return.
  movie->Update();
  return 0;
}

int PauseMovieToGraph(int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  if (!movie) return -1;
  movie->Pause();
  return 0;
}

int GetMovieStateToGraph(int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  if (!movie) return -1;
  audio::ServiceAudio();
  movie->Update();
  return movie->Playing() ? 1 : 0;
}

int SetMovieVolumeToGraph(int volume, int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  if (!movie) return -1;
  movie->SetVolume(volume);
  return 0;
}

void UpdateMovies() {
  if (Movies().empty()) return;
  // One service call covers every movie's update.
  audio::ServiceAudio();
  for (auto& [graph, movie] : Movies()) movie->Update();
}

void CloseAllMovies() { Movies().clear(); }

namespace movie {

// -1 for a handle that is not a movie.
int FramesShown(int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  return movie ? movie->FramesShown() : -1;
}

// nullptr when the handle is not a movie. Otherwise the buffer lives as long as the movie.
const std::vector<std::uint8_t>* CurrentPixels(int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  return movie ? &movie->Pixels() : nullptr;
}

std::int64_t SoundBacklogFrames(int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  return movie ? static_cast<std::int64_t>(movie->BacklogFrames()) : -1;
}

// -1.0 when the handle is not a movie. Reading the clock also re-anchors its platform base.
double ClockSeconds(int graphHandle) {
  CMovie* movie = FindMovie(graphHandle);
  return movie ? movie->Clock() : -1.0;
}

// Opens without sound and counts every picture, including the one Open decodes; -1 when the file
// cannot be opened. With upload, the pictures go to a temporary image that is deleted at the end.
int DecodeAllFrames(const std::string& path, int& width, int& height, bool upload) {
  CMovie movie;
  if (!movie.Open(path, false)) return -1;
  width = movie.Width();
  height = movie.Height();
  const int graph = upload ? MakeGraphFromRgba(width, height, movie.Pixels().data()) : -1;
  if (graph != -1) movie.SetGraph(graph);
  movie.Play(1);
  // Without sound the clock is the platform clock; pictures are taken one after another.
  int frames = 1;
  while (movie.DecodeNextForBenchmark()) ++frames;
  if (graph != -1) DeleteGraph(graph);
  return frames;
}

}  // namespace movie
}  // namespace vq
