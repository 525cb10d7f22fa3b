/*
 * Renders on its own thread at the pace of the clock and drops the audio. startPlayback launches
 * Run, which turns elapsed time into due frames and, for each full period, mixes and then advances
 * the sources. The format, rate and update size must be set before the start, since Run reads them
 * when it begins.
 */
#include "QJAL/src/QJOpenAL/NullDevice.h"

#include <cstdint>

#include "QJAL/src/Clock.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJOpenAL/Formats.h"
#include "QJAL/src/QJOpenAL/Mixing.h"

ALCdevice_null::~ALCdevice_null() {
  // The thread writes to m_mixBuffer, so it must have ended before the buffer is freed.
  m_thread.join();
  qjal::free(m_mixBuffer);
  m_mixBuffer = nullptr;
}

void ALCdevice_null::openPlayback(const char*) {}
void ALCdevice_null::closePlayback() {}
void ALCdevice_null::resetPlayback() {}

void ALCdevice_null::startPlayback() { m_thread.start(&ALCdevice_null::ThreadFunc, this); }

void ALCdevice_null::stopPlayback() { m_thread.join(); }

void ALCdevice_null::ThreadFunc(void* self) { static_cast<ALCdevice_null*>(self)->Run(); }

void ALCdevice_null::Run() {
  const int frequency = m_frequency;
  const int updateSize = m_updateSize;
  if (!m_mixBuffer) {
    m_mixBuffer = qjal::malloc(static_cast<size_t>(bytesFromFormat(m_format)) * channelsFromFormat(m_format) *
                               static_cast<size_t>(updateSize));
  }
  // Cut to whole microseconds: 1600 frames at 48000 Hz give 33333000 ns.
  const int64_t periodNs = static_cast<int64_t>(static_cast<double>(updateSize) / frequency * 1e6) * 1000;
  int64_t t0 = qjal::clock::now_ns();
  while (!m_thread.stop_requested()) {
    int64_t available =
        static_cast<int64_t>(frequency * (static_cast<double>(qjal::clock::now_ns() - t0) / 1e9));
    if (available < updateSize) {
      qjal::thread::sleep(1);
      continue;
    }
    // Catch up every period that fell due, one render each.
    while (available >= updateSize) {
      t0 += periodNs;
      aluMixData(this, m_mixBuffer, updateSize, true);
      aluAdvanceSource(this, updateSize);
      available -= updateSize;
    }
  }
}
