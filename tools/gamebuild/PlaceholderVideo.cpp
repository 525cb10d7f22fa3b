/*
 * Encodes a still clip by filling one YUV frame and sending it repeatedly with rising timestamps,
 * moving the finished packets into an MP4 file after each send. The order of calls matters: the
 * encoder is opened before its parameters are copied to the stream, the header precedes the
 * packets, and the encoder is flushed before the trailer. The FFmpeg objects sit in unique_ptrs
 * with their own deleters, so the early returns release them.
 */
#include "tools/gamebuild/PlaceholderVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <memory>

namespace gamebuild {

namespace {

// Also serves as the time base and the key frame interval: one tick is one frame, and a key frame
// comes at least once a second.
constexpr int kFramesPerSecond = 25;

struct FormatDeleter {
  void operator()(AVFormatContext* f) const {
    // Freeing the context does not close the file, so that comes first; pb is still null when the
    // file was never opened.
    if (f && f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  }
};
struct CodecDeleter {
  // The FFmpeg function takes the pointer's address and nulls it, which here touches only the
  // local copy.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Moves every packet the encoder has ready into the file.
bool Drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
  for (;;) {
    const int status = avcodec_receive_packet(codec, packet);
    // EAGAIN means the encoder wants another frame, EOF that it is fully flushed; both end the
    // loop normally.
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    // The encoder counts in 1/25 s, while the muxer may have chosen a finer base. In a base of
    // 1/12800, tick 1 becomes 512.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // This call takes over the packet's data and leaves the packet blank, so the same one can be
    // filled again.
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

// Y, U and V of an RGB colour (studio range, BT.601).
void ToYuv(uint32_t rgb, uint8_t yuv[3]) {
  const double r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
  // The casts cut off fractions. Pure red, 0xFF0000, gives 81, 90, 240; black gives 16, 128, 128.
  yuv[0] = uint8_t(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
  yuv[1] = uint8_t(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
  yuv[2] = uint8_t(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
}

}  // namespace

bool WritePlaceholderVideo(const VideoSpec& spec, const std::string& path, std::string& error) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) {
    error = "no MPEG-4 encoder in libavcodec";
    return false;
  }
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "mp4", path.c_str()) < 0 || !raw) {
    error = "cannot make an MP4 file";
    return false;
  }
  std::unique_ptr<AVFormatContext, FormatDeleter> format(raw);
  format->flags |= AVFMT_FLAG_BITEXACT;
  std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(encoder));
  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  if (!codec || !stream) {
    error = "out of memory";
    return false;
  }
  codec->width = spec.width;
  codec->height = spec.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, kFramesPerSecond};
  codec->framerate = AVRational{kFramesPerSecond, 1};
  codec->gop_size = kFramesPerSecond;
  codec->flags |= AV_CODEC_FLAG_BITEXACT;
  // MP4 keeps the codec setup data in the file header, not in the packets. The flag has to be set
  // before the encoder is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0 ||
      avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) {
    error = "cannot start the MPEG-4 encoder";
    return false;
  }
  // Only a request: writing the header may replace it, which is why Drain rescales with the
  // stream's value.
  stream->time_base = codec->time_base;
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    error = "cannot write " + path;
    return false;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "fflags", "+bitexact", 0);
  const int header = avformat_write_header(format.get(), &options);
  // Writing the header leaves unused options in the dictionary, so it is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (header < 0) {
    error = "cannot write the MP4 header";
    return false;
  }
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = spec.width;
  frame->height = spec.height;
  // The buffer size follows from the format, width and height, which must be set before this call.
  if (!packet || av_frame_get_buffer(frame.get(), 0) < 0) {
    error = "out of memory";
    return false;
  }
  uint8_t yuv[3];
  ToYuv(spec.colour, yuv);
  for (int plane = 0; plane < 3; ++plane) {
    // The two colour planes have half the rows, rounded up: a height of 181 gives 91.
    const int rows = plane == 0 ? spec.height : (spec.height + 1) / 2;
    // Filling the full line size covers the padding as well as the visible pixels.
    for (int y = 0; y < rows; ++y)
      std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->linesize[plane], yuv[plane]);
  }
  const int frames = spec.seconds * kFramesPerSecond;
  for (int i = 0; i < frames; ++i) {
    // Only the timestamp changes between sends; two seconds give 50 frames, numbered 0 to 49.
    frame->pts = i;
    if (avcodec_send_frame(codec.get(), frame.get()) < 0 ||
        !Drain(codec.get(), format.get(), stream, packet.get())) {
      error = "encoding failed";
      return false;
    }
  }
  // A null frame tells the encoder that no more input comes, so Drain then collects the delayed
  // packets up to EOF. The trailer holds the MP4 index and needs the file still open.
  if (avcodec_send_frame(codec.get(), nullptr) < 0 ||
      !Drain(codec.get(), format.get(), stream, packet.get()) || av_write_trailer(format.get()) < 0) {
    error = "encoding failed at the end";
    return false;
  }
  return true;
}

}  // namespace gamebuild
