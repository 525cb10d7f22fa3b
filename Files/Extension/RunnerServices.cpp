// The services of the runner interface table that this module and the
// modules below it provide. Start-up adds the ones that live higher up.
#include "Files/Extension/RunnerServices.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/Base64.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/DataStructures/DsMapAddInternal.h"
#include "Files/DataStructures/DsService.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/LoadSave.h"
#include "Files/Script/Script.h"
#include "Files/Variable/VariableNames.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

// Expands the text in two passes: the first measures, the second writes into a buffer of that
// length plus one for the terminator, so "abc" takes 4 bytes. A format that fails to measure
// prints nothing.
void ReleaseConsoleOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up an argument list, so it works on a copy and args stays fresh for the second
  // pass.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length >= 0) {
    std::vector<char> text(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    // Printed through "%s" so that a percent sign in the finished text is not taken as a format
    // again.
    rel_csol->Output("%s", text.data());
  }
  va_end(args);
}

// These forwarders fix the exact parameter and return types that native code must use for their
// slots. They get no argument count, so the index must lie within the arguments the caller was
// given.
bool GetBool(RValue* arguments, int index) { return QJGetBool(arguments, index); }
float GetFloat(RValue* arguments, int index) { return QJGetFloat(arguments, index); }
double GetReal(RValue* arguments, int index) { return QJGetReal(arguments, index); }
int32_t GetInt32(RValue* arguments, int index) { return QJGetInt32(arguments, index); }
uint32_t GetUint32(RValue* arguments, int index) { return QJGetUint32(arguments, index); }
int64_t GetInt64(RValue* arguments, int index) { return QJGetInt64(arguments, index); }
void* GetPtr(RValue* arguments, int index) { return QJGetPtr(arguments, index); }
intptr_t GetPtrOrInt(RValue* arguments, int index) { return QJGetPtrOrInt(arguments, index); }
const char* GetString(RValue* arguments, int index) { return QJGetString(arguments, index); }

double RealOf(const RValue* value) { return REAL_RValue_Ex(value); }

void CopyValue(RValue* destination, const RValue* source) { COPY_RValue(destination, source); }
uint32_t KindOf(const RValue* value) { return value->Kind(); }
// Leaves the value undefined rather than pointing at what was just released, so it can be reused
// or released again.
void ReleaseValue(RValue* value) {
  FREE_RValue(value);
  RValue_SetUndefined(value);
}
void CreateString(RValue* value, const char* text) { QJCreateString(value, text); }
// A negative count gives an empty array, as the loop then does not run. The old content of value
// is overwritten without being released, so it must not own anything.
void CreateNumberArray(RValue* value, int count, const double* numbers) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) RValue_SetReal(&array->m_Array[i], numbers[i]);
  value->kind = VALUE_ARRAY;
  value->flags = 0;
  value->pRefArray = array;
}

int FindScript(const char* name) { return Script_Find_Id(name); }
bool PerformScript(int id, CInstance* self, CInstance* other, int count, RValue* result, RValue* arguments) {
  return Script_Perform(id, self, other, count, result, arguments);
}

void Sleep(int64_t microseconds) { Timing_Sleep(microseconds, false); }

void PostMap(int map, int subtype) { CreateAsynEventWithDSMap(map, subtype); }
void PostMapAndBuffer(int map, int buffer, int subtype) {
  CreateAsynEventWithDSMapAndBuffer(map, buffer, subtype);
}
// In this group the type of value selects the overload of F_DsMapAdd_Internal; native code cannot
// choose an overload through a bare pointer, so each type has its own function and slot.
bool MapAddNumber(int map, const char* key, double value) { return F_DsMapAdd_Internal(map, key, value); }
bool MapAddText(int map, const char* key, const char* text) { return F_DsMapAdd_Internal(map, key, text); }
bool MapAddInt64(int map, const char* key, int64_t value) {
  return F_DsMapAdd_Internal(map, key, value, true);
}
bool MapAddBool(int map, const char* key, bool value) { return AddBoolToDsMap(map, key, value); }
bool MapAddValue(int map, const char* key, RValue* value) { return F_DsMapAdd_Internal(map, key, value); }
void MapDestroy(int map) { DestroyDsMap(map); }

