// Saving buffers to files and loading files into buffers without waiting:
// each call answers a request id at once; the request is a record on the
// pending-request list (HttpRequest.h) whose per-pass routine does all its
// file work on the main thread, and the same pass delivers the outcome as
// the asynchronous save/load event (a map of "id", "status" and "error").
// A group collects several files into one request and names the folder of
// the save area they live in ("default" outside a group; the empty name is
// the save area's top level).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/AsyncEvent/HttpRequest.h"

// The asynchronous save/load event subtype.
constexpr int kAsyncSaveLoadSubtype = 72;

// One file of a request; a request's entries form a singly linked list.
struct SAsyncBuffer {
  SAsyncBuffer* m_pNext = nullptr;
  int m_BufferIndex = -1;
  std::string m_FileName;
  std::vector<unsigned char> m_Bytes;  // a save's snapshot; empty for a load
  // Save: bytes copied. Load: file bytes to copy into the buffer (negative:
  // the whole file).
  int m_Size = 0;
  // Save: where in the buffer the bytes were taken. Load: where they go.
  int m_Offset = 0;
  long m_CallerValue = 0;  // kept for the caller's callback
  bool m_Skip = false;     // loads pass over it; nothing on the desktop sets it
};

// Deletes a list of entries.
void AsyncBuffers_Free(SAsyncBuffer* entries);
// Each entry's buffer gives back the reference a load took. A bad index or
// a count going below zero is reported on the debug console.
void AsyncBuffers_ReleaseReferences(const SAsyncBuffer* entries);

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
 public:
  // Links the record at the head of the pending list (it takes the next id)
  // and owns entries from then on. A null callback is
  // AsyncSaveLoadCreateUpdateMap.
  ASYNC_SAVE_LOAD_REQ_CONTEXT(bool save, SAsyncBuffer* entries, const char* groupName, bool byGroupEnd,
                              HttpProcessCallback callback, void* userData);
  ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

  // The per-pass routine: every file of the request at once, then finished.
  static void Process(HTTP_REQ_CONTEXT* context);

  SAsyncBuffer* m_pEntries = nullptr;
  std::string m_GroupName;
  bool m_Save = false;
  int32_t m_Success = 1;  // 0 once any file failed
  int32_t m_Error = 0;
  bool m_ByGroupEnd = false;
  bool m_NoFolder = false;  // the group name is empty
  void* m_pAsyncUserData = nullptr;

 private:
  void SaveFiles();
  void LoadFiles();
};

// The default completion: a load gives back the buffer references its
// entries held; the event map holds "id", "status" and "error". Answers 72.
int AsyncSaveLoadCreateUpdateMap(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);

// Queue a save (a snapshot of the buffer's used bytes from offset, size
// bytes or to the end when negative or too long) or a load (size file bytes,
// negative for all, copied to offset; the buffer holds one more reference
// until the event is built). Grouped calls join the pending lists: while a
// group is open they answer -1 and the group's end makes the request;
// otherwise the pending list is made a request at once. Answers the request
// id, or -1 after a script error ("mixing async save and loads in the same
// group", "Illegal Buffer Index %d", or the bundle mix of a load group). A
// null group name is "default". The last flag is not used.
int BufferSaveAsync(int buffer, const char* fileName, int offset, int size, HttpProcessCallback callback,
                    long callerValue, void* userData, bool grouped, const char* groupName,
                    bool unused = false);
int BufferLoadAsync(int buffer, const char* fileName, int offset, int size, HttpProcessCallback callback,
                    long callerValue, void* userData, bool grouped, const char* groupName,
                    bool unused = false);
// Makes the request of a list of entries (clearPending: the pending lists
// are emptied first; their entries are the caller's list). A load list of
// two or more files is refused when one of them is in the bundle: "Do not mix
// buffer loads from bundle and savedata in one group." is raised, the entries
// are freed and their buffer references given back, and -1 is answered.
int KickAsyncBuffer(bool save, SAsyncBuffer* entries, const char* groupName, bool byGroupEnd,
                    HttpProcessCallback callback, void* userData, bool clearPending);

bool IsInBufferGroupOperation();
// "buffer_async_group_begin": raises "only one buffer group at a time" or
// the whitespace-or-slash message, else opens the group.
void BufferAsyncGroup_Begin(const char* name);
// "buffer_async_group_end": the request id of the group's files, or -1 after
// "no matching buffer_group_begin", "no content in group to save" or a
// refused kick (the group stays open then).
int BufferAsyncGroup_End();

// Group option settings ("buffer_async_group_option"). Apart from the
// account index, which every group end sets back to -1, nothing on the
// desktop reads them.
extern std::string g_SaveSubTitle;
extern std::string g_SaveSlotTitle;
extern std::string g_PS4_TitleId;
extern std::string g_PS4_Fingerprint;
extern std::string g_PS5_TitleId;
extern std::string g_PS5_Fingerprint;
extern bool g_ShowSaveDialogs;
extern bool g_PS5NoSpaceDialog;
extern bool g_PS5RetrySaveWhenNoSpace;
extern int32_t g_PadSaveIndex;
extern int32_t g_SaveSlotSize;
extern int32_t g_PSNOutofspaceMessage;
extern int32_t g_AccountId;
extern int32_t g_PS_Create_Backup;

// Closes the group, drops the pending entries (giving back load references)
// and sets every option back (tests, shutdown).
void BufferAsync_Reset();
