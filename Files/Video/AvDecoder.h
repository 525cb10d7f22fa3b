// One clip read through libavformat and decoded through libavcodec: video
// frames handed out as decoded, by reference (AvRgbaConverter makes RGBA of
// them where they are wanted), sound converted by libswresample to
// interleaved signed 16-bit samples (mono, or stereo for anything wider) at a
// rate the audio library takes. Used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Video/AvRgbaConverter.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

struct AvFrameFree {
  void operator()(AVFrame* frame) const;
};

// A decoded picture: the decoder's own planes, shared by reference (moving
// an image copies no pixels; the last owner gives them back to the decoder).
struct AvVideoImage {
  std::unique_ptr<AVFrame, AvFrameFree> picture;
  int width = 0;
  int height = 0;
  double seconds = 0;  // presentation time from the clip's start
};

struct AvAudioChunk {
  std::vector<int16_t> samples;  // interleaved
  double seconds = 0;
};

struct AvDecoderLimits {
  // Frames with more pixels than this are refused by the decoder.
  int64_t maxPixels = int64_t(8192) * 8192;
  // Bytes read to guess the container and find its streams.
  int64_t probeBytes = 5'000'000;
};

class AvDecoder {
 public:
  enum class Step { kVideo, kAudio, kEnd, kError };

  explicit AvDecoder(AvDecoderLimits limits = {});
  ~AvDecoder();
  AvDecoder(const AvDecoder&) = delete;
  AvDecoder& operator=(const AvDecoder&) = delete;

  // False, with the reason in Error(), when the file is no clip we can play:
  // unreadable, of an unknown form, or without a video track we can decode.
  bool OpenFile(const std::string& path);
  // The same over input the caller reads (the caller keeps `io` alive and
  // frees it after this decoder).
  bool OpenIo(AVIOContext* io);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  double DurationSeconds() const { return m_duration; }
  // The length of one frame, from the track's frame rate (1/30 s when the
  // container does not say).
  double FrameSeconds() const { return m_frameSeconds; }
  bool HasAudio() const { return m_audio.codec != nullptr; }
  int AudioRate() const { return m_audioRate; }
  int AudioChannels() const { return m_audioChannels; }

  // Decodes until a picture or a piece of sound is complete and writes it to
  // `image` or `chunk`. kEnd once every decoder is drained; kError with the
  // reason in Error() when reading fails or a picture could not be made
  // RGBA. Damaged packets are skipped.
  Step Next(AvVideoImage& image, AvAudioChunk& chunk);
  // To the key frame at or before the time; the caller drops what comes
  // before the time itself.
  bool Seek(double seconds);

  const std::string& Error() const { return m_error; }

 private:
  struct Track {
    AVCodecContext* codec = nullptr;
    int stream = -1;
    bool drained = false;
  };

  bool OpenStreams();
  bool OpenTrack(Track& track, int stream);
  bool SetUpAudio();
  bool Fail(const char* what, int code);
  bool TakeVideo(AvVideoImage& image);
  bool TakeAudio(AvAudioChunk& chunk);
  // The frame's time from the clip's start; `next` (where the track's
  // previous frame ended) when the frame carries none.
  double FrameTime(int stream, double next) const;

  AvDecoderLimits m_limits;
  AVFormatContext* m_format = nullptr;
  bool m_ownsFile = false;
  Track m_video, m_audio;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  AvRgbaConverter m_check;  // only asks whether pictures convert
  SwrContext* m_resampler = nullptr;
  int m_width = 0, m_height = 0;
  double m_duration = 0;
  double m_frameSeconds = 1.0 / 30;
  int m_audioRate = 0, m_audioChannels = 0;
  bool m_readEnd = false;
  double m_nextVideo = 0, m_nextAudio = 0;
  std::string m_error;
};