bool BundleFileExists(const char* name) { return LoadSave::BundleFileExists(name); }
bool SaveFileExists(const char* name) { return LoadSave::SaveFileExists(name); }
// Copies the whole path or nothing: a path of 9 characters needs a size of at least 10 for the
// terminator. On false, out is untouched; an empty path counts as failure.
bool CopyPath(char* out, int size, const std::string& path) {
  if (out == nullptr || size <= 0 || path.empty() || path.size() >= size_t(size)) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}
bool BundlePath(char* out, int size, const char* name) {
  return CopyPath(out, size, LoadSave::GetBundleFileName(name));
}
bool SavePath(char* out, int size, const char* name) {
  return CopyPath(out, size, LoadSave::GetSaveFileName(name));
}
bool DirectoryExists(const char* path) { return LoadSave::DirectoryExists(path); }
// The save-area prefix, copied into a runner allocation the caller frees.
const char* SavePrefix() { return QJStrDup(LoadSave::SavePrePend().c_str()); }

// Refuses a buffer too small for the encoding and its terminator.
bool Base64Encode(const unsigned char* data, size_t length, char* out, size_t size) {
  // Each started group of 3 bytes becomes 4 characters, and one further group of 4 is demanded to
  // hold the terminator: 3 bytes need a size of 8, since 7 / 4 - 1 = 0 is below 1 group. The test
  // for size < 4 comes first because size / 4 - 1 would otherwise wrap around to a huge unsigned
  // number.
  if (size < 4 || size / 4 - 1 < (length + 2) / 3) return false;
  base64_encode(data, length, out, size);
  return true;
}

// The new object is built in a local, so the old content of value is released only once its
// replacement exists.
void StructCreate(RValue* value) {
  RValue made;
  RValue_SetUndefined(&made);
  JS_StandardBuiltInObjectConstructor(made, nullptr, nullptr, 0, nullptr);
  FREE_RValue(value);
  *value = made;
}
// Gives null for a null pointer or any other kind of value, which turns the adders below into
// silent no-ops instead of errors.
QJObjectBase* StructOf(RValue* value) {
  return value != nullptr && value->Kind() == VALUE_OBJECT ? value->pObj : nullptr;
}
// As with the maps, the type of the third parameter picks the overload of Add, so these functions
// differ in little else.
void StructAddBool(RValue* object, const char* name, bool truth) {
  if (QJObjectBase* o = StructOf(object)) o->Add(name, truth, MEMBER_DEFAULT);
}
void StructAddDouble(RValue* object, const char* name, double number) {
  if (QJObjectBase* o = StructOf(object)) o->Add(name, number, MEMBER_DEFAULT);
}
void StructAddInt32(RValue* object, const char* name, int number) {
  if (QJObjectBase* o = StructOf(object)) o->Add(name, number, MEMBER_DEFAULT);
}
void StructAddInt64(RValue* object, const char* name, long long number) {
  if (QJObjectBase* o = StructOf(object)) o->Add(name, number, MEMBER_DEFAULT);
}
void StructAddValue(RValue* object, const char* name, RValue* value) {
  // A null value is ignored, whereas StructAddText turns a null text into an empty one and still
  // adds the member.
  if (QJObjectBase* o = StructOf(object); o != nullptr && value != nullptr)
    o->Add(name, *value, MEMBER_DEFAULT);
}
void StructAddText(RValue* object, const char* name, const char* text) {
  if (QJObjectBase* o = StructOf(object)) o->Add(name, text != nullptr ? text : "", MEMBER_DEFAULT);
}
// Null covers a value that is not a struct and a null name, as well as whatever FindValue answers
// when it finds nothing.
RValue* StructMember(RValue* object, const char* name) {
  QJObjectBase* o = StructOf(object);
  return o != nullptr && name != nullptr ? o->FindValue(name) : nullptr;
}
// Unlike StructOf, this reports a wrong kind as an error. index counts from 0 and the message from
// 1, so index 0 is shown as argument 1. Neither arguments nor index is checked.
RValue* StructArgument(RValue* arguments, int index, const char* function) {
  RValue& value = arguments[index];
  if (value.Kind() == VALUE_OBJECT) return &value;
  QJError("%s argument %d incorrect type (%s) expecting a struct (object)",
          function != nullptr ? function : "", index + 1, KindName(&value));
  return nullptr;
}

int32_t ArrayLength(const RValue* value) { return ArrayGetLength(value); }

