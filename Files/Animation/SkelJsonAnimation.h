#pragma once

// Reads the "animations" member of a skeleton's JSON into the data's
// animations: every timeline with its keys and curves, kept as read for the
// animation state to apply.

#include <json.h>

#include <string>

#include "Files/Animation/SkelData.h"

namespace skel {

// False with error set on a timeline naming a missing bone, slot, skin,
// attachment or event, or on damaged draw-order keys. Constraint timelines
// add their kind to skipped.
bool ReadAnimations(json_object* root, SkeletonData& data, std::string& error, std::string& skipped);

}  // namespace skel
