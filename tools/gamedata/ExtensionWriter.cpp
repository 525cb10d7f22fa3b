/*
 * Lays out extension packages as nested records in one chunk. Each list starts as a count and a
 * row of zero offset words, and each word is patched with the chunk's current position just before
 * its record is written. WriteExtensions goes through the packages, a package through its files
 * and options, and a file through its functions. The patches only record labels;
 * GameDataWriter::Finish turns them into file offsets.
 */
#include "tools/gamedata/ExtensionWriter.h"

namespace gamedata {

namespace {

// Count words and a placeholder offset for each entry; answers where the
// placeholders start.
uint32_t OffsetList(ChunkBuilder& chunk, size_t count) {
  chunk.U32(uint32_t(count));
  // Taken after the count, so slot i sits at first + 4 * i. For two packages at the start of the
  // chunk, the slots are at 4 and 8 and the first record at 12.
  const uint32_t first = chunk.Size();
  for (size_t i = 0; i < count; ++i) chunk.NullOffset();
  return first;
}

void WriteFunction(ChunkBuilder& chunk, const ExtensionFunctionSpec& function) {
  chunk.OffsetToString(function.name).I32(function.id).I32(function.kind).I32(function.resultKind);
  chunk.OffsetToString(function.externalName).I32(function.argumentCount);
  for (int32_t kind : function.argumentKinds) chunk.I32(kind);
}

void WriteFile(ChunkBuilder& chunk, const ExtensionFileSpec& file) {
  chunk.OffsetToString(file.fileName).OffsetToString(file.finalFunction).OffsetToString(file.initFunction);
  chunk.I32(file.kind);
  const uint32_t slots = OffsetList(chunk, file.functions.size());
  for (size_t i = 0; i < file.functions.size(); ++i) {
    chunk.PatchOffset(slots + uint32_t(4 * i), chunk.Here());
    WriteFunction(chunk, file.functions[i]);
  }
}

void WritePackage(ChunkBuilder& chunk, const ExtensionPackageSpec& package) {
  chunk.OffsetToString(package.folder).OffsetToString(package.name).OffsetToString(package.version);
  chunk.OffsetToString(package.className);
  // The file list offset goes at lists and the option list offset at lists + 4. The second can be
  // patched only after the files, whose records vary in length.
  const uint32_t lists = chunk.Size();
  chunk.NullOffset().NullOffset();
  chunk.PatchOffset(lists, chunk.Here());
  const uint32_t files = OffsetList(chunk, package.files.size());
  for (size_t i = 0; i < package.files.size(); ++i) {
    chunk.PatchOffset(files + uint32_t(4 * i), chunk.Here());
    WriteFile(chunk, package.files[i]);
  }
  chunk.PatchOffset(lists + 4, chunk.Here());
  const uint32_t options = OffsetList(chunk, package.options.size());
  for (size_t i = 0; i < package.options.size(); ++i) {
    chunk.PatchOffset(options + uint32_t(4 * i), chunk.Here());
    const ExtensionOptionSpec& option = package.options[i];
    chunk.OffsetToString(option.name).OffsetToString(option.value).I32(option.kind);
  }
}

}  // namespace

ChunkBuilder& WriteExtensions(GameDataWriter& writer, const std::vector<ExtensionPackageSpec>& packages) {
  ChunkBuilder& chunk = writer.AddChunk("EXTN");
  const uint32_t slots = OffsetList(chunk, packages.size());
  for (size_t i = 0; i < packages.size(); ++i) {
    // The slot stays 0 and no record is written, so later packages keep their index.
    if (packages[i].absent) continue;
    chunk.PatchOffset(slots + uint32_t(4 * i), chunk.Here());
    WritePackage(chunk, packages[i]);
  }
  return chunk;
}

}  // namespace gamedata
