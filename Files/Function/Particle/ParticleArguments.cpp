/*
 * Turns script arguments into particle, sprite and layer handles. The checked readers test the
 * value's kind, read its index through QJGetRef, then ask a table, a count or an exists function
 * whether the index is in use; they write the output only on success. Types, systems and emitters
 * share CountedHandle for this. An emitter is judged against its system, so the system argument
 * has to be read first. QuietHandle skips the existence test and raises no kind error, which suits
 * callers that merely ask or destroy.
 */
#include "Files/Function/Particle/ParticleArguments.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleRecords.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// A reference of another kind, undefined, a struct or a method cannot be a
// handle of this kind; numbers and the right references can.
bool KindFits(const RValue& value, uint32_t refType) {
  // Whatever is not listed, strings included, passes here and is left to QJGetRef.
  switch (value.Kind()) {
    case VALUE_REF:
      return RefTypeOf(value.v64) == refType;
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
      return false;
    default:
      return true;
  }
}

// Raises the kind error through the reader; false.
bool WrongKind(RValue* arguments, int index, uint32_t refType) {
  // Called for its error alone; the index it returns is dropped.
  QJGetRef(arguments, index, refType, 0, nullptr);
  return false;
}

// Accepts ids from 0 to count - 1 and, when a table is given, only those whose entry is not null.
// With a count of 3, id 2 passes if its entry is set, while 3 and -1 are reported as out of range.
bool CountedHandle(RValue* arguments, int index, uint32_t refType, int count, void* const* table, int* out) {
  if (!KindFits(arguments[index], refType)) return WrongKind(arguments, index, refType);
  const int id = QJGetRef(arguments, index, refType, count, nullptr, true, true);
  // The range tests must stay ahead of the table lookup, or a bad id would read outside the table.
  if (id < 0 || id >= count || (table != nullptr && table[id] == nullptr)) {
    QJRefOutOfRange(index, refType, id, count);
    return false;
  }
  *out = id;
  return true;
}

}  // namespace

bool ParticleTypeArgument(RValue* arguments, int index, int* out) {
  // The cast is enough because CountedHandle only compares the entries with null.
  return CountedHandle(arguments, index, REFTYPE_PARTICLE_TYPE, g_particleTypes.count,
                       reinterpret_cast<void* const*>(g_particleTypes.items), out);
}

bool ParticleSystemArgument(RValue* arguments, int index, int* out) {
  return CountedHandle(arguments, index, REFTYPE_PARTICLE_SYSTEM_INSTANCE, g_particleSystems.count,
                       reinterpret_cast<void* const*>(g_particleSystems.items), out);
}

bool ParticleSpriteArgument(RValue* arguments, int index, int* out) {
  if (!KindFits(arguments[index], REFTYPE_SPRITE)) return WrongKind(arguments, index, REFTYPE_SPRITE);
  const int id = QJGetRef(arguments, index, REFTYPE_SPRITE, 0, nullptr, true, true);
  // Sprite_Exists decides here; Sprite_Number only fills in the error message.
  if (!Sprite_Exists(id)) {
    QJRefOutOfRange(index, REFTYPE_SPRITE, id, Sprite_Number());
    return false;
  }
  *out = id;
  return true;
}

bool ParticleEmitterArgument(RValue* arguments, int index, int system, int* out) {
  const RParticleSystem* ps = ParticleSystem_Get(system);
  // A missing system counts as having no emitters, so any id is then out of range. No table is
  // passed on, which leaves the count as the only test.
  const int count = ps != nullptr ? ps->emitterCount : 0;
  return CountedHandle(arguments, index, REFTYPE_PARTICLE_EMITTER, count, nullptr, out);
}

bool ParticleAssetArgument(RValue* arguments, int index, int* out) {
  if (!KindFits(arguments[index], REFTYPE_PARTICLE_SYSTEM_RESOURCE))
    return WrongKind(arguments, index, REFTYPE_PARTICLE_SYSTEM_RESOURCE);
  const int id = QJGetRef(arguments, index, REFTYPE_PARTICLE_SYSTEM_RESOURCE, 0, nullptr, true, true);
  if (!ParticleAsset_Exists(id)) {
    QJRefInvalid(index, REFTYPE_PARTICLE_SYSTEM_RESOURCE, id);
    return false;
  }
  *out = id;
  return true;
}

int QuietHandle(RValue* arguments, int index, uint32_t refType) {
  const RValue& value = arguments[index];
  switch (value.Kind()) {
    case VALUE_REF:
      // A reference of another kind gives -1, the same answer as a string, undefined or a struct.
      return RefTypeOf(value.v64) == refType ? RefIndexOf(value.v64) : -1;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return QJGetInt32(arguments, index);
    default:
      return -1;
  }
}

CLayer* ParticleLayerArgument(RValue* arguments, int index) {
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, index);
  if (layer != nullptr) return layer;
  const RValue& value = arguments[index];
  // Picks the message by how the layer was given, by name or by id. Values of other kinds get no
  // message from this function. Messages count arguments from 1, hence index + 1.
  if (value.Kind() == VALUE_STRING)
    QJError("%s invalid argument %d layer name (%s) does not exist", CurrentFunctionName(), index + 1,
            QJGetString(arguments, index));
  else if (KindFits(value, REFTYPE_LAYER))
    QJError("%s invalid argument %d layer ID (%d) does not exist", CurrentFunctionName(), index + 1,
            QJGetRef(arguments, index, REFTYPE_LAYER, 0, nullptr, true, true));
  return nullptr;
}

// Only reports; the caller gets no answer and must decide by itself what to do with the unit.
void CheckTimeUnit(int unit, int index) {
  if (unit != 0 && unit != 1)
    QJError("%s invalid argument %d expecting a time source unit", CurrentFunctionName(), index + 1);
}
