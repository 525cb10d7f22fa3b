#include "Files/Video/AvVideoBackEnd.h"

extern "C" {
#include <libavutil/log.h>
}

#include "Files/Base/Console.h"
#include "Files/Video/AvDecoder.h"
#include "Files/Video/AvVideoClip.h"

AvVideoBackEnd::AvVideoBackEnd(IVideoAudioOut* audio) : m_audio(audio) {
  // Damaged clips would otherwise fill the console with the decoders' own
  // warnings; what ends a clip is reported by the clip.
  av_log_set_level(AV_LOG_ERROR);
}

std::unique_ptr<IVideoClip> AvVideoBackEnd::Open(const std::string& path) {
  auto decoder = std::make_unique<AvDecoder>();
  if (!decoder->OpenFile(path)) {
    dbg_csol->Output("Video %s cannot be played: %s\n", path.c_str(), decoder->Error().c_str());
    return nullptr;
  }
  return std::make_unique<AvVideoClip>(std::move(decoder), m_audio);
}
