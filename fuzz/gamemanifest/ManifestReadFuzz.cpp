// Reads arbitrary text as each kind of manifest file, then assigns indices and
// runs every check over whatever was read. A bad manifest must come back as
// problems, never as a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/gamemanifest/DemandChecks.h"
#include "tools/gamemanifest/ManifestChecks.h"
#include "tools/gamemanifest/ManifestReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr int kKinds = int(manifest::ManifestFile::Demands) + 1;
  const auto kind = manifest::ManifestFile(data[0] % kKinds);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  manifest::Manifest m;
  m.root = ".";
  manifest::Problems problems;
  manifest::ReadManifestText(kind, text, "fuzz.json", m, problems);
  const manifest::AssignedManifest assigned = manifest::AssignAll(m, problems);
  manifest::CheckManifest(m, assigned, problems);
  manifest::CheckDemands(m, assigned, problems);
  return 0;
}
