/*
 * Opens a clip, then hands out its pictures and sound one step at a time. OpenFile and OpenIo
 * differ only in where the bytes come from; both end in OpenStreams, which insists on a video
 * track and treats sound as optional. Next first asks the decoders for a finished frame and reads
 * another packet only when they give none, so one call yields at most one picture or piece of
 * sound. Both tracks share m_frame and m_packet, so their contents are handed on or released
 * before the next use. Seek returns the same state to an earlier or later point.
 */
#include "Files/Video/AvDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Bounds of the output rate: a 96000 Hz track is resampled to 48000, while 44100 stays as it is.
constexpr int kMinAudioRate = 8000, kMaxAudioRate = 48000;

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// av_frame_free wants the address of a pointer and clears it; here that is only the local copy.
void AvFrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

AvDecoder::AvDecoder(AvDecoderLimits limits) : m_limits(limits) {}

// Each of these calls accepts a pointer that is still null, so a decoder whose opening stopped
// halfway is torn down the same way as a complete one.
AvDecoder::~AvDecoder() {
  avcodec_free_context(&m_video.codec);
  avcodec_free_context(&m_audio.codec);
  swr_free(&m_resampler);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  // With input the caller reads, the context leaves the caller's reader alone.
  avformat_close_input(&m_format);
}

// Answers false in every case so that callers can return it directly. A code of 0 means no library
// error lies behind the failure, and the text stands alone.
bool AvDecoder::Fail(const char* what, int code) {
  m_error = what;
  if (code < 0) m_error += ": " + AvErrorText(code);
  return false;
}

bool AvDecoder::OpenFile(const std::string& path) {
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "probesize", m_limits.probeBytes, 0);
  const int status = avformat_open_input(&m_format, path.c_str(), nullptr, &options);
  // Opening leaves the options it did not use in the dictionary, so it is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (status < 0) return Fail("cannot open the file", status);
  return OpenStreams();
}

bool AvDecoder::OpenIo(AVIOContext* io) {
  // The context is made by hand because the reader must be in place before avformat_open_input,
  // which gets no path here.
  m_format = avformat_alloc_context();
  if (m_format == nullptr) return Fail("out of memory", 0);
  m_format->pb = io;
  m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "probesize", m_limits.probeBytes, 0);
  // On failure the context is freed and the pointer cleared.
  const int status = avformat_open_input(&m_format, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (status < 0) return Fail("cannot read the clip", status);
  return OpenStreams();
}

// The codec context is stored in the track before it is known to work, so after a failure it is
// still there to be freed. The stream index is set last and stays -1 until the decoder runs.
bool AvDecoder::OpenTrack(Track& track, int stream) {
  const AVCodecParameters* parameters = m_format->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (decoder == nullptr) return Fail("no decoder for the track", 0);
  track.codec = avcodec_alloc_context3(decoder);
  if (track.codec == nullptr) return Fail("out of memory", 0);
  int status = avcodec_parameters_to_context(track.codec, parameters);
  if (status < 0) return Fail("bad track parameters", status);
  // OpenStreams checks only the size the container announces; this limit also holds for sizes met
  // later in the stream.
  track.codec->max_pixels = m_limits.maxPixels;
  // The whole decoder already runs off the game's thread; one thread keeps
  // it to the one the player made (and visible to the race checker).
  track.codec->thread_count = 1;
  track.codec->pkt_timebase = m_format->streams[stream]->time_base;
  status = avcodec_open2(track.codec, decoder, nullptr);
  if (status < 0) return Fail("cannot start the decoder", status);
  track.stream = stream;
  return true;
}

