// What the rollback state's writer, reader, difference report and dead
// reference check share: the wire constants of the managed-instance section
// and the walk that picks the instances taking part.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Instance/Instance.h"

namespace Rollback {

// The header before every array and object other than an instance.
enum class ReferenceKind : uint8_t {
  NewObject = 0,        // s32 ref id, then the content
  KnownObject = 1,      // s32 ref id of an object written earlier in the section
  RootObject = 2,       // the instance whose record holds it
  AnonymousObject = 3,  // content without a ref id (an absent array)
};

// Flags that decide whether an instance is saved: managed, and neither
// marked for removal nor provisionally dead.
constexpr uint32_t kSaveFlagMask = INSTANCE_MARKED | INSTANCE_DESTROYED | INSTANCE_MANAGED;
constexpr uint32_t kSaveFlagWanted = INSTANCE_MANAGED;

// Reference type of instance references in a value's upper payload word.
constexpr uint32_t kInstanceRefType = 0x4000001;

// Nesting of arrays and objects the section may hold. Saving refuses
// deeper values (a script's long chain of structs would otherwise run the
// writer or a reader out of stack); reading refuses such a section.
constexpr int kMaxNesting = 1000;

// The living managed instances of the current room, in the order the
// all-instances walk yields them.
std::vector<CInstance*> LivingManagedInstances();

// The instance id list handed out beside a section ({N, id 1 ... id N}) is
// a memory-manager block; this frees it (null is fine).
void FreeInstanceIdList(unsigned char* ids);

}  // namespace Rollback
