// The "Audio" window: the audio engine's last final mix plotted per channel
// and its sources in a table coloured by state. Everything comes from the
// audio front end's debug calls (a test may put others in their place).
#pragma once

#include <cstdint>
#include <vector>

#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/OverlayPlot.h"
#include "Files/Sound/Audio_Interface.h"

struct AudioDebugSource {
  QJAL_DebugSignal (*acquire)();
  void (*release)();
  std::vector<QJAL_DebugInfo> (*sources)(int32_t& count);
};
// The front end's calls; null puts them back.
void AudioWindow_SetSource(const AudioDebugSource* source);

// The plot's state: the previous mix's frame count and the widest sample
// range seen (never narrowed).
struct AudioPlotState {
  int32_t frames = 0;
  int32_t channels = 0;
  double low = 0;
  double high = 0;
};
AudioPlotState& AudioWindow_PlotState();

// A state's row colour (ImGui packed); alpha 0 for a state not listed.
uint32_t AudioWindow_StateColour(int32_t state);

class KZAudioWindow final : public KZDebugWindowBase {
 public:
  KZAudioWindow();
  void Render() override;

  // The rows of the last drawing (tests).
  std::vector<QJAL_DebugInfo> m_lastRows;

 private:
  OverlayPlot m_plot;
};