bool AvDecoder::OpenStreams() {
  int status = avformat_find_stream_info(m_format, nullptr);
  if (status < 0) return Fail("cannot find the clip's tracks", status);
  const int video = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return Fail("no video track", 0);
  const AVCodecParameters* parameters = m_format->streams[video]->codecpar;
  // The product is taken in 64 bits: 65536 x 65536 would not fit an int.
  if (parameters->width <= 0 || parameters->height <= 0 ||
      int64_t(parameters->width) * parameters->height > m_limits.maxPixels)
    return Fail("no usable picture size", 0);
  if (!OpenTrack(m_video, video)) return false;
  m_width = parameters->width;
  m_height = parameters->height;

  const AVRational rate = av_guess_frame_rate(m_format, m_format->streams[video], nullptr);
  // The frame length is the inverse of the rate: 30000/1001 gives about 0.0334 s. An unknown rate
  // leaves the default in place.
  if (rate.num > 0 && rate.den > 0) m_frameSeconds = std::clamp(av_q2d(av_inv_q(rate)), 0.001, 1.0);
  // The container's length is in microseconds, the track's in its own time base. An unknown length
  // is negative and fails both tests, leaving 0.
  if (m_format->duration > 0) {
    m_duration = double(m_format->duration) / AV_TIME_BASE;
  } else if (m_format->streams[video]->duration > 0) {
    m_duration = double(m_format->streams[video]->duration) * av_q2d(m_format->streams[video]->time_base);
  }

  // Sound that cannot be decoded leaves a silent clip, not a broken one.
  const int audio = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
  if (audio >= 0) {
    const std::string videoError = m_error;
    if (!OpenTrack(m_audio, audio) || !SetUpAudio()) {
      avcodec_free_context(&m_audio.codec);
      // Resetting the stream index matters too: otherwise Next would send this track's packets to
      // the codec just freed.
      m_audio = Track();
      m_error = videoError;
    }
  }
  // Allocated last, so after a failed open m_frame is null and Next answers that no clip is open.
  m_packet = av_packet_alloc();
  m_frame = av_frame_alloc();
  if (m_packet == nullptr || m_frame == nullptr) return Fail("out of memory", 0);
  return true;
}

bool AvDecoder::SetUpAudio() {
  const int channels = m_audio.codec->ch_layout.nb_channels;
  if (channels <= 0 || m_audio.codec->sample_rate <= 0) return false;
  m_audioChannels = channels == 1 ? 1 : 2;
  m_audioRate = std::clamp(m_audio.codec->sample_rate, kMinAudioRate, kMaxAudioRate);
  return true;
}

// Turns a timestamp into seconds and takes off the container's start: 90000 in units of 1/90000 is
// 1 s, and a start_time of 500000 microseconds makes it 0.5 s.
double AvDecoder::FrameTime(int stream, double next) const {
  const int64_t pts = m_frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) return next;
  double seconds = double(pts) * av_q2d(m_format->streams[stream]->time_base);
  if (m_format->start_time != AV_NOPTS_VALUE) seconds -= double(m_format->start_time) / AV_TIME_BASE;
  return seconds;
}

bool AvDecoder::TakeVideo(AvVideoImage& image) {
  const int width = m_frame->width, height = m_frame->height;
  if (width <= 0 || height <= 0) return Fail("a picture without a size", 0);
  // Whoever shows the picture converts it; a picture that never could be
  // shown ends the clip here, on the decoding thread.
  if (!m_check.Prepare(*m_frame)) return Fail("cannot convert the picture", 0);
  if (image.picture == nullptr) image.picture.reset(av_frame_alloc());
  if (image.picture == nullptr) return Fail("out of memory", 0);
  image.width = width;
  image.height = height;
  image.seconds = FrameTime(m_video.stream, m_nextVideo);  // before the frame moves on
  m_nextVideo = image.seconds + m_frameSeconds;
  // Moving a reference does not release what the target held, so a picture left from an earlier
  // call is let go first.
  av_frame_unref(image.picture.get());
  av_frame_move_ref(image.picture.get(), m_frame);
  return true;
}

bool AvDecoder::TakeAudio(AvAudioChunk& chunk) {
  // Built at the first sound frame, because the input format, rate and layout are taken from the
  // frame itself, and kept for later ones.
  if (m_resampler == nullptr) {
    AVChannelLayout out = {}, in = {};
    av_channel_layout_default(&out, m_audioChannels);
    // A frame that does not say where its channels go gets the usual layout.
    if (m_frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_frame->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&in, std::max(m_frame->ch_layout.nb_channels, 1));
    else
      av_channel_layout_copy(&in, &m_frame->ch_layout);
    const int status = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_audioRate, &in,
                                           AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (status < 0 || swr_init(m_resampler) < 0) {
      swr_free(&m_resampler);
      return false;
    }
  }
  // An upper bound per channel that includes samples the resampler still holds; the vector is cut
  // to the real count afterwards.
  const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
  if (room <= 0) return false;
  chunk.samples.resize(size_t(room) * size_t(m_audioChannels));
  uint8_t* out = reinterpret_cast<uint8_t*>(chunk.samples.data());
  const int made = swr_convert(m_resampler, &out, room, const_cast<const uint8_t**>(m_frame->extended_data),
                               m_frame->nb_samples);
  if (made <= 0) return false;
  chunk.samples.resize(size_t(made) * size_t(m_audioChannels));
  chunk.seconds = FrameTime(m_audio.stream, m_nextAudio);
  // Advances by the sound really made: 480 samples per channel at 48000 Hz are 0.01 s.
  m_nextAudio = chunk.seconds + double(made) / m_audioRate;
  return true;
}

