// Replaced by the Ogg Vorbis readers: until they land compressed data decodes
// to nothing and reveals no metadata, so such assets keep no buffer.
#include "QJAL/src/Sound.h"

uint32_t cAudio_Sound::DecodeMemoryStream() { return 0; }

void cAudio_Sound::FetchMetadata() {}
