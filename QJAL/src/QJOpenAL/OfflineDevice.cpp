/*
 * Renders blocks on the caller's thread and keeps the latest in m_output until the next Render.
 */
#include "QJAL/src/QJOpenAL/OfflineDevice.h"

#include <algorithm>

#include "QJAL/src/QJOpenAL/Formats.h"
#include "QJAL/src/QJOpenAL/Mixing.h"

ALCdevice_offline::ALCdevice_offline(int format, int frequency) {
  m_format = format;
  m_frequency = frequency;
  initPanning();
}

const float* ALCdevice_offline::Render(int frames) {
  const int channels = std::max(1, channelsFromFormat(m_format));
  // Zeroed first, so the block is silent if aluMixData returns early.
  m_output.assign(static_cast<size_t>(channels) * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  Resync(frames);
  aluMixData(this, m_output.data(), frames, true);
  aluAdvanceSource(this, frames);
  return m_output.data();
}
