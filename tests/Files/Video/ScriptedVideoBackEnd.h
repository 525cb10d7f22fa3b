// A video back end whose clip does what the test tells it: the test queues
// the clip's notices, sets its size, time and frame, and reads back what the
// player asked of it.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Files/Video/VideoBackEnd.h"

struct ScriptedClipState {
  std::deque<VideoNotice> notices;
  bool hasVideoTrack = true;
  double width = 0, height = 0;
  double position = 0, duration = 0;
  std::vector<uint8_t> argb;  // empty: no frame
  int frameWidth = 0, frameHeight = 0, stride = 0;
  // What the player asked for.
  int plays = 0, pauses = 0;
  std::vector<double> seeks, volumes;
  bool destroyed = false;
};

class ScriptedVideoClip : public IVideoClip {
 public:
  explicit ScriptedVideoClip(std::shared_ptr<ScriptedClipState> state) : m_state(std::move(state)) {}
  ~ScriptedVideoClip() override { m_state->destroyed = true; }
  VideoNotice NextNotice() override {
    if (m_state->notices.empty()) return VideoNotice::kNone;
    const VideoNotice notice = m_state->notices.front();
    m_state->notices.pop_front();
    return notice;
  }
  bool NaturalSize(double& width, double& height) override {
    width = m_state->width;
    height = m_state->height;
    return m_state->hasVideoTrack;
  }
  void Play() override { ++m_state->plays; }
  void Pause() override { ++m_state->pauses; }
  void SeekTo(double seconds) override {
    m_state->seeks.push_back(seconds);
    m_state->position = seconds;
  }
  double PositionSeconds() override { return m_state->position; }
  double DurationSeconds() override { return m_state->duration; }
  void SetVolume(double volume) override { m_state->volumes.push_back(volume); }
  bool CurrentFrame(VideoFrameView& frame) override {
    if (m_state->argb.empty()) return false;
    frame = {m_state->argb.data(), m_state->frameWidth, m_state->frameHeight, m_state->stride};
    return true;
  }
  int ItemStatus() override { return 1; }

 private:
  std::shared_ptr<ScriptedClipState> m_state;
};

class ScriptedVideoBackEnd : public IVideoBackEnd {
 public:
  std::unique_ptr<IVideoClip> Open(const std::string& path) override {
    opened.push_back(path);
    if (refuse) return nullptr;
    clip = std::make_shared<ScriptedClipState>();
    return std::make_unique<ScriptedVideoClip>(clip);
  }
  std::vector<std::string> opened;
  bool refuse = false;
  std::shared_ptr<ScriptedClipState> clip;  // the last clip opened
};
