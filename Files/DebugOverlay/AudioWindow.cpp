/*
 * Draws the audio debug window, reading through a table of three calls that can be swapped at run
 * time. Each drawing takes the mix between acquire and release, plots one line per channel, then
 * fills the table from a separate list of sources. The plot's axes come from state that the
 * previous drawing left behind, so they trail the data by one drawing. Rows shown are also kept in
 * m_lastRows.
 */
#include "Files/DebugOverlay/AudioWindow.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "Files/Graphics/GraphicsPerf.h"

namespace {

const AudioDebugSource kFrontEnd = {Audio_EngineAcquireDebugSignal, Audio_EngineReleaseDebugSignal,
                                    Audio_EngineGetDebugInfo};
const AudioDebugSource* g_source = &kFrontEnd;

}  // namespace

void AudioWindow_SetSource(const AudioDebugSource* source) {
  // Only the pointer is kept, so the caller's table must outlive its use here.
  g_source = source != nullptr ? source : &kFrontEnd;
}

AudioPlotState& AudioWindow_PlotState() {
  // One state for the whole program: the sample range survives a window being destroyed and made
  // again.
  static AudioPlotState state;
  return state;
}

uint32_t AudioWindow_StateColour(int32_t state) {
  // Red, green, blue and alpha from the low byte up, as ImGui packs them.
  switch (state) {
    case 1:
      return 0xffff00ffu;  // waiting: magenta
    case 2:
      return 0xffffffffu;  // playing: white
    case 3:
      return 0xff00ffffu;  // paused: yellow
    case 4:
      return 0xffffff00u;  // fading: cyan
    case 5:
      return 0xff0000ffu;  // stopped: red
    default:
      return 0;
  }
}

KZAudioWindow::KZAudioWindow() : KZDebugWindowBase("Audio", kPerfWindowAudio) {}

void KZAudioWindow::Render() {
  AudioPlotState& state = AudioWindow_PlotState();
  ImGui::SetNextWindowPos(ImVec2(20, 40), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(520, 400), ImGuiCond_Once);
  if (ImGui::Begin("Audio", &m_open)) {
    ImGui::BeginChild("##Audio");
    if (ImGui::CollapsingHeader("Main Mix", ImGuiTreeNodeFlags_DefaultOpen)) {
      OverlayPlotAxes axes;
      axes.xMin = 0;
      // The axes are fixed before the mix is acquired, so they use the frame count and range of
      // the last plotted mix; the first drawing gets zeros.
      axes.xMax = state.frames;
      axes.yMin = state.low;
      axes.yMax = state.high;
      if (m_plot.Begin("##MainMix", ImVec2(-1, 200), axes)) {
        // The mixing thread writes the copy: it is read under the engine's lock.
        const QJAL_DebugSignal signal = g_source->acquire();
        state.frames = signal.frames;
        state.channels = signal.channels;
        if (signal.channels > 0 && signal.frames > 0 && signal.samples != nullptr) {
          std::vector<float> xs(size_t(signal.frames));
          std::vector<float> ys(size_t(signal.frames));
          for (int32_t c = 0; c < signal.channels; ++c) {
            for (int32_t f = 0; f < signal.frames; ++f) {
              // Samples are interleaved by channel: in a stereo mix, frame 3 of channel 1 is
              // sample 3 * 2 + 1 = 7.
              const float sample = signal.samples[size_t(f) * size_t(signal.channels) + size_t(c)];
              xs[size_t(f)] = float(f);
              ys[size_t(f)] = sample;
              // Both limits start at 0, so the range always includes silence.
              if (sample < state.low) state.low = sample;
              if (sample > state.high) state.high = sample;
            }
            char name[16];
            std::snprintf(name, sizeof name, "ch%d", int(c));
            m_plot.Line(name, xs.data(), ys.data(), signal.frames);
          }
        }
        // Releases even when the mix was empty, since acquire was called either way. The samples
        // must not be read after this.
        g_source->release();
      }
      m_plot.End();
    }
    // Cleared before the table begins, so a table that is not drawn leaves no old rows behind.
    m_lastRows.clear();
    if (ImGui::BeginTable("Sources", 8)) {
      ImGui::TableSetupColumn("source", ImGuiTableColumnFlags_WidthFixed, 45);
      ImGui::TableSetupColumn("buffer", ImGuiTableColumnFlags_WidthFixed, 45);
      ImGui::TableSetupColumn("syncSource", ImGuiTableColumnFlags_WidthFixed, 70);
      ImGui::TableSetupColumn("numQueued", ImGuiTableColumnFlags_WidthFixed, 65);
      ImGui::TableSetupColumn("gain", ImGuiTableColumnFlags_WidthFixed, 40);
      ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed, 100);
      ImGui::TableSetupColumn("pos", ImGuiTableColumnFlags_WidthFixed, 80);
      ImGui::TableHeadersRow();
      int32_t count = 0;
      const std::vector<QJAL_DebugInfo> records = g_source->sources(count);
      for (const QJAL_DebugInfo& record : records) {
        const uint32_t colour = AudioWindow_StateColour(record.state);
        // An alpha of 0 marks a state without a colour; such a source gets neither a row nor an
        // entry in m_lastRows.
        if ((colour >> 24) == 0) continue;
        m_lastRows.push_back(record);
        const ImVec4 text = ImGui::ColorConvertU32ToFloat4(colour);
        ImGui::TableNextRow();
        // Each call moves on one column, so the order of the calls below must match the column
        // setup.
        auto cell = [&text](const char* format, auto value) {
          ImGui::TableNextColumn();
          ImGui::TextColored(text, format, value);
        };
        cell("%d", record.source);
        cell("%d", record.buffer);
        cell("%d", record.sync_to);
        cell("%d", record.buffers_queued);
        cell("%d", record.gain);
        cell("%-10s", record.buffer_name != nullptr ? record.buffer_name : "");
        cell("%08x", unsigned(record.position_samples));
      }
      ImGui::EndTable();
    }
    // ImGui wants EndChild and End whatever their Begin calls answered, hence End stands outside
    // the if.
    ImGui::EndChild();
  }
  UpdateWindowState();
  ImGui::End();
}
