// An output device driven block by block by its owner (tests, benchmarks,
// loopback rendering): each Render mixes one block into its own float buffer
// exactly as a platform callback would.
#pragma once

#include <vector>

#include "QJAL/src/QJOpenAL/Device.h"

class ALCdevice_offline : public ALCdevice_struct {
 public:
  // format: a float format (mono, stereo, quad, 5.1, 6.1 or 7.1).
  ALCdevice_offline(int format, int frequency);

  // Resync, mix `frames` frames, advance the sources.
  const float* Render(int frames);
  const std::vector<float>& Output() const { return m_output; }

 private:
  std::vector<float> m_output;
};
