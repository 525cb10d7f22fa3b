// The video built-ins: the script side of the one video player. "video_draw"
// keeps a surface and a byte buffer the size of the video and answers
// [ready, surface, -1].
#pragma once

struct RValue;
class CInstance;

#define VIDEO_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)

VIDEO_BUILTIN(F_VideoOpen);
VIDEO_BUILTIN(F_VideoClose);
VIDEO_BUILTIN(F_VideoDraw);
VIDEO_BUILTIN(F_VideoSetVolume);
VIDEO_BUILTIN(F_VideoPause);
VIDEO_BUILTIN(F_VideoResume);
VIDEO_BUILTIN(F_VideoEnableLoop);
VIDEO_BUILTIN(F_VideoSeekTo);
VIDEO_BUILTIN(F_VideoGetDuration);
VIDEO_BUILTIN(F_VideoGetPosition);
VIDEO_BUILTIN(F_VideoGetStatus);
VIDEO_BUILTIN(F_VideoGetFormat);
VIDEO_BUILTIN(F_VideoIsLooping);
VIDEO_BUILTIN(F_VideoGetVolume);

#undef VIDEO_BUILTIN

// Forgets the draw's surface and buffer ids without freeing them (tests,
// after the tables were reset).
void VideoBuiltins_Reset();