// Fills at most `capacity` names in the order of the struct's member table;
// answers how many members it has.
int StructMemberNames(RValue* object, const char** names, int capacity) {
  QJObjectBase* o = StructOf(object);
  if (o == nullptr || o->m_qjvarsMap == nullptr) return 0;
  const StructVarsMap* map = o->m_qjvarsMap;
  int count = 0;
  // Walks the slots of the table, not its members: a hash of 0 marks an empty slot.
  for (int i = 0; i < map->capacity(); ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    if (element.hash == 0) continue;
    const char* name = Code_Variable_Find_Name(o, element.id);
    // Members without a name, or with one beginning "<u", are neither listed nor counted.
    if (name == nullptr || std::strncmp(name, "<u", 2) == 0) continue;
    // Counting goes on after the array is full, so a caller can pass null names to learn the size
    // and then call again. With 5 members and a capacity of 3, three names are written and the
    // answer is 5. The pointers are stored as found, without copying the text.
    if (names != nullptr && count < capacity) names[count] = name;
    ++count;
  }
  return count;
}

// The caller owns the mutex and must hand it back through DestroyMutex, which accepts null, as do
// the lock and unlock functions.
Mutex* CreateMutex(const char* name) { return new Mutex(name); }
void DestroyMutex(Mutex* mutex) { delete mutex; }
void LockMutex(Mutex* mutex) {
  if (mutex != nullptr) mutex->Lock();
}
void UnlockMutex(Mutex* mutex) {
  if (mutex != nullptr) mutex->Unlock();
}

// A copy of the buffer's used bytes in a runner allocation (none for an
// empty buffer); whether the buffer exists.
bool CopyBufferOut(int index, void** data, int* length) {
  // Both outputs are cleared first, so a missing or empty buffer leaves null and 0 rather than old
  // contents.
  if (data != nullptr) *data = nullptr;
  if (length != nullptr) *length = 0;
  if (g_pBufferMutex == nullptr) return false;
  // Held across lookup, size and copy, so that the three agree for code that takes the same lock.
  g_pBufferMutex->Lock();
  IBuffer* buffer = GetIBuffer(index);
  // With a null data pointer nothing is copied and length stays 0; the call then just tells
  // whether the buffer exists.
  if (buffer != nullptr && buffer->UsedSize() > 0 && data != nullptr) {
    *data = QJAlloc(size_t(buffer->UsedSize()));
    // The copy belongs to the caller, so it stays usable after the lock is released whatever
    // happens to the buffer.
    std::memcpy(*data, buffer->Data(), size_t(buffer->UsedSize()));
    if (length != nullptr) *length = buffer->UsedSize();
  }
  g_pBufferMutex->Unlock();
  // Only the pointer is compared here; the buffer itself must not be touched once the lock is
  // gone.
  return buffer != nullptr;
}

// Answers -1 when there is no such buffer or no buffer mutex yet; otherwise the result of the copy
// is passed on. It is kept in a local so that the lock can be released before returning.
int CopyIntoBuffer(int index, int offset, const unsigned char* data, int length, bool mayGrow, bool wrap) {
  if (g_pBufferMutex == nullptr) return -1;
  g_pBufferMutex->Lock();
  IBuffer* buffer = GetIBuffer(index);
  const int answer = buffer != nullptr ? IBuffer::CopyMemoryToBuffer(buffer, data, length, 0, length, offset,
                                                                     mayGrow, wrap, false)
                                       : -1;
  g_pBufferMutex->Unlock();
  return answer;
}

// type is cast without a check, so it must already be a valid eBuffer_Format number.
int NewBuffer(int size, int type, int alignment) {
  return CreateBuffer(size, eBuffer_Format(type), alignment);
}
IBuffer* BufferOf(int index) { return GetIBuffer(index); }
// This and BufferData accept null, so a failed BufferOf lookup can be passed straight in and gives
// 0 or null.
int BufferPosition(IBuffer* buffer) { return buffer != nullptr ? buffer->Position() : 0; }
unsigned char* BufferData(IBuffer* buffer) { return buffer != nullptr ? buffer->Data() : nullptr; }

// A function rather than a stored flag, so native code reads the value at the time of its call.
bool RunFromDevelopmentEnvironment() { return g_IsRunningFromIDE; }

// The cast drops the function's type, so the compiler cannot notice a function put in the wrong
// slot or changed in signature. Native code casts the slot back and relies on both.
template <typename F>
void Put(QJRunnerInterface& table, size_t slot, F function) {
  table.slots[slot] = reinterpret_cast<void*>(function);
}

}  // namespace

