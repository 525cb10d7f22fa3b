#include "Files/Function/File/UnzipAsync.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>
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

// Main thread: the worker wrote the files; the console lines and the event.
void FinishJob(int64_t user) { Finish(std::unique_ptr<UnzipRequest>(reinterpret_cast<UnzipRequest*>(user))); }

std::string Line(const char* format, const std::string& a, const std::string& b = {}) {
  char text[2300];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

// Worker: the archive written out entry by entry; failures too go through
// the main thread, which writes the console lines and posts the event.
void DecompressJob(int64_t user) {
  UnzipRequest* request = reinterpret_cast<UnzipRequest*>(user);
  if (!UnzipAsync_Extract(request->archive, request->archivePath, request->destination, request->messages))
    request->status = -1;
  request->archive = {};
  if (g_pJobMan->AddNewJob(FinishJob, nullptr, user, -1, nullptr, 0, true) < 0) {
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

bool UnzipAsync_Extract(const std::vector<char>& archiveBytes, const std::string& archivePath,
                        const std::string& destination, std::vector<std::string>& messages,
                        std::vector<std::string>* written) {
  if (destination.empty()) {
    messages.push_back(Line("Unable to extract %s: its destination is outside the save area\n", archivePath));
    return false;
  }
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
    const std::string path = destination + "/" + name;
    if (!Unzip_EntryStaysInside(destination, path)) {
      messages.push_back(Line("UNZIP: Suspicious zip entry file will be ignored: %s\n", path));
      continue;
    }
    if (!Unzip_ExtractEntry(archive, at, path)) {
      messages.push_back(Line("Couldn't write file: %s\n", path));
      ok = false;
      continue;
    }
    if (written != nullptr) written->push_back(path);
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
  // No group folder: the path is already resolved, and a group's folder
  // would be tried (and its failed read printed) first.
  const int id = BufferLoadAsync(buffer, zipPath, 0, -1, ArchiveLoaded, 0, raw, false, "");
  if (id < 0) {
    delete raw;
    FreeIBuffer(buffer);
  }
  return id;
}
