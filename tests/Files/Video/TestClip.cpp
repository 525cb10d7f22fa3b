/*
 * Encodes a small Matroska clip from formulas: a moving MPEG-4 pattern, a 440 Hz AAC tone, or
 * both. The tracks are added and their encoders opened before the header is written, because the
 * header describes them. Frames then go to an encoder and its packets are drained into the
 * container, first the whole picture track, then the tone, and the trailer closes the file.
 */
#include "tests/Files/Video/TestClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <memory>

namespace video_test {

namespace {

// One deleter for the four libav types, chosen by overload. An output context may own an open
// file, which has to be closed while the context still holds its pointer; that pointer is null if
// opening was never reached.
struct Closer {
  void operator()(AVFormatContext* f) const {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  }
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
  void operator()(AVFrame* f) const { av_frame_free(&f); }
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Closer>;

// The codec is owned here, but the stream belongs to the format context and is freed with it.
struct Track {
  Owned<AVCodecContext> codec;
  AVStream* stream = nullptr;
};

// Moves finished packets from the encoder to the file. Needing more input and having reached the
// end both count as success; other errors return false.
bool Drain(Track& track, AVFormatContext* format, AVPacket* packet) {
  for (;;) {
    const int status = avcodec_receive_packet(track.codec.get(), packet);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    // The muxer may pick its own time base when the header is written, so the stream's is read
    // here: frame 13 at 1/25 becomes 520 at 1/1000.
    av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
    packet->stream_index = track.stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

bool AddTrack(AVFormatContext* format, AVCodecID id, Track& track,
              void (*setUp)(AVCodecContext*, const ClipSpec&), const ClipSpec& spec) {
  const AVCodec* encoder = avcodec_find_encoder(id);
  if (encoder == nullptr) return false;
  track.codec.reset(avcodec_alloc_context3(encoder));
  track.stream = avformat_new_stream(format, nullptr);
  if (!track.codec || track.stream == nullptr) return false;
  // Settings must be in place before the encoder is opened, and the stream's parameters are copied
  // after it, when the encoder has filled in its own data.
  setUp(track.codec.get(), spec);
  track.codec->flags |= AV_CODEC_FLAG_BITEXACT;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(track.codec.get(), encoder, nullptr) < 0) return false;
  track.stream->time_base = track.codec->time_base;
  return avcodec_parameters_from_context(track.stream->codecpar, track.codec.get()) >= 0;
}

void SetUpPicture(AVCodecContext* codec, const ClipSpec& spec) {
  codec->width = spec.width;
  codec->height = spec.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, spec.framesPerSecond};
  codec->framerate = AVRational{spec.framesPerSecond, 1};
  codec->gop_size = spec.keyFrameEvery;
  codec->max_b_frames = 0;
  codec->global_quality = FF_QP2LAMBDA * 2;  // near-lossless: frames stay tellable apart
  codec->flags |= AV_CODEC_FLAG_QSCALE;
}

void SetUpTone(AVCodecContext* codec, const ClipSpec&) {
  codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec->sample_rate = 44100;
  av_channel_layout_default(&codec->ch_layout, 2);
  codec->bit_rate = 128000;
  codec->time_base = AVRational{1, 44100};
}

}  // namespace

// For non-negative arguments luma stays within 16 to 235 and both chroma planes within 64 to 191.
// The frame term shifts the pattern, so PatternY(0, 0, 0) is 16 and PatternY(0, 0, 1) is 23.
int PatternY(int x, int y, int frame) { return 16 + (x * 3 + y * 2 + frame * 7) % 220; }
int PatternU(int x, int y, int frame) { return 64 + (x * 2 + y + frame * 5) % 128; }
int PatternV(int x, int y, int frame) { return 64 + (x + y * 3 + frame * 3) % 128; }

// The error text is set first and cleared only on success, so every early return leaves it filled.
bool WriteClip(const ClipSpec& spec, const std::string& path, std::string& error) {
  error = "cannot make " + path;
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "matroska", path.c_str()) < 0) return false;
  Owned<AVFormatContext> format(raw);
  Track picture, tone;
  if (spec.picture && !AddTrack(format.get(), AV_CODEC_ID_MPEG4, picture, SetUpPicture, spec)) return false;
  if (spec.tone && !AddTrack(format.get(), AV_CODEC_ID_AAC, tone, SetUpTone, spec)) return false;
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(format.get(), nullptr) < 0) return false;
  Owned<AVPacket> packet(av_packet_alloc());
  Owned<AVFrame> frame(av_frame_alloc());
  if (!packet || !frame) return false;

  if (picture.codec) {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = spec.width;
    frame->height = spec.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    for (int i = 0; i < spec.frames; ++i) {
      // The encoder may still hold a reference to the last buffer; this gives the frame its own
      // before it is overwritten.
      if (av_frame_make_writable(frame.get()) < 0) return false;
      for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
          frame->data[0][y * frame->linesize[0] + x] = uint8_t(PatternY(x, y, i));
      // Chroma planes are half size, rounded up, and sample the pattern at even luma positions:
      // chroma (3, 2) takes its value from (6, 4).
      for (int y = 0; y < (spec.height + 1) / 2; ++y)
        for (int x = 0; x < (spec.width + 1) / 2; ++x) {
          frame->data[1][y * frame->linesize[1] + x] = uint8_t(PatternU(x * 2, y * 2, i));
          frame->data[2][y * frame->linesize[2] + x] = uint8_t(PatternV(x * 2, y * 2, i));
        }
      frame->pts = i;
      if (avcodec_send_frame(picture.codec.get(), frame.get()) < 0 ||
          !Drain(picture, format.get(), packet.get()))
        return false;
    }
    // A null frame flushes the encoder, and draining again writes the packets it held back.
    if (avcodec_send_frame(picture.codec.get(), nullptr) < 0 || !Drain(picture, format.get(), packet.get()))
      return false;
  }
  if (tone.codec) {
    // The tone lasts as long as the frame count implies, even without a picture track; 50 frames
    // at 25 per second give 88200 samples. With no frames, toneSeconds decides.
    const double seconds = spec.frames > 0 ? double(spec.frames) / spec.framesPerSecond : spec.toneSeconds;
    const int total = int(seconds * 44100);
    const int size = tone.codec->frame_size;
    Owned<AVFrame> samples(av_frame_alloc());
    samples->format = AV_SAMPLE_FMT_FLTP;
    samples->sample_rate = 44100;
    samples->nb_samples = size;
    av_channel_layout_default(&samples->ch_layout, 2);
    if (av_frame_get_buffer(samples.get(), 0) < 0) return false;
    // Blocks are always full, so the tone may run past the total: at 1024 samples a block, 88200
    // becomes 87 blocks, or 89088 samples.
    for (int start = 0; start < total; start += size) {
      if (av_frame_make_writable(samples.get()) < 0) return false;
      for (int n = 0; n < size; ++n) {
        const float value = float(0.5 * std::sin(2 * M_PI * 440 * (start + n) / 44100.0));
        reinterpret_cast<float*>(samples->data[0])[n] = value;
        reinterpret_cast<float*>(samples->data[1])[n] = value;
      }
      samples->pts = start;
      if (avcodec_send_frame(tone.codec.get(), samples.get()) < 0 || !Drain(tone, format.get(), packet.get()))
        return false;
    }
    if (avcodec_send_frame(tone.codec.get(), nullptr) < 0 || !Drain(tone, format.get(), packet.get()))
      return false;
  }
  if (av_write_trailer(format.get()) < 0) return false;
  error.clear();
  return true;
}

}  // namespace video_test
