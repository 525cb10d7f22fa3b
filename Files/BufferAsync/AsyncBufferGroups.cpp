// Queuing asynchronous saves and loads: the pending lists of the open group,
// the requests they become, and the group's begin and end.
#include <algorithm>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Code/ScriptError.h"
#include "Files/IO/LoadSave.h"

std::string g_SaveSubTitle;
std::string g_SaveSlotTitle;
std::string g_PS4_TitleId;
std::string g_PS4_Fingerprint;
std::string g_PS5_TitleId;
std::string g_PS5_Fingerprint;
bool g_ShowSaveDialogs = true;
bool g_PS5NoSpaceDialog = true;
bool g_PS5RetrySaveWhenNoSpace = true;
int32_t g_PadSaveIndex = -1;
int32_t g_SaveSlotSize = -1;
int32_t g_PSNOutofspaceMessage = 0;
int32_t g_AccountId = -1;
int32_t g_PS_Create_Backup = 0;

namespace {

// Stands in for a null name only; an empty name is passed on as it is.
constexpr const char* kDefaultGroup = "default";

// The open group and its pending entries, newest first. Main thread only.
struct PendingGroup {
  bool open = false;
  std::string name;
  SAsyncBuffer* saves = nullptr;
  SAsyncBuffer* loads = nullptr;
  SAsyncBuffer* deletes = nullptr;  // nothing fills it on the desktop
};

PendingGroup& Pending() {
  static PendingGroup group;
  return group;
}

// Putting the new entry in front means that files queued as a, b are worked through as b, a.
void PushEntry(SAsyncBuffer*& list, SAsyncBuffer* entry) {
  entry->m_pNext = list;
  list = entry;
}

// Callers ask this before they allocate an entry or take a reference, so a refusal leaves nothing
// to undo.
bool MixingRaised(const SAsyncBuffer* other, const SAsyncBuffer* deletes) {
  if (other == nullptr && deletes == nullptr) return false;
  QJError("mixing async save and loads in the same group");
  return true;
}

IBuffer* AsyncTargetBuffer(int index) {
  IBuffer* buffer = GetIBuffer(index);
  if (buffer == nullptr) QJError("Illegal Buffer Index %d", index);
  return buffer;
}

int CountEntries(const SAsyncBuffer* entries) {
  int count = 0;
  for (; entries != nullptr; entries = entries->m_pNext) ++count;
  return count;
}

// A load group of several files must come from the save area alone.
bool LoadMixesBundle(const SAsyncBuffer* entries) {
  const int count = CountEntries(entries);
  bool bundled = false;
  if (count >= 2) {
    // One bundled file settles the answer and ends the scan, so the count logged below is 0 or 1,
    // not a total. A single-file list skips the scan and may come from either place.
    for (const SAsyncBuffer* entry = entries; entry != nullptr && !bundled; entry = entry->m_pNext) {
      dbg_csol->Output("LOAD: checking file %s\n", entry->m_FileName.c_str());
      bundled = LoadSave::BundleFileExists(entry->m_FileName.c_str());
    }
  }
  dbg_csol->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, bundled ? 1 : 0);
  return bundled;
}

// The references go back first because that walk reads the buffer index out of each entry. Saves
// took none: they hold a copy of the bytes.
void DropEntries(SAsyncBuffer*& list, bool loads) {
  if (loads) AsyncBuffers_ReleaseReferences(list);
  AsyncBuffers_Free(list);
  list = nullptr;
}

}  // namespace

int KickAsyncBuffer(bool save, SAsyncBuffer* entries, const char* groupName, bool byGroupEnd,
                    HttpProcessCallback callback, void* userData, bool clearPending) {
  // The caller's list is usually the pending list itself. Emptying the heads before the bundle
  // check means that neither outcome leaves them pointing at entries that are about to be freed or
  // owned by a request.
  if (clearPending) {
    PendingGroup& pending = Pending();
    pending.saves = pending.loads = pending.deletes = nullptr;
  }
  if (!save && LoadMixesBundle(entries)) {
    // The entries are dropped with their references, so their buffers can
    // still be deleted.
    AsyncBuffers_ReleaseReferences(entries);
    AsyncBuffers_Free(entries);
    QJError("Do not mix buffer loads from bundle and savedata in one group.");
    return -1;
  }
  // Held while the constructor links the record into the pending list and takes its id, and while
  // that id is read back. The file checks above stay outside the lock.
  HTTP_AutoMutex lock;
  auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(save, entries, groupName, byGroupEnd, callback, userData);
  return request->m_ID;
}

