/*
 * Builds the table of function pointers through which native extensions call back into the runner,
 * by taking the extension module's base table and filling further numbered slots. The slot number
 * is all that ties an entry to its caller, so an entry must stay at its index. Small wrappers
 * stand before some of the functions to turn away null names, pick the load or save whitelist, or
 * supply the HTTP connect timeout.
 */
#include "Files/Runner/RunnerInterfaceTable.h"

#include <cstdint>

#include "Files/Base/MessageWindow.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Extension/RunnerServices.h"
#include "Files/Function/DataStructures/ExtensionInterface.h"
#include "Files/Function/Misc/ExtensionQueries.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/IO/WhiteList.h"
#include "Files/Sprite/SpriteAdd.h"

namespace {

// A name the list already accepts is not added again, so repeated calls do not grow the list. A
// null name is ignored.
void AllowLoad(QJWhitelist* list, const char* name, bool directory) {
  if (name == nullptr) return;
  const bool present = directory ? IsDirectoryInWhitelist(list, name) : IsFilenameInWhiteList(list, name);
  if (!present) AddToWhiteList(list, name, directory);
}
void AllowLoadDirectory(const char* name) { AllowLoad(g_pLoadWhitelist, name, true); }
void AllowLoadFile(const char* name) { AllowLoad(g_pLoadWhitelist, name, false); }
void AllowSaveDirectory(const char* name) { AllowLoad(g_pSaveWhitelist, name, true); }
void AllowSaveFile(const char* name) { AllowLoad(g_pSaveWhitelist, name, false); }
bool LoadDirectoryAllowed(const char* name) {
  return name != nullptr && IsDirectoryInWhitelist(g_pLoadWhitelist, name);
}
bool SaveFileAllowed(const char* name) {
  return name != nullptr && IsFilenameInWhiteList(g_pSaveWhitelist, name);
}
// Unlike AllowLoad, this adds without looking for the name first and lets the caller choose
// between file and directory.
void AddLoadEntry(const char* name, bool directory) {
  if (name != nullptr) AddToWhiteList(g_pLoadWhitelist, name, directory);
}

// The cast drops the signature, so the compiler cannot check that a function suits its slot.
template <typename F>
void Put(QJRunnerInterface& table, size_t slot, F function) {
  table.slots[slot] = reinterpret_cast<void*>(function);
}

// The timeout is fetched at each call rather than stored when the table is built.
int32_t HttpGet(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData) {
  return LoadSave::HTTP_Get(url, process, cleanup, userData, LoadSave::HTTP_ConnectTimeout());
}
int32_t HttpPost(const char* url, const char* postText, HttpProcessCallback process,
                 HttpCleanupCallback cleanup, void* userData) {
  return LoadSave::HTTP_Post(url, postText, process, cleanup, userData, LoadSave::HTTP_ConnectTimeout());
}
int32_t HttpRequest(const char* url, const char* method, const char* headerText, const void* body,
                    HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                    int64_t bodyLength) {
  return LoadSave::HTTP_Request(url, method, headerText, body, process, cleanup, userData,
                                LoadSave::HTTP_ConnectTimeout(), bodyLength);
}

}  // namespace

QJRunnerInterface Runner_InterfaceTable() {
  QJRunnerInterface table = Extension_BaseRunnerInterface();
  Put(table, 2, &MessageWindow_Show);
  Put(table, 33, &HttpGet);
  Put(table, 34, &HttpPost);
  Put(table, 35, &HttpRequest);
  Put(table, 36, &ASYNCFunc_SpriteAdd);
  Put(table, 37, &ASYNCFunc_SpriteCleanup);
  // This slot holds the address of a variable, not a function, so readers see later changes to
  // g_LiveConnection.
  table.slots[kSlotLiveConnection] = &g_LiveConnection;
  Put(table, 56, &dsListCreate);
  Put(table, 57, &dsMapAddList);
  Put(table, 58, &dsListAddMap);
  Put(table, 59, &dsMapClear);
  Put(table, 60, &dsListClear);
  Put(table, 66, &dsListAddInt64);
  Put(table, 67, &AllowLoadDirectory);
  Put(table, 68, &AllowLoadFile);
  Put(table, 69, &AllowSaveDirectory);
  Put(table, 70, &AllowSaveFile);
  Put(table, 81, &LoadDirectoryAllowed);
  Put(table, 82, &SaveFileAllowed);
  Put(table, 83, &AddLoadEntry);
  Put(table, 94, &extOptGetRValue);
  Put(table, 95, &extOptGetString);
  Put(table, 96, &extOptGetReal);
  Put(table, 99, &extGetVersion);
  return table;
}
