/*
 * Writes the game options and the language texts, each as a flat run of words in its own chunk.
 * Neither uses offset lists: a reader finds its place from the counts, so the number of words
 * written must agree with them.
 */
#include "tools/gamedata/OptionWriter.h"

namespace gamedata {

ChunkBuilder& WriteOptions(GameDataWriter& writer, const OptionsSpec& spec) {
  ChunkBuilder& out = writer.AddChunk("OPTN");
  out.I32(spec.marker).U32(spec.version).U64(spec.flags).U32(0).U32(spec.windowColour);
  // Nine words, which put the constant count at word 15 and the first name and value pair at word
  // 16.
  for (int word = 6; word <= 14; ++word) out.U32(0);
  out.U32(uint32_t(spec.constants.size()));
  for (const auto& [name, value] : spec.constants) out.OffsetToString(name).OffsetToString(value);
  return out;
}

ChunkBuilder& WriteLanguages(GameDataWriter& writer, const std::vector<std::string>& ids,
                             const std::vector<LanguageSpec>& languages) {
  ChunkBuilder& out = writer.AddChunk("LANG");
  out.U32(1).U32(uint32_t(languages.size())).U32(uint32_t(ids.size()));
  for (const std::string& id : ids) out.OffsetToString(id);
  for (const LanguageSpec& language : languages) {
    out.OffsetToString(language.name).OffsetToString(language.region);
    // Driven by the ids, not by the texts, so each language takes 2 + ids.size() words and surplus
    // texts are dropped.
    for (size_t i = 0; i < ids.size(); ++i)
      out.OffsetToString(i < language.texts.size() ? language.texts[i] : "");
  }
  return out;
}

}  // namespace gamedata
