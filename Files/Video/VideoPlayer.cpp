/*
 * Keeps one global player and drives its clip from the main thread. Opening finds the file, asks
 * the installed back end for a clip and leaves the status at 1. Polling then drains the clip's
 * notices: readiness starts playback and posts "video_start", while a failure, or an end without
 * looping, goes through QJVideoClose, which posts "video_end". Draw and readiness queries poll
 * before they look at the clip, since the poll may close it.
 */
#include "Files/Video/VideoPlayer.h"

#include <memory>
#include <string>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Video/VideoBackEnd.h"
#include "Files/Video/VideoFileSearch.h"

namespace {

IVideoBackEnd* g_backEnd = nullptr;

struct PlayerState {
  std::unique_ptr<IVideoClip> clip;  // the player exists while this is set
  int status = 0;
  // Set by the first ready notice; until then the size queries answer 0 and nothing is drawn.
  bool doneAdd = false;
  bool looping = false;
  int toSurfaceStatus = -2;
  int lastW = -1, lastH = -1;
  // Kept apart from the clip, so a volume chosen while none is open reaches the next one in
  // OnReady. Closing resets neither this nor looping.
  double volume = 1.0;
};

PlayerState g_player;

void PostVideoEvent(const char* type) {
  CreateAsynEventWithDSMap(CreateDsMap(1, "type", 0.0, type), kVideoEventSubtype);
}

void OnReady() {
  IVideoClip& clip = *g_player.clip;
  // A further ready notice for the same clip is only logged, so "video_start" is posted once per
  // clip.
  if (g_player.doneAdd) {
    dbg_csol->Output("Observer called with playeritem status %d\n", clip.ItemStatus());
    return;
  }
  g_player.doneAdd = true;
  double width = 0, height = 0;
  if (!clip.NaturalSize(width, height)) {
    // Nothing could ever be shown: end it, so scripts waiting for the end
    // of the video go on.
    g_player.toSurfaceStatus = -2;
    QJVideoClose();
    return;
  }
  g_player.lastW = int(width);
  g_player.lastH = int(height);
  dbg_csol->Output("Ready to play, adding output to item\n");
  clip.Play();
  g_player.toSurfaceStatus = 0;
  clip.SetVolume(g_player.volume);
  g_player.status = 2;
  PostVideoEvent("video_start");
}

void OnEnded() {
  // Looping rewinds the same clip and plays on: no "video_end" is posted and the status stays as
  // it is.
  if (g_player.looping) {
    g_player.clip->SeekTo(0);
    g_player.clip->Play();
    return;
  }
  g_player.toSurfaceStatus = -2;
  QJVideoClose();
}

}  // namespace

IVideoBackEnd* Video_GetBackEnd() { return g_backEnd; }
void Video_SetBackEnd(IVideoBackEnd* backEnd) { g_backEnd = backEnd; }

void QJVideoPoll() {
  // Tested again on each turn, because handling a notice can close the clip and leave the pointer
  // null.
  while (g_player.clip) {
    switch (g_player.clip->NextNotice()) {
      case VideoNotice::kNone:
        return;
      case VideoNotice::kReady:
        OnReady();
        break;
      case VideoNotice::kEnded:
        OnEnded();
        break;
      case VideoNotice::kFailed:
        g_player.toSurfaceStatus = -2;
        QJVideoClose();
        break;
    }
  }
}

void QJVideoOpen(const char* name) {
  // While the status is 1, 2 or 3 the call is refused: the present clip goes on and no event is
  // posted.
  if (g_player.status != 0) {
    dbg_csol->Output("Please close video player before attempting to play a new one current status %d\n",
                     g_player.status);
    return;
  }
  g_player.toSurfaceStatus = -2;
  g_player.doneAdd = false;
  if (g_player.clip) QJVideoClose();
  g_player.status = 1;
  const std::string path = VideoFileSearch(name != nullptr ? name : "");
  dbg_csol->Output("playing asset %s\n", path.c_str());
  g_player.clip = g_backEnd != nullptr ? g_backEnd->Open(path) : nullptr;
  if (!g_player.clip) {
    // A clip that cannot be opened ends at once instead of never starting.
    g_player.status = 0;
    PostVideoEvent("video_end");
    return;
  }
  g_player.toSurfaceStatus = 0;
}

void QJVideoClose() {
  // The status drops to 0 even without a clip, but the event below needs one, so closing twice
  // posts a single "video_end".
  g_player.status = 0;
  if (!g_player.clip) {
    dbg_csol->Output("Video Close called without mVideo being defined, aborting\n");
    return;
  }
  g_player.clip.reset();
  g_player.doneAdd = false;
  g_player.toSurfaceStatus = -2;
  PostVideoEvent("video_end");
}

int QJVideoDraw(uint8_t* buffer, int width, int height) {
  QJVideoPoll();
  if (!g_player.clip) return 0;
  IVideoClip& clip = *g_player.clip;
  if (!g_player.doneAdd) {
    dbg_csol->Output("PlayerItem status %d not allowing us to render\n", clip.ItemStatus());
    return 0;
  }
  const int rows = clip.DrawFrame(buffer, width, height);
  if (rows < 0) {
    dbg_csol->Output("Failed to retrieve pixelBuffer at time %f with status %d\n", clip.PositionSeconds(),
                     clip.ItemStatus());
    return 0;
  }
  return rows >= 1 ? 1 : 0;
}

double QJVideoReady() {
  QJVideoPoll();
  return g_player.clip ? g_player.toSurfaceStatus : -2;
}

double QJVideoW() { return g_player.clip && g_player.doneAdd ? g_player.lastW : 0; }
double QJVideoH() { return g_player.clip && g_player.doneAdd ? g_player.lastH : 0; }

void QJVideoPause() {
  if (!g_player.clip || g_player.status == 3) return;
  g_player.status = 3;
  g_player.clip->Pause();
}

void QJVideoResume() {
  if (!g_player.clip) return;
  g_player.status = 2;
  g_player.clip->Play();
}

void QJVideoEnableLoop(double enable) { g_player.looping = enable >= 0.5; }
double QJVideoIsLooping() { return g_player.looping ? 1 : 0; }

void QJVideoSeekTo(double milliseconds) {
  // Scripts count in milliseconds, the clip in seconds: 1500 becomes 1.5.
  if (g_player.clip) g_player.clip->SeekTo(milliseconds / 1000.0);
}

double QJVideoGetDuration() { return g_player.clip ? g_player.clip->DurationSeconds() * 1000.0 : 0; }
double QJVideoGetPosition() { return g_player.clip ? g_player.clip->PositionSeconds() * 1000.0 : 0; }

double QJVideoGetStatus() {
  QJVideoPoll();
  return g_player.status;
}

double QJVideoGetFormat() { return 0; }

void QJVideoSetVolume(double volume) {
  g_player.volume = volume;
  if (g_player.clip) g_player.clip->SetVolume(volume);
}

double QJVideoGetVolume() { return g_player.volume; }

// Assigning a fresh state destroys an open clip without posting "video_end"; the back end stays
// installed.
void VideoPlayer_Reset() { g_player = PlayerState(); }
