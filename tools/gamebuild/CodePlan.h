#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace gamebuild {

// Where an object event's code lies: (type, subtype) and its code index.
struct PlannedEvent {
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t code = -1;
};

// The code of the data file, taken from the names of the game's compiled
// functions: a code record per global script, object event and pre-create
// function the manifest places, so every record has a function to answer it.
struct CodePlan {
  std::vector<std::string> records;  // code record names, by code index
  // Scripts: a file-level script's name and its global script's code index,
  // in the order the global initialisation list runs them.
  std::vector<std::pair<std::string, uint32_t>> scripts;
  std::vector<uint32_t> globals;
  std::map<std::string, std::vector<PlannedEvent>> events;  // by object name
  std::map<std::string, int32_t> precreate;                 // function name -> code index
  // Names the manifest asserts whose function does not exist yet; they are
  // not written, since the runner refuses a record no function answers.
  std::vector<std::string> pending;
};

// The event of a name such as "Create_0" or "Step_2"; false when the kind is
// not one the runner knows or the number is missing.
bool ParseEventName(const std::string& name, int32_t& type, int32_t& subtype);

// Plans the code from the compiled names (any order). Global scripts run
// `global_scripts_first` first, in that order, then the others by name.
// Problems: a compiled object event or pre-create function that the
// manifest gives no place (no object asserts that event, no instance names
// that function).
CodePlan PlanCode(const manifest::Manifest& manifest, const std::vector<std::string>& compiled,
                  manifest::Problems& problems);

// The compiled names listed one a line in a text file (blank lines skipped);
// false when the file cannot be read.
bool ReadCompiledNames(const std::string& path, std::vector<std::string>& names);

}  // namespace gamebuild