AvDecoder::Step AvDecoder::Next(AvVideoImage& image, AvAudioChunk& chunk) {
  if (m_format == nullptr || m_frame == nullptr) {
    Fail("no clip open", 0);
    return Step::kError;
  }
  for (;;) {
    for (Track* track : {&m_video, &m_audio}) {
      if (track->codec == nullptr || track->drained) continue;
      const int status = avcodec_receive_frame(track->codec, m_frame);
      if (status == 0) {
        const bool isVideo = track == &m_video;
        // A picture that cannot be converted ends the clip; sound that cannot
        // be converted is left out and decoding goes on.
        const bool taken = isVideo ? TakeVideo(image) : TakeAudio(chunk);
        // Leaves the shared frame empty for the next receive; after a picture was moved out this
        // does nothing.
        av_frame_unref(m_frame);
        if (isVideo) return taken ? Step::kVideo : Step::kError;
        if (taken) return Step::kAudio;
        continue;
      }
      if (status == AVERROR(ENOMEM)) {
        Fail("out of memory", status);
        return Step::kError;
      }
      // The end, or (once everything was sent) a decoder that gives no more.
      if (status == AVERROR_EOF || (status != AVERROR(EAGAIN) && m_readEnd)) track->drained = true;
    }
    // A track without a codec counts as done, so a silent clip ends with its video.
    const bool videoDone = m_video.codec == nullptr || m_video.drained;
    const bool audioDone = m_audio.codec == nullptr || m_audio.drained;
    // Decoders that were flushed yet neither give nor end are done as well.
    if ((videoDone && audioDone) || m_readEnd) return Step::kEnd;

    const int read = av_read_frame(m_format, m_packet);
    if (read == AVERROR_EOF || read == AVERROR_INVALIDDATA) {
      // The rest of the file is given up; what the decoders hold still plays.
      m_readEnd = true;
      // A null packet tells a decoder that no more input comes, so it releases the frames it was
      // holding back.
      for (Track* track : {&m_video, &m_audio})
        if (track->codec != nullptr) avcodec_send_packet(track->codec, nullptr);
      continue;
    }
    if (read < 0) {
      Fail("cannot read the clip", read);
      return Step::kError;
    }
    Track* track = m_packet->stream_index == m_video.stream   ? &m_video
                   : m_packet->stream_index == m_audio.stream ? &m_audio
                                                              : nullptr;
    // A damaged packet is skipped; the decoder picks up at the next good one.
    if (track != nullptr) avcodec_send_packet(track->codec, m_packet);
    // av_read_frame hands over a reference to the packet's data, which must be dropped even for
    // streams nobody decodes.
    av_packet_unref(m_packet);
  }
}

bool AvDecoder::Seek(double seconds) {
  if (m_format == nullptr) return false;
  int64_t target = int64_t(std::max(seconds, 0.0) * AV_TIME_BASE);
  // Adds the start that FrameTime takes off: 2.5 s with a start_time of 500000 becomes 3000000.
  if (m_format->start_time != AV_NOPTS_VALUE) target += m_format->start_time;
  // The target is also the upper bound, so the landing point is not after it; the older call below
  // is tried when this one fails.
  int status = avformat_seek_file(m_format, -1, INT64_MIN, target, target, 0);
  if (status < 0) status = av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD);
  if (status < 0) return Fail("cannot seek", status);
  for (Track* track : {&m_video, &m_audio}) {
    if (track->codec == nullptr) continue;
    // Besides dropping held frames, the flush ends the draining begun by a null packet, so
    // decoding can resume after the end was reached.
    avcodec_flush_buffers(track->codec);
    track->drained = false;
  }
  if (m_resampler != nullptr) swr_init(m_resampler);  // drops sound held back
  m_readEnd = false;
  // Frames without a timestamp are now counted on from the target.
  m_nextVideo = m_nextAudio = std::max(seconds, 0.0);
  return true;
}
