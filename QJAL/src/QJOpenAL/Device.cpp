/*
 * Supplies the base behaviour of an output device: the playback and recording hooks do nothing
 * until a subclass overrides them. ReorderChannels is the last step of initPanning and depends on
 * m_format already being set. Resync belongs before a render, because it moves the sources on to
 * where that render has to begin.
 */
#include "QJAL/src/QJOpenAL/Device.h"

#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/Formats.h"
#include "QJAL/src/QJOpenAL/Mixing.h"

ALCdevice_struct::ALCdevice_struct() : m_needsResync(DeviceListener::DeviceIsInitial() ? 0 : 1) {}

// Replaces the first count slots of m_speakerToChannel, so slot 2 of a 5.1 output becomes
// FRONT_CENTER whatever order the panning ring used.
void ALCdevice_struct::ReorderChannels() {
  static const int kQuad[] = {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT};
  static const int k51[] = {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT};
  static const int k61[] = {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_CENTER, SIDE_LEFT, SIDE_RIGHT};
  static const int k71[] = {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE,
                            BACK_LEFT,  BACK_RIGHT,  SIDE_LEFT,    SIDE_RIGHT};
  const int* order = nullptr;
  int count = channelsFromFormat(m_format);
  switch (count) {
    case 4:
      order = kQuad;
      break;
    case 6:
      order = k51;
      break;
    case 7:
      order = k61;
      break;
    case 8:
      order = k71;
      break;
    default:
      return;  // mono and stereo keep the map initPanning built
  }
  for (int slot = 0; slot < count; ++slot) m_speakerToChannel[slot] = order[slot];
}

void ALCdevice_struct::openPlayback(const char*) {}
void ALCdevice_struct::closePlayback() {}
void ALCdevice_struct::resetPlayback() {}
void ALCdevice_struct::startPlayback() {}
void ALCdevice_struct::stopPlayback() {}
void ALCdevice_struct::pausePlayback() {}
void ALCdevice_struct::resumePlayback() {}
void ALCdevice_struct::openRecording(int, int) {}
void ALCdevice_struct::closeRecording() {}
void ALCdevice_struct::startRecording() {}
void ALCdevice_struct::stopRecording() {}
void ALCdevice_struct::getRecordingData(void*, int) {}
int ALCdevice_struct::getRecordingDataLen() { return 0; }

void ALCdevice_struct::Resync(int frames) {
  if (!m_needsResync) return;
  // May sleep until a full block is due. With 2400 frames due and a block of 1600, sources skip
  // 800 and the coming render covers the rest.
  auto step = DeviceListener::GetContextSyncStep(frames, m_frequency);
  if (step.steps > 0) aluAdvanceSource(this, step.steps);
  m_needsResync = 0;
}
