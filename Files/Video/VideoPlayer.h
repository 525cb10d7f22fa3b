// The program's single video player as the video built-ins see it. Status:
// 0 closed, 1 opening, 2 playing, 3 paused. The start and the end of a video
// are posted as asynchronous events of subtype 70 with a map whose "type" is
// "video_start" or "video_end". Main thread only.
#pragma once

#include <cstdint>

constexpr int kVideoEventSubtype = 70;

void QJVideoOpen(const char* name);
void QJVideoClose();
// Copies the current frame as packed RGBA rows into a buffer of
// width x height x 4 bytes (the size QJVideoW/H announced). 1 when a frame
// was written, else 0.
int QJVideoDraw(uint8_t* buffer, int width, int height);
// 0 when frames can be taken; -2 before readiness, after the end and
// without a player.
double QJVideoReady();
// The natural size once the video is ready, else 0.
double QJVideoW();
double QJVideoH();
void QJVideoPause();
void QJVideoResume();
void QJVideoEnableLoop(double enable);  // on from 0.5
double QJVideoIsLooping();
void QJVideoSeekTo(double milliseconds);
double QJVideoGetDuration();  // milliseconds
double QJVideoGetPosition();  // milliseconds
double QJVideoGetStatus();
double QJVideoGetFormat();  // always 0: RGBA
void QJVideoSetVolume(double volume);
double QJVideoGetVolume();

// Takes what the clip reported (readiness, failure, its end) and acts on it.
// The status, readiness and draw queries do this first themselves.
void QJVideoPoll();

// Back to the start: no player, status 0, volume 1, no looping (tests).
void VideoPlayer_Reset();
