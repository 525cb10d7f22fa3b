/*
 * Turns assigned indices into name-to-index JSON and runs the whole load: read, assign, then the
 * two sets of checks. The steps share one Problems list, and each needs what the earlier ones
 * filled in. A step that reports problems does not stop the next.
 */
#include "tools/gamemanifest/IndexMap.h"

#include "tools/gamemanifest/DemandChecks.h"
#include "tools/gamemanifest/ManifestChecks.h"
#include "tools/gamemanifest/ManifestReader.h"

namespace manifest {

namespace {

JsonValue TableJson(const IndexTable& table) {
  JsonValue out = JsonValue::Object();
  // A slot's position is the asset's index. Slots without a name are left out, so {"a", "", "b"}
  // gives {"a": 0, "b": 2}.
  for (size_t i = 0; i < table.slots.size(); ++i) {
    if (!table.slots[i].empty()) out.Add(table.slots[i], JsonValue::Int(int64_t(i)));
  }
  return out;
}

}  // namespace

JsonValue IndexMapJson(const AssignedManifest& assigned) {
  JsonValue map = JsonValue::Object();
  map.Add("objects", TableJson(assigned.objects));
  map.Add("sprites", TableJson(assigned.spriteTable));
  map.Add("rooms", TableJson(assigned.rooms));
  map.Add("fonts", TableJson(assigned.fonts));
  map.Add("curves", TableJson(assigned.curves));
  map.Add("paths", TableJson(assigned.paths));
  map.Add("shaders", TableJson(assigned.shaders));
  map.Add("sounds", TableJson(assigned.sounds));
  return map;
}

bool LoadCheckedManifest(const std::string& root, Manifest& manifest, AssignedManifest& assigned,
                         Problems& problems) {
  // The list may already hold the caller's problems; only those added during this load make the
  // result false.
  const size_t before = problems.Count();
  ReadManifest(root, manifest, problems);
  assigned = AssignAll(manifest, problems);
  CheckManifest(manifest, assigned, problems);
  CheckDemands(manifest, assigned, problems);
  return problems.Count() == before;
}

}  // namespace manifest
