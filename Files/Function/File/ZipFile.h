// The archive object scripts build with zip_create and zip_add_file and write
// with zip_save. A save loads every source file asynchronously, builds the
// archive in memory on a job-manager worker and writes it with an
// asynchronous buffer save; its outcome is one asynchronous save/load event
// (72) with "id" and "status".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/QJObjectBase.h"

// The object kind tag that marks an archive object.
constexpr int32_t kZipFileObjectKind = 28;

class QJZipFile : public QJObjectBase {
 public:
  struct Entry {
    std::string path;                  // inside the archive
    std::string source;                // the file to read
    int level = 0;                     // kept as given; entries use the default method
    std::vector<unsigned char> bytes;  // the source's bytes during a save
    bool loaded = false;
  };

  explicit QJZipFile(int level);

  void AddFile(const char* path, const char* source, int level);

  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  int m_SaveId = -1;
  int m_Level = 0;
  std::vector<Entry> m_Entries;
  std::atomic<int32_t> m_Pending{0};
  std::atomic<bool> m_Saving{false};
  std::string m_OutputName;
  std::vector<unsigned char> m_Archive;  // the built archive, until it is written
  std::atomic<int32_t> m_Status{0};
  std::string m_Message;  // the worker's console line, written on the main thread
};

// The archive a value holds, or null when it holds none.
QJZipFile* ZipFileOf(const RValue& value);

// Starts the save of `zip` to `outputName`: the save id, or -1 when no source
// load could start (then no event follows).
int ZipFile_Save(QJZipFile* zip, const char* outputName);
