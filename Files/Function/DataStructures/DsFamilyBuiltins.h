// The handlers the stack, queue and priority-queue families share (create,
// destroy, clear, copy, size, empty, write, read), written once over a
// family's traits: its pool, its reference tag and how its read built-in
// reads the legacy flag.
#pragma once

#include "Files/Code/ArgReaders.h"
#include "Files/Function/DataStructures/DataStructureHandles.h"

class CInstance;

template <typename T>
struct DsFamily;  // static DsPool<T>& Pool(); static constexpr uint32_t kRefType;
                  // static bool LegacyFlag(RValue* arguments);

template <typename T>
T* DsFamilyArgument(RValue* arguments, int index) {
  DsPool<T>& pool = DsFamily<T>::Pool();
  const int id =
      QJGetRef(arguments, index, DsFamily<T>::kRefType, pool.count, reinterpret_cast<void**>(pool.items));
  return pool.At(id);
}

template <typename T>
void F_DsFamilyCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  DsCreateInPool(result, DsFamily<T>::Pool(), DsFamily<T>::kRefType);
}

template <typename T>
void F_DsFamilyDestroy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DsDestroyInPool(arguments, DsFamily<T>::Pool(), DsFamily<T>::kRefType);
}

template <typename T>
void F_DsFamilyClear(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (T* structure = DsFamilyArgument<T>(arguments, 0)) structure->Clear();
}

template <typename T>
void F_DsFamilyCopy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  T* destination = DsFamilyArgument<T>(arguments, 0);
  if (destination == nullptr) return;
  if (T* source = DsFamilyArgument<T>(arguments, 1)) destination->Assign(source);
}

template <typename T>
void F_DsFamilySize(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (T* structure = DsFamilyArgument<T>(arguments, 0)) SetRealResult(result, structure->Size());
}

// The number 1 or 0, not a bool.
template <typename T>
void F_DsFamilyEmpty(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (T* structure = DsFamilyArgument<T>(arguments, 0)) SetRealResult(result, structure->Empty() ? 1.0 : 0.0);
}

template <typename T>
void F_DsFamilyWrite(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  T* structure = DsFamilyArgument<T>(arguments, 0);
  if (structure == nullptr) return;
  const char* text = nullptr;
  structure->WriteToString(text);
  SetDsTextResult(result, text);
}

// A text the structure refuses leaves it as its ReadFromString leaves it;
// nothing is reported.
template <typename T>
void F_DsFamilyRead(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  T* structure = DsFamilyArgument<T>(arguments, 0);
  if (structure == nullptr) return;
  const bool legacy = count == 3 && DsFamily<T>::LegacyFlag(arguments);
  structure->ReadFromString(QJGetString(arguments, 1), legacy);
}
