// The request record of an asynchronous save or load: its file work, run by
// the asynchronous pass, and the event map of its outcome.
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/DataStructures/DsService.h"
#include "Files/IO/LoadSave.h"

namespace {

// A whole file read into a memory-manager block.
struct FileBytes {
  char* data = nullptr;
  int length = 0;
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() { MemoryManager::Free(data); }
  bool ReadSave(const std::string& name) {
    data = LoadSave::ReadSaveFile(name.c_str(), &length);
    return data != nullptr;
  }
  bool ReadBundle(const std::string& name) {
    data = LoadSave::ReadBundleFile(name.c_str(), &length);
    return data != nullptr;
  }
};

// The group folder copy first (save area, then bundle), then the bare name
// (save area when it is there, else bundle). False when every read failed
// or the save-area copy that exists could not be read.
bool ReadLoadEntry(const std::string& grouped, const std::string& bare, FileBytes& file) {
  if (LoadSave::SaveFileExists(grouped.c_str())) return file.ReadSave(grouped);
  if (file.ReadBundle(grouped)) return true;
  if (LoadSave::SaveFileExists(bare.c_str())) return file.ReadSave(bare);
  return file.ReadBundle(bare);
}

}  // namespace

void AsyncBuffers_Free(SAsyncBuffer* entries) {
  while (entries != nullptr) {
    SAsyncBuffer* next = entries->m_pNext;
    delete entries;
    entries = next;
  }
}

void AsyncBuffers_ReleaseReferences(const SAsyncBuffer* entries) {
  for (const SAsyncBuffer* entry = entries; entry != nullptr; entry = entry->m_pNext) {
    const int index = entry->m_BufferIndex;
    if (index < 0 || index >= BufferManager_GetBufferCount()) {
      dbg_csol->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
      continue;
    }
    IBuffer* buffer = GetIBuffer(index);
    if (buffer == nullptr) {
      dbg_csol->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
      continue;
    }
    if (--buffer->m_RefCount < 0) dbg_csol->Output("Decrementing buffer ref count to less than zero\n");
  }
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(bool save, SAsyncBuffer* entries,
                                                         const char* groupName, bool byGroupEnd,
                                                         HttpProcessCallback callback, void* userData)
    : HTTP_REQ_CONTEXT(nullptr, 0, callback != nullptr ? callback : AsyncSaveLoadCreateUpdateMap, nullptr,
                       nullptr, false),
      m_pEntries(entries),
      m_GroupName(groupName != nullptr ? groupName : "default"),
      m_Save(save),
      m_ByGroupEnd(byGroupEnd),
      m_NoFolder(m_GroupName.empty()),
      m_pAsyncUserData(userData) {
  // The pass hands the base record's user data to the completion callback.
  m_pUserData = userData;
  m_pPoll = Process;
  m_State = HTTP_STATE_IN_PROGRESS;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() { AsyncBuffers_Free(m_pEntries); }

void ASYNC_SAVE_LOAD_REQ_CONTEXT::Process(HTTP_REQ_CONTEXT* context) {
  auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  if (request->m_State == HTTP_STATE_FINISHED) return;
  if (request->m_Save) {
    request->SaveFiles();
  } else {
    request->LoadFiles();
  }
  request->m_State = HTTP_STATE_FINISHED;
}

void ASYNC_SAVE_LOAD_REQ_CONTEXT::SaveFiles() {
  const std::string folder = m_NoFolder ? std::string() : LoadSave::GetSaveFileName(m_GroupName.c_str());
  for (SAsyncBuffer* entry = m_pEntries; entry != nullptr; entry = entry->m_pNext) {
    const std::string path = folder.empty() ? entry->m_FileName : folder + "/" + entry->m_FileName;
    // A name that leads out of the save area is refused by the file layer:
    // a failed file like any other.
    const char* bytes = reinterpret_cast<const char*>(entry->m_Bytes.data());
    if (!LoadSave::WriteFile(path.c_str(), bytes, static_cast<int>(entry->m_Bytes.size()), this,
                             m_pAsyncUserData)) {
      m_Success = 0;
    }
  }
}

void ASYNC_SAVE_LOAD_REQ_CONTEXT::LoadFiles() {
  for (SAsyncBuffer* entry = m_pEntries; entry != nullptr; entry = entry->m_pNext) {
    if (entry->m_Skip) continue;
    const std::string grouped = m_NoFolder ? entry->m_FileName : m_GroupName + "/" + entry->m_FileName;
    FileBytes file;
    if (!ReadLoadEntry(grouped, entry->m_FileName, file)) {
      m_Success = 0;
      continue;
    }
    if (IBuffer* buffer = GetIBuffer(entry->m_BufferIndex)) {
      IBuffer::CopyMemoryToBuffer(buffer, reinterpret_cast<const unsigned char*>(file.data), file.length, 0,
                                  entry->m_Size, entry->m_Offset, true, false, false);
    }
  }
}

int AsyncSaveLoadCreateUpdateMap(HTTP_REQ_CONTEXT* context, void*, int* mapIndex) {
  auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  if (!request->m_Save) AsyncBuffers_ReleaseReferences(request->m_pEntries);
  *mapIndex = CreateDsMap(3, "id", double(request->m_ID), nullptr, "status", double(request->m_Success),
                          nullptr, "error", double(request->m_Error), nullptr);
  return kAsyncSaveLoadSubtype;
}
