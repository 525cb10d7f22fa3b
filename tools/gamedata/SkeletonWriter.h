#pragma once

// Skeleton sprites for the game data writer: the kind-2 payload of a sprite
// record (SpriteSpec::kindData) with its texts scrambled as the loader
// expects, and small skeleton JSON and atlas texts built from a readable spec.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct SkeletonPayloadSpec {
  uint32_t format = 2;  // 0, 1: embedded image; 2, 3: atlas pages on texture pages; 4+: no skeleton
  std::string json, atlas;
  // Formats 0 and 1.
  std::vector<uint8_t> image;
  uint32_t imageWidth = 0, imageHeight = 0;
  // Formats 2 and 3: per page width, height, byte size.
  std::vector<std::array<uint32_t, 3>> pages;
  // Lengths written in place of the real ones (damaged data for tests); 0: real.
  uint32_t claimedJsonLength = 0, claimedAtlasLength = 0;
  bool scramble = true;
};

std::vector<uint8_t> SkeletonPayload(const SkeletonPayloadSpec& spec);

struct SkeletonBoneSpec {
  std::string name, parent;  // parent "": the root
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};
struct SkeletonSlotSpec {
  std::string name, bone, attachment;  // attachment "": none in the setup pose
  std::string color;                   // "RRGGBBAA"; "": not written
};
struct SkeletonRegionSpec {      // a region attachment in a skin
  std::string slot, name, path;  // path "": the name
  float x = 0, y = 0, width = 32, height = 32, rotation = 0;
};
struct SkeletonMeshSpec {  // an unweighted mesh attachment in a skin
  std::string slot, name, path;
  std::vector<float> uvs, vertices;
  std::vector<int> triangles;
};
struct SkeletonSkinSpec {
  std::string name;
  std::vector<SkeletonRegionSpec> regions;
  std::vector<SkeletonMeshSpec> meshes;
};
struct SkeletonAtlasRegionSpec {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};
struct SkeletonAtlasPageSpec {
  std::string name;
  int width = 0, height = 0;
  std::vector<SkeletonAtlasRegionSpec> regions;
};
struct SkeletonAnimationSpec {
  std::string name;
  std::string bone;  // a rotate timeline on this bone from 0 to 90 over `duration`
  float duration = 1;
};

struct SkeletonFileSpec {
  std::vector<SkeletonBoneSpec> bones;
  std::vector<SkeletonSlotSpec> slots;
  std::vector<SkeletonSkinSpec> skins;
  std::vector<SkeletonAnimationSpec> animations;
  std::vector<SkeletonAtlasPageSpec> pages;
};

std::string SkeletonJsonText(const SkeletonFileSpec& spec);
std::string SkeletonAtlasText(const SkeletonFileSpec& spec);

// One root bone, one slot "body" showing a width x height region "body" on
// a page "<name>.png" of that size; one animation "idle".
SkeletonFileSpec OneRegionSkeleton(const std::string& name, int width, int height);

}  // namespace gamedata
