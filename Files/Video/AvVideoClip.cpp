#include "Files/Video/AvVideoClip.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "Files/Base/Console.h"
#include "Files/Video/VideoAudioOut.h"
#include "Platform/Timing.h"

namespace {

// Sound goes to the audio library this far ahead of its time, so the queue
// never runs dry between two steps.
constexpr double kSoundLead = 0.25;

}  // namespace

AvVideoClip::AvVideoClip(std::unique_ptr<AvDecoder> decoder, IVideoAudioOut* audio)
    : m_decoder(std::move(decoder)),
      m_width(m_decoder->Width()),
      m_height(m_decoder->Height()),
      m_duration(m_decoder->DurationSeconds()),
      m_frameSeconds(m_decoder->FrameSeconds()),
      m_audioRate(m_decoder->AudioRate()),
      m_audioChannels(m_decoder->AudioChannels()),
      m_audio(m_decoder->HasAudio() ? audio : nullptr),
      m_thread([this] { DecodeLoop(); }) {}

AvVideoClip::~AvVideoClip() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
  if (m_audioStarted) m_audio->Stop();
}

void AvVideoClip::DecodeLoop() {
  // Nothing thrown here may end the program: it becomes the clip's failure,
  // which the player reports and ends like any other.
  try {
    DecodeSteps();
  } catch (const std::exception& error) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_failed = true;
    m_failure = error.what();
  } catch (...) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_failed = true;
    m_failure = "unknown error";
  }
  m_decoded.notify_all();
}

void AvVideoClip::DecodeSteps() {
  std::unique_lock<std::mutex> lock(m_mutex);
  double dropBefore = 0;  // after a seek: what ends before the target
  for (;;) {
    m_wake.wait(lock, [this] {
      return m_stop || m_seekTo ||
             (!m_decodeEnd && !m_failed && m_frames.size() < kMaxFrames && m_sound.size() < kMaxSoundChunks);
    });
    if (m_stop) return;
    if (m_seekTo) {
      const double target = *m_seekTo;
      m_seekTo.reset();
      lock.unlock();
      const bool moved = m_decoder->Seek(target);
      lock.lock();
      if (!moved) {
        m_failed = true;
        m_failure = m_decoder->Error();
      }
      dropBefore = target;
      continue;
    }
    AvVideoImage image;
    AvAudioChunk chunk;
    lock.unlock();
    const AvDecoder::Step step = m_decoder->Next(image, chunk);
    lock.lock();
    if (m_seekTo) continue;  // decoded before a newer seek
    switch (step) {
      case AvDecoder::Step::kVideo:
        // The picture on screen at the target is the last one starting at or
        // before it; those ending by then are passed over.
        if (image.seconds + m_frameSeconds * 0.99 > dropBefore) {
          m_frames.push_back(std::move(image));
          m_anyFrame = true;
        }
        break;
      case AvDecoder::Step::kAudio: {
        const double frames = double(chunk.samples.size()) / m_audioChannels;
        if (chunk.seconds + frames / m_audioRate > dropBefore) m_sound.push_back(std::move(chunk));
        break;
      }
      case AvDecoder::Step::kEnd:
        m_decodeEnd = true;
        if (!m_anyFrame) {
          m_failed = true;
          m_failure = "no picture in the clip";
        }
        break;
      case AvDecoder::Step::kError:
        m_failed = true;
        m_failure = m_decoder->Error();
        break;
    }
    m_decoded.notify_all();
  }
}

double AvVideoClip::PositionSeconds() {
  double position = m_mediaBase;
  if (m_playing) position += double(Timing_Time() - m_wallBase) / 1e6;
  const double end = EndSeconds();
  return end > 0 ? std::min(position, end) : position;
}

double AvVideoClip::EndSeconds() const { return m_duration > 0 ? m_duration : m_lastFrameEnd; }

