#include "Files/Function/File/UnzipAsync.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/File/FileSupport.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/JobManager.h"
#include "Files/Unzip/Unzip.h"
#include "Files/Unzip/ZipPaths.h"

namespace {

// One request, owned by whichever step holds it; the step that posts the
// event deletes it. The worker sees only this record, never the buffer table.
struct UnzipRequest {
  int id = -1;
  std::string archivePath;
  std::string destination;
  std::vector<char> archive;
  std::vector<UnzipEntry> entries;
  std::vector<std::string> messages;  // worker-side console lines, written on the main thread
  int status = 0;
};

void Finish(std::unique_ptr<UnzipRequest> request) {
  for (const std::string& line : request->messages) dbg_csol->Output("%s", line.c_str());
  CreateAsynEventWithDSMap(
      CreateDsMap(2, "id", double(request->id), nullptr, "status", double(request->status), nullptr),
      kAsyncSaveLoadSubtype);
}

void Fail(std::unique_ptr<UnzipRequest> request) {
  request->status = -1;
  Finish(std::move(request));
}

// Main thread: every entry written (empty files made, folders created), then
// the event.
void WriteFilesJob(int64_t user) {
  std::unique_ptr<UnzipRequest> request(reinterpret_cast<UnzipRequest*>(user));
  for (const UnzipEntry& entry : request->entries) {
    bool written = entry.directory
                       ? ForceDirectories(entry.path.c_str())
                       : (LoadSave::EnsureDirectoryIsCreated(entry.path),
                          LoadSave::WriteFileAt(entry.path, entry.bytes.data(), entry.bytes.size()));
    if (!written) {
      dbg_csol->Output("Couldn't write file: %s\n", entry.path.c_str());
      request->status = -1;
      continue;
    }
    const unsigned int mode = Unzip_EntryMode(entry.attributes);
    if (mode != 0) ::chmod(entry.path.c_str(), mode);
  }
  Finish(std::move(request));
}

std::string Line(const char* format, const std::string& a, const std::string& b = {}) {
  char text[2300];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

// The whole entry; false when it cannot be opened or reads short. The size
// libzip states is checked against what the entry really holds, so a forged
// size only costs a failed read.
bool ReadEntry(zip_t* archive, zip_uint64_t index, std::vector<char>& bytes) {
  zip_stat_t info;
  if (zip_stat_index(archive, index, 0, &info) != 0 || (info.valid & ZIP_STAT_SIZE) == 0) return false;
  if (info.size == 0) return true;
  if (info.size > (1u << 30)) return false;
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) return false;
  bytes.resize(static_cast<size_t>(info.size));
  const bool whole = zip_fread(file, bytes.data(), info.size) == static_cast<zip_int64_t>(info.size);
  zip_fclose(file);
  return whole;
}

// Worker: the archive unpacked into memory; failures too go through the main
// thread, which writes the console lines.
void DecompressJob(int64_t user) {
  UnzipRequest* request = reinterpret_cast<UnzipRequest*>(user);
  if (!UnzipAsync_Unpack(request->archive, request->archivePath, request->destination, request->entries,
                         request->messages))
    request->status = -1;
  request->archive = {};
  if (g_pJobMan->AddNewJob(WriteFilesJob, nullptr, user, -1, nullptr, 0, true) < 0) {
    std::unique_ptr<UnzipRequest> back(request);
    back->messages.push_back(Line("Unable to start job to write files from zip %s\n", back->archivePath));
    Fail(std::move(back));
  }
}

// Main thread, when the archive's load ends. Answers no subtype: the load
// itself is not reported, only the extraction.
int ArchiveLoaded(HTTP_REQ_CONTEXT* context, void* user, int*) {
  auto* load = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  std::unique_ptr<UnzipRequest> request(static_cast<UnzipRequest*>(user));
  request->id = load->m_ID;
  const int index = load->m_pEntries != nullptr ? load->m_pEntries->m_BufferIndex : -1;
  AsyncBuffers_ReleaseReferences(load->m_pEntries);
  IBuffer* buffer = index >= 0 ? GetIBuffer(index) : nullptr;
  if (load->m_Success != 0 && buffer != nullptr) {
    const unsigned char* bytes = buffer->Data();
    request->archive.assign(bytes, bytes + buffer->UsedSize());
  }
  if (buffer != nullptr) FreeIBuffer(index);
  if (load->m_Success == 0 || buffer == nullptr) {
    dbg_csol->Output("Couldn't load zip file: %s\n", request->archivePath.c_str());
    Fail(std::move(request));
    return 0;
  }
  UnzipRequest* raw = request.release();
  if (g_pJobMan == nullptr || g_pJobMan->AddNewJob(DecompressJob, nullptr, reinterpret_cast<int64_t>(raw), -1,
                                                   nullptr, 0, false) < 0) {
    Fail(std::unique_ptr<UnzipRequest>(raw));
  }
  return 0;
}

}  // namespace

bool UnzipAsync_Unpack(const std::vector<char>& archiveBytes, const std::string& archivePath,
                       const std::string& destination, std::vector<UnzipEntry>& entries,
                       std::vector<std::string>& messages) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    if (source != nullptr) zip_source_free(source);
    messages.push_back(Line("Unable to open %s for decompression\n", archivePath));
    return false;
  }
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const auto at = static_cast<zip_uint64_t>(index);
    const char* name = zip_get_name(archive, at, ZIP_FL_ENC_RAW);
    // An entry without a name names nothing to write, not the destination.
    if (name == nullptr || *name == '\0') continue;
    UnzipEntry entry;
    entry.path = destination + "/" + name;
    if (!Unzip_EntryStaysInside(destination, entry.path)) {
      messages.push_back(Line("UNZIP: Suspicious zip entry file will be ignored: %s\n", entry.path));
      continue;
    }
    entry.directory = entry.path.back() == '/';
    if (!entry.directory && !ReadEntry(archive, at, entry.bytes)) {
      messages.push_back(Line("Couldn't allocate buffer for file %s in zip %s\n", entry.path, archivePath));
      ok = false;
      continue;
    }
    unsigned int attributes = 0;
    if (zipEntryGetExternalAttr(archive, static_cast<int>(index), 0, &attributes) == 0)
      entry.attributes = attributes;
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return ok;
}

int Command_Unzip_Async(const char* zipPath, const char* destination) {
  if (IsInBufferGroupOperation()) {
    QJError(
        "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    return -1;
  }
  auto request = std::make_unique<UnzipRequest>();
  request->archivePath = zipPath;
  request->destination = destination;
  const int buffer = CreateBuffer(0, eBuffer_Format_Grow, 1);
  if (buffer < 0) return -1;
  UnzipRequest* raw = request.release();
  const int id = BufferLoadAsync(buffer, zipPath, 0, -1, ArchiveLoaded, 0, raw, false, nullptr);
  if (id < 0) {
    delete raw;
    FreeIBuffer(buffer);
  }
  return id;
}
