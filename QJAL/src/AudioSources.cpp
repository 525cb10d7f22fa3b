#include "QJAL/src/AudioSources.h"

#include <cstddef>

#include "QJAL/src/CheckAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

std::vector<unsigned>* g_pAudioSources = nullptr;

void Audio_CreateSources(int count) {
  g_pAudioSources = new std::vector<unsigned>(static_cast<size_t>(count > 0 ? count : 0), 0u);
  if (count > 0) qjalGenSources(count, g_pAudioSources->data());
  QJAL_CHECK_AL("Generating sources");
}

// Deletes the sources the table holds: its own length, not the voice count,
// which may already name the next table's size.
void Audio_DeleteSources() {
  std::vector<unsigned>* table = g_pAudioSources;
  if (!table) return;
  g_pAudioSources = nullptr;
  if (!table->empty()) qjalDeleteSources(static_cast<int>(table->size()), table->data());
  QJAL_CHECK_AL("Deleting sources");
  delete table;
}