void AvVideoClip::Advance() {
  const double now = PositionSeconds();
  std::vector<AvAudioChunk> due;
  std::vector<AvVideoImage> passed;  // given back to the decoder once the lock is let go
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    bool taken = false;
    // The first picture shows before its time; later ones once it has come.
    // (A microsecond of slack: container times are rounded.)
    while (!m_frames.empty() && (!m_hasShown || m_frames.front().seconds <= now + 1e-6)) {
      passed.push_back(std::exchange(m_shown, std::move(m_frames.front())));
      m_frames.pop_front();
      m_hasShown = true;
      m_rgbaDone = false;
      m_lastFrameEnd = std::max(m_lastFrameEnd, m_shown.seconds + m_frameSeconds);
      taken = true;
    }
    while (m_playing && !m_sound.empty() && m_sound.front().seconds <= now + kSoundLead) {
      due.push_back(std::move(m_sound.front()));
      m_sound.pop_front();
      taken = true;
    }
    if (taken) m_wake.notify_one();
  }
  if (!m_audioStarted) return;
  for (const AvAudioChunk& chunk : due) {
    const int frames = int(chunk.samples.size()) / m_audioChannels;
    // Sound already late (after a stall) is dropped rather than played behind.
    if (chunk.seconds + double(frames) / m_audioRate < now) continue;
    m_audio->Queue(chunk.samples.data(), frames);
  }
}

VideoNotice AvVideoClip::NextNotice() {
  Advance();
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_failed && !m_toldFailed) {
    m_toldFailed = true;
    dbg_csol->Output("Video playback failed: %s\n", m_failure.c_str());
    return VideoNotice::kFailed;
  }
  if (m_anyFrame && !m_toldReady) {
    m_toldReady = true;
    return VideoNotice::kReady;
  }
  if (m_toldReady && !m_toldEnd && m_decodeEnd && !m_seekTo && m_frames.empty() && m_playing &&
      PositionSeconds() >= EndSeconds()) {
    m_toldEnd = true;
    return VideoNotice::kEnded;
  }
  return VideoNotice::kNone;
}

bool AvVideoClip::NaturalSize(double& width, double& height) {
  width = m_width;
  height = m_height;
  return true;
}

void AvVideoClip::Play() {
  if (m_playing) return;
  if (m_audio != nullptr && !m_audioStarted) {
    m_audioStarted = m_audio->Start(m_audioRate, m_audioChannels);
    if (m_audioStarted) m_audio->SetVolume(m_volume);
  } else if (m_audioStarted) {
    m_audio->Resume();
  }
  m_wallBase = Timing_Time();
  m_playing = true;
}

void AvVideoClip::Pause() {
  if (!m_playing) return;
  m_mediaBase = PositionSeconds();
  m_playing = false;
  if (m_audioStarted) m_audio->Pause();
}

void AvVideoClip::SeekTo(double seconds) {
  seconds = std::max(seconds, 0.0);
  if (m_duration > 0) seconds = std::min(seconds, m_duration);
  m_mediaBase = seconds;
  m_wallBase = Timing_Time();
  m_toldEnd = false;
  if (m_audioStarted) m_audio->Flush();
  std::deque<AvVideoImage> dropped;  // given back once the lock is let go
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    dropped.swap(m_frames);
    m_sound.clear();
    m_decodeEnd = false;
    m_seekTo = seconds;
  }
  m_wake.notify_one();
}

void AvVideoClip::SetVolume(double volume) {
  m_volume = volume;
  if (m_audioStarted) m_audio->SetVolume(volume);
}

bool AvVideoClip::CurrentFrame(VideoFrameView& frame) {
  Advance();
  if (!m_hasShown) return false;
  const int width = m_shown.width, height = m_shown.height;
  if (!m_rgbaDone) {
    m_rgba.resize(size_t(width) * size_t(height) * 4);
    if (!m_converter.Convert(*m_shown.picture, m_rgba.data(), width * 4)) return false;
    m_rgbaDone = true;
  }
  frame = {m_rgba.data(), width, height, width * 4, m_shown.seconds, VideoPixelOrder::kRgba};
  return true;
}

int AvVideoClip::DrawFrame(uint8_t* destination, int destWidth, int destHeight) {
  Advance();
  if (!m_hasShown) return -1;
  // The destination was sized for the size the player announced; a larger
  // picture is converted whole aside and its top-left part copied.
  if (m_shown.width > destWidth || m_shown.height > destHeight)
    return IVideoClip::DrawFrame(destination, destWidth, destHeight);
  if (destination == nullptr) return 0;
  return m_converter.Convert(*m_shown.picture, destination, destWidth * 4) ? m_shown.height : 0;
}

bool AvVideoClip::WaitForPicture(double seconds, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const auto there = [&] {
    return (!m_frames.empty() && m_frames.back().seconds >= seconds - 1e-6) ||
           (m_frames.empty() && m_hasShown && m_shown.seconds >= seconds - 1e-6);
  };
  m_decoded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                     [&] { return there() || m_decodeEnd || m_failed; });
  return there();
}

int AvVideoClip::ItemStatus() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_failed) return 2;
  return m_anyFrame ? 1 : 0;
}
