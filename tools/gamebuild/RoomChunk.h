#pragma once

#include "tools/gamebuild/CodePlan.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/Manifest.h"

namespace gamebuild {

// The first id of placed instances; ids then count up through every room in
// index order, so each placed instance has an id of its own.
inline constexpr int32_t kFirstInstanceId = 100001;

// The id of the last placed instance: the header's highest instance id, so
// instances made while the game runs take ids after every placed one.
int32_t LastPlacedInstanceId(const manifest::Manifest& manifest, const manifest::AssignedManifest& assigned);

// Adds the rooms at their assigned indices: size, views, layers in manifest
// order (instance layers with their instances, asset layers with their
// sprite elements, background layers with colour and sprite) and the placed
// instances in list order, which is also their creation order. An instance's
// pre-create code is attached when the plan has its function. Effect layers
// carry their filter's name and parameters, the runner attaches the filter.
void WriteRoomChunk(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                    const manifest::AssignedManifest& assigned, const CodePlan& code);

}  // namespace gamebuild
