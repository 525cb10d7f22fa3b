/*
 * Matches what the manifest expects against the names that were really compiled and numbers the
 * matches as code records. PlanCode works in a fixed order, global scripts, then object events,
 * then pre-create functions, and a record's position is the code index that the rest of the plan
 * stores. Expected names with no function go to pending, while compiled event or pre-create
 * functions that nothing in the manifest claims are reported as problems.
 */
#include "tools/gamebuild/CodePlan.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace gamebuild {

namespace {

constexpr char kGlobalPrefix[] = "kzl_GlobalScript_";
constexpr char kObjectPrefix[] = "kzl_Object_";
constexpr char kRoomCodePrefix[] = "kzl_RoomCC_";

// A text shorter than the prefix compares as different, so it gives false.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The type is stored rather than taken from the position in the table, because the numbers have a
// gap: 11 has no entry.
struct EventKind {
  const char* name;
  int32_t type;
};

// The runner's event types by the names compiled events carry.
constexpr EventKind kEventKinds[] = {
    {"Create", 0},      {"Destroy", 1},  {"Alarm", 2},    {"Step", 3},       {"Collision", 4},
    {"Keyboard", 5},    {"Mouse", 6},    {"Other", 7},    {"Draw", 8},       {"KeyPress", 9},
    {"KeyRelease", 10}, {"CleanUp", 12}, {"Gesture", 13}, {"PreCreate", 14},
};

}  // namespace

bool ParseEventName(const std::string& name, int32_t& type, int32_t& subtype) {
  const size_t cut = name.rfind('_');
  // Allows one to nine digits after the last underscore, so the number fits in 32 bits. "Step_2"
  // has its cut at 4 and passes; "Create_" has nothing after the cut and fails.
  if (cut == std::string::npos || cut + 1 == name.size() || cut + 10 < name.size()) return false;
  const std::string number = name.substr(cut + 1);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const std::string kind = name.substr(0, cut);
  for (const EventKind& k : kEventKinds) {
    // The kind has to match exactly, including case. When none does, type and subtype keep the
    // values the caller gave them.
    if (kind == k.name) {
      type = k.type;
      subtype = int32_t(std::stol(number));
      return true;
    }
  }
  return false;
}

CodePlan PlanCode(const manifest::Manifest& manifest, const std::vector<std::string>& compiled,
                  manifest::Problems& problems) {
  CodePlan plan;
  // The set drops duplicates and sorts, which makes the plan independent of the order of the
  // compiled list.
  const std::set<std::string> names(compiled.begin(), compiled.end());
  // Returns the new record's code index, so records may only be appended to, never sorted or
  // trimmed later.
  const auto add = [&plan](const std::string& name) {
    plan.records.push_back(name);
    return int32_t(plan.records.size() - 1);
  };

  // Global scripts: the ones that must run first, then the rest by name.
  std::vector<std::string> order;
  for (const std::string& script : manifest.project.globalScriptsFirst) {
    if (names.count(kGlobalPrefix + script))
      order.push_back(script);
    else
      plan.pending.push_back(kGlobalPrefix + script);
  }
  for (const std::string& name : names) {
    if (!StartsWith(name, kGlobalPrefix)) continue;
    // sizeof counts the closing zero, hence the minus one: 17 characters are cut and
    // "kzl_GlobalScript_foo" becomes "foo".
    const std::string script = name.substr(sizeof kGlobalPrefix - 1);
    // Skips the scripts already placed by the run-first list.
    if (std::find(order.begin(), order.end(), script) == order.end()) order.push_back(script);
  }
  for (const std::string& script : order) {
    const int32_t code = add(kGlobalPrefix + script);
    plan.scripts.emplace_back(script, uint32_t(code));
    plan.globals.push_back(uint32_t(code));
  }

  // Object events the manifest asserts.
  std::set<std::string> placed;
  for (const manifest::ObjectEntry& object : manifest.objects) {
    for (const std::string& event : object.events) {
      const std::string function = kObjectPrefix + object.name + "_" + event;
      int32_t type = 0, subtype = 0;
      if (!ParseEventName(event, type, subtype)) {
        problems.Add(object.file, object.name, "\"" + event + "\" is not an event name such as Create_0");
        continue;
      }
      // Marked before the check for a compiled function: placed means claimed by the manifest,
      // whether or not the code exists yet.
      placed.insert(function);
      if (!names.count(function)) {
        plan.pending.push_back(function);
        continue;
      }
      plan.events[object.name].push_back({type, subtype, add(function)});
    }
  }

  // Pre-create functions of placed instances, in room and list order.
  for (const manifest::RoomSpec& room : manifest.rooms) {
    for (const manifest::InstanceSpec& instance : room.instances) {
      // Instances may share a pre-create function; once it has a record, later ones reuse it.
      if (instance.precreate.empty() || plan.precreate.count(instance.precreate)) continue;
      placed.insert(instance.precreate);
      if (!names.count(instance.precreate))
        plan.pending.push_back(instance.precreate);
      else
        plan.precreate[instance.precreate] = add(instance.precreate);
    }
  }

  // Global scripts need no check here, since the loop above gives each compiled one a record.
  for (const std::string& name : names) {
    if ((StartsWith(name, kObjectPrefix) || StartsWith(name, kRoomCodePrefix)) && !placed.count(name)) {
      problems.Add("game code", name,
                   StartsWith(name, kObjectPrefix)
                       ? "compiled event that no object of objects.json asserts in its \"events\""
                       : "compiled pre-create function that no room instance names in its \"precreate\"");
    }
  }
  return plan;
}

bool ReadCompiledNames(const std::string& path, std::vector<std::string>& names) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  // Names are appended to whatever the caller's list holds. Stripping trailing carriage returns
  // and spaces makes files with Windows line endings read the same, and a line of spaces counts as
  // blank.
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  return true;
}

}  // namespace gamebuild
