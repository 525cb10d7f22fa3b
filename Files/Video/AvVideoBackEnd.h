// The runner's video back end: clips read and decoded by libavformat and
// libavcodec on a thread each, their sound handed to an audio output.
#pragma once

#include <memory>
#include <string>

#include "Files/Video/VideoBackEnd.h"

class IVideoAudioOut;

class AvVideoBackEnd : public IVideoBackEnd {
 public:
  // `audio` may be null: clips then play without sound.
  explicit AvVideoBackEnd(IVideoAudioOut* audio);
  // Null, with the reason logged, when the file is no clip we can play.
  std::unique_ptr<IVideoClip> Open(const std::string& path) override;

 private:
  IVideoAudioOut* m_audio;
};
