// The asynchronous event subtypes the audio front end posts.
#pragma once

enum : int {
  AUDIO_EVENT_GROUP_LOADED = 72,
  AUDIO_EVENT_RECORDING = 73,
  AUDIO_EVENT_QUEUE_RETURN = 74,
  AUDIO_EVENT_SYSTEM_STATUS = 75,
  AUDIO_EVENT_PLAYBACK_ENDED = 80,
};
