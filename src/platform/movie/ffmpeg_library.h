#pragma once
// FFmpeg's functions, reached through one table. The native build links none of FFmpeg's
// libraries: they are opened at run time (dlopen), on a background thread that start-up begins,
// so the game's start-up does not pay for them and their 130 or so dependencies, and a system
// without FFmpeg still runs the game (without movies). The browser build has no dlopen: there
// (VQ_FFMPEG_LINKED) the table holds the statically linked functions.
//
// The table's types come from the headers we compile against, and the library names from the
// same headers' major versions (libavcodec.so.59 for LIBAVCODEC_VERSION_MAJOR 59), so a
// library with another ABI is never taken.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

#include "platform/movie/movie_player.h"

namespace vq::movie {

// The libraries in load order (each after the ones it depends on).
enum class ffmpegLibrary { AvUtil, SwResample, SwScale, AvCodec, AvFormat, Count };

// Every FFmpeg function the movie player calls: X(library, name).
#define VQ_FFMPEG_FUNCTIONS(X)              \
  X(AvUtil, av_strerror)                    \
  X(AvUtil, av_log_set_callback)            \
  X(AvUtil, av_malloc)                      \
  X(AvUtil, av_free)                        \
  X(AvUtil, av_freep)                       \
  X(AvUtil, av_frame_alloc)                 \
  X(AvUtil, av_frame_free)                  \
  X(AvUtil, av_frame_unref)                 \
  X(AvUtil, av_channel_layout_copy)         \
  X(AvUtil, av_channel_layout_default)      \
  X(AvUtil, av_channel_layout_uninit)       \
  X(AvUtil, av_pix_fmt_desc_get)            \
  X(SwResample, swr_alloc_set_opts2)        \
  X(SwResample, swr_init)                   \
  X(SwResample, swr_free)                   \
  X(SwResample, swr_get_out_samples)        \
  X(SwResample, swr_convert)                \
  X(SwScale, sws_getCachedContext)          \
  X(SwScale, sws_scale)                     \
  X(SwScale, sws_freeContext)               \
  X(AvCodec, av_packet_alloc)               \
  X(AvCodec, av_packet_clone)               \
  X(AvCodec, av_packet_unref)               \
  X(AvCodec, av_packet_free)                \
  X(AvCodec, avcodec_find_decoder)          \
  X(AvCodec, avcodec_alloc_context3)        \
  X(AvCodec, avcodec_parameters_to_context) \
  X(AvCodec, avcodec_open2)                 \
  X(AvCodec, avcodec_send_packet)           \
  X(AvCodec, avcodec_receive_frame)         \
  X(AvCodec, avcodec_flush_buffers)         \
  X(AvCodec, avcodec_free_context)          \
  X(AvFormat, avio_alloc_context)           \
  X(AvFormat, avio_context_free)            \
  X(AvFormat, avformat_alloc_context)       \
  X(AvFormat, avformat_open_input)          \
  X(AvFormat, avformat_find_stream_info)    \
  X(AvFormat, av_find_best_stream)          \
  X(AvFormat, av_read_frame)                \
  X(AvFormat, av_seek_frame)                \
  X(AvFormat, avformat_close_input)

struct ffmpegFunctions {
#define VQ_FFMPEG_FIELD(library, name) decltype(&::name) name = nullptr;
  VQ_FFMPEG_FUNCTIONS(VQ_FFMPEG_FIELD)
#undef VQ_FFMPEG_FIELD
};

// Opens the libraries named (one per ffmpegLibrary, in that order, as DefaultFfmpegLibraryNames
// gives them) and fills the table from them; false with `error` naming the library that could
// not be opened, or the function and the library it was missing from. Libraries opened stay
// open, also after a failure. With VQ_FFMPEG_LINKED the names are not used and the table is
// always filled.
bool LoadFfmpegFunctions(const std::vector<std::string>& names, ffmpegFunctions& table, std::string& error);

// Starts loading the libraries on a background thread, if no load has started yet (see
// PrepareMoviePlayback). At exit a load in progress stops after the library it is opening.
void StartLoadingFfmpeg();

// The loaded functions, waiting for the load to end (loading on this thread if none was
// started); nullptr when FFmpeg could not be loaded, which is logged as an error once.
const ffmpegFunctions* Ffmpeg();

}  // namespace vq::movie