int BufferSaveAsync(int buffer, const char* fileName, int offset, int size, HttpProcessCallback callback,
                    long callerValue, void* userData, bool grouped, const char* groupName, bool) {
  PendingGroup& pending = Pending();
  // An ungrouped save never touches the pending lists, so it may run beside a group of loads.
  if (grouped && MixingRaised(pending.loads, pending.deletes)) return -1;
  IBuffer* source = AsyncTargetBuffer(buffer);
  if (source == nullptr) return -1;
  // The bytes are taken now: later changes to the buffer do not reach the file.
  const int used = source->UsedSize();
  const int from = std::clamp(offset, 0, used);
  // With 100 used bytes, offset 90 and size 20 the sum 110 is too long and 10 bytes are taken;
  // offset 150 is clamped to 100 and gives an empty file. The 64-bit sum keeps a huge size from
  // overflowing.
  const int length = size < 0 || int64_t(from) + size > used ? used - from : size;
  auto* entry = new SAsyncBuffer;
  entry->m_BufferIndex = buffer;
  entry->m_FileName = fileName != nullptr ? fileName : "";
  entry->m_Bytes.assign(source->Data() + from, source->Data() + from + length);
  entry->m_Size = length;
  entry->m_Offset = from;
  entry->m_CallerValue = callerValue;
  const char* group = groupName != nullptr ? groupName : kDefaultGroup;
  // Makes a request of its own even while a group is open, and leaves that group's entries alone.
  if (!grouped) return KickAsyncBuffer(true, entry, group, false, callback, userData, false);
  PushEntry(pending.saves, entry);
  // Here -1 means queued, not failed. The callback, user data and group name given are not kept:
  // the group's end passes its own name and the default completion.
  if (pending.open) return -1;
  // Entries stay pending only while a group is open, so the list holds just the one pushed above.
  return KickAsyncBuffer(true, pending.saves, group, false, callback, userData, true);
}

int BufferLoadAsync(int buffer, const char* fileName, int offset, int size, HttpProcessCallback callback,
                    long callerValue, void* userData, bool grouped, const char* groupName, bool) {
  PendingGroup& pending = Pending();
  if (grouped && MixingRaised(pending.saves, pending.deletes)) return -1;
  // Both refusals come before the reference is taken, so an error here leaves the buffer's count
  // unchanged.
  IBuffer* target = AsyncTargetBuffer(buffer);
  if (target == nullptr) return -1;
  // Held until the event map is built: "buffer_delete" refuses it meanwhile.
  ++target->m_RefCount;
  auto* entry = new SAsyncBuffer;
  entry->m_BufferIndex = buffer;
  entry->m_FileName = fileName != nullptr ? fileName : "";
  entry->m_Size = size;
  entry->m_Offset = offset;
  entry->m_CallerValue = callerValue;
  const char* group = groupName != nullptr ? groupName : kDefaultGroup;
  if (!grouped) return KickAsyncBuffer(false, entry, group, false, callback, userData, false);
  PushEntry(pending.loads, entry);
  if (pending.open) return -1;
  // A list of one file is never refused for bundle mixing, so this load may come from the bundle.
  return KickAsyncBuffer(false, pending.loads, group, false, callback, userData, true);
}

bool IsInBufferGroupOperation() { return Pending().open; }

void BufferAsyncGroup_Begin(const char* name) {
  PendingGroup& pending = Pending();
  if (pending.open) {
    QJError("only one buffer group at a time");
    return;
  }
  // Null becomes the empty name here, not the default one, so such a group works at the top level
  // of the save area. The name serves as a folder, hence no slashes.
  const char* text = name != nullptr ? name : "";
  if (std::strpbrk(text, " \t\r\n\\/") != nullptr) {
    QJError("Group name should not contain whitespace or slash characters.");
    return;
  }
  pending.open = true;
  pending.name = text;
}

int BufferAsyncGroup_End() {
  PendingGroup& pending = Pending();
  if (!pending.open) {
    QJError("no matching buffer_group_begin");
    return -1;
  }
  bool save = false;
  SAsyncBuffer* list = nullptr;
  // The mixing check lets grouped calls fill only one of saves and loads, so the order of these
  // tests does not decide between them.
  if (pending.loads != nullptr) {
    list = pending.loads;
  } else if (pending.saves != nullptr) {
    save = true;
    list = pending.saves;
  } else if (pending.deletes != nullptr) {
    list = pending.deletes;
  } else {
    QJError("no content in group to save");
    return -1;
  }
  const int id = KickAsyncBuffer(save, list, pending.name.c_str(), true, nullptr, nullptr, true);
  // By now the kick has emptied the pending lists and freed the entries, so ending the group again
  // without queuing more raises the "no content" error.
  if (id < 0) return -1;  // refused: the group stays open
  g_AccountId = -1;
  pending.open = false;
  pending.name.clear();
  return id;
}

// Requests already made are not touched; only entries still waiting in a group are dropped. The
// option values set here must match the initialisers at the top of the file.
void BufferAsync_Reset() {
  PendingGroup& pending = Pending();
  DropEntries(pending.saves, false);
  DropEntries(pending.loads, true);
  DropEntries(pending.deletes, false);
  pending.open = false;
  pending.name.clear();
  g_SaveSubTitle.clear();
  g_SaveSlotTitle.clear();
  g_PS4_TitleId.clear();
  g_PS4_Fingerprint.clear();
  g_PS5_TitleId.clear();
  g_PS5_Fingerprint.clear();
  g_ShowSaveDialogs = g_PS5NoSpaceDialog = g_PS5RetrySaveWhenNoSpace = true;
  g_PadSaveIndex = g_SaveSlotSize = g_AccountId = -1;
  g_PSNOutofspaceMessage = g_PS_Create_Backup = 0;
}
