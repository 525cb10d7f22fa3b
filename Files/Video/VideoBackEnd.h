// The platform video interface: a back end opens a clip, and the clip plays,
// pauses, seeks and hands out its current frame. What happens to a clip on
// its own (it became ready, failed, or reached its end) is queued by the
// clip and drained by the player on the main thread, so a back end may
// decode on any thread it likes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class VideoNotice { kNone, kReady, kFailed, kEnded };

// The order of a frame's four bytes a pixel: A R G B as the platform
// interface asks for frames, or R G B A when a back end can give the final
// order at no cost.
enum class VideoPixelOrder { kArgb, kRgba };

// A frame of 32-bit pixels, rows `stride` bytes apart.
struct VideoFrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  double seconds = 0;  // when it is shown, from the clip's start
  VideoPixelOrder order = VideoPixelOrder::kArgb;
};

class IVideoClip {
 public:
  virtual ~IVideoClip() = default;
  // The oldest notice not yet taken; kNone when there is none.
  virtual VideoNotice NextNotice() = 0;
  // The video track's natural size; false when the clip has no video track.
  virtual bool NaturalSize(double& width, double& height) = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void SeekTo(double seconds) = 0;
  virtual double PositionSeconds() = 0;
  virtual double DurationSeconds() = 0;
  virtual void SetVolume(double volume) = 0;
  // The frame at the current time; the view stays valid until the next call.
  // False when there is no frame to give.
  virtual bool CurrentFrame(VideoFrameView& frame) = 0;
  // The frame at the current time as packed RGBA rows in `destination`
  // (destHeight rows of destWidth pixels, no gap between them), its top-left
  // part when the sizes differ. The rows written; -1 when there is no frame
  // to give. By default CurrentFrame copied with CopyFrameToRgba; a back end
  // that can write the destination directly saves that copy.
  virtual int DrawFrame(uint8_t* destination, int destWidth, int destHeight);
  // 0 still opening, 1 ready, 2 failed: for the player's log lines.
  virtual int ItemStatus() = 0;
};

class IVideoBackEnd {
 public:
  virtual ~IVideoBackEnd() = default;
  // Null when the file cannot be opened at all.
  virtual std::unique_ptr<IVideoClip> Open(const std::string& path) = 0;
};

// Null (the start value) means no back end: every open fails and ends.
IVideoBackEnd* Video_GetBackEnd();
void Video_SetBackEnd(IVideoBackEnd* backEnd);
