// The zip save pipeline: every source loaded by an asynchronous buffer load
// (main thread), the archive built in memory by libzip on a job-manager
// worker, then written by an asynchronous buffer save (main thread). The
// worker only sees bytes the object owns, never the buffer table.
#include <zip.h>

#include <cstdint>
#include <cstring>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/File/ZipFile.h"
#include "Files/Run/JobManager.h"

namespace {

void PostOutcome(const QJZipFile* zip, int status) {
  CreateAsynEventWithDSMap(
      CreateDsMap(2, "id", double(zip->m_SaveId), nullptr, "status", double(status), nullptr),
      kAsyncSaveLoadSubtype);
}

// Main thread: the save is over; the object may be collected again.
void EndSave(QJZipFile* zip) {
  for (QJZipFile::Entry& entry : zip->m_Entries) {
    entry.bytes = {};
    entry.loaded = false;
  }
  zip->m_Archive = {};
  zip->m_Saving = false;
  RemoveGlobalObject(zip);
}

void Fail(QJZipFile* zip) {
  PostOutcome(zip, -1);
  EndSave(zip);
}

// The archive written (or not): the one event of the save.
int ArchiveWritten(HTTP_REQ_CONTEXT* context, void* user, int*) {
  auto* save = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  auto* zip = static_cast<QJZipFile*>(user);
  if (save->m_Success == 0) {
    dbg_csol->Output("Couldn't write file: %s\n", zip->m_OutputName.c_str());
    zip->m_Status = -1;
  }
  PostOutcome(zip, zip->m_Status);
  EndSave(zip);
  return 0;
}

// Main thread: the built archive handed to an asynchronous save, which takes
// its own copy of the bytes, so the buffer goes at once.
void SaveArchiveJob(int64_t user) {
  auto* zip = reinterpret_cast<QJZipFile*>(user);
  // The worker's console line, written here so only the main thread writes.
  if (!zip->m_Message.empty()) dbg_csol->Output("%s", zip->m_Message.c_str());
  zip->m_Message.clear();
  if (zip->m_Status != 0) {
    Fail(zip);
    return;
  }
  const int buffer = CreateBuffer(static_cast<int>(zip->m_Archive.size()), eBuffer_Format_Grow, 1);
  IBuffer* bytes = buffer >= 0 ? GetIBuffer(buffer) : nullptr;
  int id = -1;
  if (bytes != nullptr) {
    bytes->Write(zip->m_Archive.data(), 1, zip->m_Archive.size());
    id = BufferSaveAsync(buffer, zip->m_OutputName.c_str(), 0, -1, ArchiveWritten, 0, zip, true, nullptr);
  }
  if (buffer >= 0) FreeIBuffer(buffer);
  if (id < 0) {
    dbg_csol->Output("Couldn't write file: %s\n", zip->m_OutputName.c_str());
    Fail(zip);
  }
}

// The archive's bytes, built from the loaded entries; false (with the
// console line in `message`) when libzip refused any step or entry.
bool BuildArchive(QJZipFile* zip, std::string& message) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = target != nullptr ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    if (target != nullptr) zip_source_free(target);
    message = "Couldn't start creation of zip: " + zip->m_OutputName + "\n";
    return false;
  }
  // The target outlives the archive's close, which writes into it.
  zip_source_keep(target);
  bool whole = true;
  for (const QJZipFile::Entry& entry : zip->m_Entries) {
    if (!entry.loaded) continue;
    zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (data == nullptr || zip_file_add(archive, entry.path.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
      if (data != nullptr) zip_source_free(data);
      // A refused entry (a repeated path, for one) makes the archive
      // incomplete, which the event must say.
      whole = false;
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(target);
    message = "Couldn't finish creation of zip: " + zip->m_OutputName + "\n";
    return false;
  }
  zip_stat_t info;
  bool read = zip_source_stat(target, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0 &&
              zip_source_open(target) == 0;
  if (read) {
    zip->m_Archive.resize(static_cast<size_t>(info.size));
    read = zip_source_read(target, zip->m_Archive.data(), info.size) == static_cast<zip_int64_t>(info.size);
    zip_source_close(target);
  }
  zip_source_free(target);
  if (!read) message = "Couldn't finish creation of zip: " + zip->m_OutputName + "\n";
  return read && whole;
}

// Worker: the archive built; the rest happens on the main thread.
void CompressJob(int64_t user) {
  auto* zip = reinterpret_cast<QJZipFile*>(user);
  if (!BuildArchive(zip, zip->m_Message)) zip->m_Status = -1;
  for (QJZipFile::Entry& entry : zip->m_Entries) entry.bytes = {};
  if (g_pJobMan->AddNewJob(SaveArchiveJob, nullptr, user, -1, nullptr, 0, true) < 0) {
    // Nothing left to end the save on the main thread: report it from here
    // and leave the object held (freeing it here would race the collector).
    dbg_csol->Output("Unable to start job to write zip file %s\n", zip->m_OutputName.c_str());
    PostOutcome(zip, -1);
    zip->m_Saving = false;
  }
}

// Main thread, once per source file.
int SourceLoaded(HTTP_REQ_CONTEXT* context, void* user, int*) {
  auto* load = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  auto* zip = static_cast<QJZipFile*>(user);
  const SAsyncBuffer* file = load->m_pEntries;
  if (file == nullptr) {
    dbg_csol->Output("Couldn't load file <unknown> to add to zip\n");
    zip->m_Status = -1;
  } else {
    AsyncBuffers_ReleaseReferences(file);
    const auto index = static_cast<size_t>(file->m_CallerValue);
    IBuffer* buffer = GetIBuffer(file->m_BufferIndex);
    if (load->m_Success == 0) {
      dbg_csol->Output("Couldn't load file: %s to add to zip: %s\n", file->m_FileName.c_str(),
                       zip->m_OutputName.c_str());
      zip->m_Status = -1;
    } else if (buffer == nullptr || index >= zip->m_Entries.size()) {
      dbg_csol->Output("Couldn't load file: %s, as buffer %d no longer exists\n", file->m_FileName.c_str(),
                       file->m_BufferIndex);
      zip->m_Status = -1;
    } else {
      QJZipFile::Entry& entry = zip->m_Entries[index];
      entry.bytes.assign(buffer->Data(), buffer->Data() + buffer->UsedSize());
      entry.loaded = true;
    }
    if (buffer != nullptr) FreeIBuffer(file->m_BufferIndex);
  }
  if (--zip->m_Pending != 0) return 0;
  if (zip->m_Status != 0 || g_pJobMan == nullptr ||
      g_pJobMan->AddNewJob(CompressJob, nullptr, reinterpret_cast<int64_t>(zip), -1, nullptr, 0, false) < 0) {
    Fail(zip);
  }
  return 0;
}

}  // namespace

int ZipFile_Save(QJZipFile* zip, const char* outputName) {
  AddGlobalObject(zip);
  zip->m_OutputName = outputName;
  zip->m_Saving = true;
  zip->m_Status = 0;
  zip->m_SaveId = -1;
  zip->m_Archive = {};
  zip->m_Message.clear();
  zip->m_Pending = static_cast<int32_t>(zip->m_Entries.size());
  // Counted before any load starts: a load may end before the next starts.
  const size_t count = zip->m_Entries.size();
  for (size_t index = 0; index < count; ++index) {
    QJZipFile::Entry& entry = zip->m_Entries[index];
    entry.bytes = {};
    entry.loaded = false;
    const int buffer = CreateBuffer(0, eBuffer_Format_Grow, 1);
    const int id = buffer < 0 ? -1
                              : BufferLoadAsync(buffer, entry.source.c_str(), 0, -1, SourceLoaded,
                                                static_cast<long>(index), zip, true, nullptr);
    if (id < 0) {
      --zip->m_Pending;
      if (buffer >= 0) FreeIBuffer(buffer);
      continue;
    }
    if (zip->m_SaveId < 0) zip->m_SaveId = id;
  }
  if (zip->m_SaveId < 0) {
    zip->m_Saving = false;
    RemoveGlobalObject(zip);
    return -1;
  }
  return zip->m_SaveId;
}
