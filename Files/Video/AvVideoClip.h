// A clip decoded by libav on a thread of its own, a few pictures and a second
// or so of sound ahead of the clock. The clock is the runner's (Timing_Time),
// so tests move it instead of waiting. Everything but the decoding runs on
// the main thread; the two meet in a small queue under one lock. Pictures
// cross as the decoder's own planes, by reference, and become RGBA only
// where the main thread wants them, with no lock held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Files/Video/AvDecoder.h"
#include "Files/Video/AvRgbaConverter.h"
#include "Files/Video/VideoBackEnd.h"

class IVideoAudioOut;

class AvVideoClip : public IVideoClip {
 public:
  // Takes an opened decoder and starts decoding. `audio` may be null (the
  // clip plays silently).
  AvVideoClip(std::unique_ptr<AvDecoder> decoder, IVideoAudioOut* audio);
  ~AvVideoClip() override;

  VideoNotice NextNotice() override;
  bool NaturalSize(double& width, double& height) override;
  void Play() override;
  void Pause() override;
  void SeekTo(double seconds) override;
  double PositionSeconds() override;
  double DurationSeconds() override { return m_duration; }
  void SetVolume(double volume) override;
  // Converts the picture into a buffer the clip keeps (DrawFrame writes
  // straight into the caller's).
  bool CurrentFrame(VideoFrameView& frame) override;
  int DrawFrame(uint8_t* destination, int destWidth, int destHeight) override;
  int ItemStatus() override;

  // Blocks until the picture for the clip time `seconds` (or a later one) is
  // decoded, or the clip has ended or failed, for at most `timeoutMs`; true
  // when the picture is there. For benchmarks and tests, which take pictures
  // as fast as they come instead of on the clock.
  bool WaitForPicture(double seconds, int timeoutMs);

 private:
  void DecodeLoop();
  void DecodeSteps();
  // Shows the pictures whose time has come and hands due sound on.
  void Advance();
  double EndSeconds() const;

  // Pictures decoded ahead: enough to ride out a slow one; each more is a
  // picture's memory (3 MB at 1080p) that is colder when it is converted.
  static constexpr size_t kMaxFrames = 3;
  static constexpr size_t kMaxSoundChunks = 128;

  // Fixed at the start; read by both threads.
  std::unique_ptr<AvDecoder> m_decoder;  // the decoding thread's alone
  const int m_width, m_height;
  const double m_duration, m_frameSeconds;
  const int m_audioRate, m_audioChannels;

  std::mutex m_mutex;
  std::condition_variable m_wake;     // the decoding thread: room, a seek, the end
  std::condition_variable m_decoded;  // WaitForPicture: a picture, the end, a failure
  // Under m_mutex.
  std::deque<AvVideoImage> m_frames;
  std::deque<AvAudioChunk> m_sound;
  std::optional<double> m_seekTo;
  bool m_decodeEnd = false, m_failed = false, m_stop = false, m_anyFrame = false;
  std::string m_failure;

  // Main thread only.
  IVideoAudioOut* m_audio;
  bool m_audioStarted = false;
  double m_volume = 1.0;
  AvVideoImage m_shown;
  bool m_hasShown = false;
  AvRgbaConverter m_converter;
  std::vector<uint8_t> m_rgba;  // CurrentFrame's picture, when m_rgbaDone
  bool m_rgbaDone = false;
  double m_lastFrameEnd = 0;
  bool m_playing = false;
  double m_mediaBase = 0;  // the clip's time at m_wallBase
  int64_t m_wallBase = 0;
  bool m_toldReady = false, m_toldFailed = false, m_toldEnd = false;

  std::thread m_thread;  // last: starts once everything above is set
};