QJRunnerInterface Extension_BaseRunnerInterface() {
  // Zeroed first, so slots not filled below, such as 2, 33 to 38 and 54, stay null until start-up
  // adds to its copy.
  QJRunnerInterface table{};
  // Slot numbers are a contract with compiled libraries: a new service needs a free slot, and an
  // existing one must not move.
  Put(table, 0, &QJprintf);
  Put(table, 1, &ReleaseConsoleOutput);
  Put(table, 3, &QJError);
  Put(table, 4, &QJAlloc);
  Put(table, 5, &QJRealloc);
  Put(table, 6, &QJFree);
  Put(table, 7, &QJStrDup);
  Put(table, 8, &GetBool);
  Put(table, 9, &GetFloat);
  Put(table, 10, &GetReal);
  Put(table, 11, &GetInt32);
  Put(table, 12, &GetUint32);
  Put(table, 13, &GetInt64);
  Put(table, 14, &GetPtr);
  Put(table, 15, &GetPtrOrInt);
  Put(table, 16, &GetString);
  Put(table, 17, &BOOL_RValue);
  Put(table, 18, &RealOf);
  Put(table, 19, &PTR_RValue);
  Put(table, 20, &INT64_RValue);
  Put(table, 21, &INT32_RValue);
  Put(table, 22, &HASH_RValue);
  Put(table, 23, &SET_RValue);
  Put(table, 24, &GET_RValue);
  Put(table, 25, &CopyValue);
  Put(table, 26, &KindOf);
  Put(table, 27, &ReleaseValue);
  Put(table, kSlotCreateString, &CreateString);
  Put(table, 29, &CreateNumberArray);
  Put(table, 30, &FindScript);
  Put(table, 31, &PerformScript);
  Put(table, 32, &Code_Function_Find);
  Put(table, 39, &Timing_Time);
  Put(table, 40, &Sleep);
  Put(table, 41, &CreateMutex);
  Put(table, 42, &DestroyMutex);
  Put(table, 43, &LockMutex);
  Put(table, 44, &UnlockMutex);
  Put(table, kSlotAsyncEventWithMap, &PostMap);
  Put(table, kSlotAsyncEventWithMapBuffer, &PostMapAndBuffer);
  Put(table, kSlotCreateDsMap, &CreateDsMap);
  Put(table, kSlotDsMapAddNumber, &MapAddNumber);
  Put(table, kSlotDsMapAddText, &MapAddText);
  Put(table, kSlotDsMapAddInt64, &MapAddInt64);
  Put(table, 51, &CopyBufferOut);
  Put(table, 52, &CopyIntoBuffer);
  Put(table, 53, &NewBuffer);
  Put(table, 61, &BundleFileExists);
  Put(table, 62, &BundlePath);
  Put(table, 63, &SaveFileExists);
  Put(table, 64, &SavePath);
  Put(table, 65, &Base64Encode);
  Put(table, 71, &KindName);
  Put(table, 72, &MapAddBool);
  Put(table, 73, &MapAddValue);
  Put(table, 74, &MapDestroy);
  Put(table, kSlotStructCreate, &StructCreate);
  Put(table, kSlotStructAddBool, &StructAddBool);
  Put(table, kSlotStructAddDouble, &StructAddDouble);
  Put(table, kSlotStructAddInt32, &StructAddInt32);
  Put(table, kSlotStructAddRValue, &StructAddValue);
  Put(table, kSlotStructAddText, &StructAddText);
  Put(table, 84, &DirectoryExists);
  Put(table, 85, &BufferOf);
  Put(table, 86, &BufferPosition);
  Put(table, 87, &BufferData);
  Put(table, 88, &SavePrefix);
  // The same function as in kSlotStructAddInt32 (78); both slots must stay filled for libraries
  // using either.
  Put(table, 89, &StructAddInt32);
  Put(table, 90, &StructAddInt64);
  Put(table, 91, &StructMember);
  Put(table, 92, &StructMemberNames);
  Put(table, 93, &StructArgument);
  Put(table, kSlotRunFromIDE, &RunFromDevelopmentEnvironment);
  Put(table, 98, &ArrayLength);
  // Returned by value, so each caller gets its own table and additions to one do not show in
  // another.
  return table;
}
