// A fixture for the file group's built-ins: the group registered, a temporary
// bundle and save area, and the debug console recorded.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/IO/LoadSaveTestSupport.h"
#include "tests/Files/Function/Math/StringTestSupport.h"
#include "tests/common/RecordingConsole.h"

// Prepares what a file built-in needs: the registered group, temporary folders behind Save() and
// Bundle(), and a console that records its output. A derived fixture has to call this SetUp before
// its own steps and this TearDown after them. Call and CallText reduce a built-in's result to a
// number or a string, and WriteZip builds archives on disk.
class FileBuiltins : public StringBuiltins {
 protected:
  using V = QJRValue;

  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitFileFunctions, "file_bin_open");
    tree_.SetUp();
    savedConsole_ = dbg_csol;
    dbg_csol = &console_;
  }
  void TearDown() override {
    // This must come before the folders are removed, because it saves files that are still open
    // for writing into them.
    FINALIZE_Function_File();
    // console_ ends with the fixture, so the global pointer must not go on pointing to it.
    dbg_csol = savedConsole_;
    g_fSuppressErrors = false;
    tree_.TearDown();
    StringBuiltins::TearDown();
  }
  std::string Save() const { return tree_.Save(); }
  std::string Bundle() const { return tree_.Bundle(); }
  double Call(const char* name, std::initializer_list<QJRValue> arguments) {
    return Real(CallBuiltin(name, arguments));
  }
  std::string CallText(const char* name, std::initializer_list<QJRValue> arguments) {
    return Text(CallBuiltin(name, arguments));
  }

  LoadSaveFolders tree_;
  RecordingConsole console_;
  tagIConsole* savedConsole_ = nullptr;
};

// A zip archive of the given entries (name, bytes, external attributes).
inline void WriteZip(const std::string& path,
                     const std::vector<std::tuple<std::string, std::string, uint32_t>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, bytes, attributes] : entries) {
    // The final 0 tells libzip not to free the bytes. They are read as late as zip_close, so
    // entries must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << name;
    if (attributes != 0) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, attributes);
  }
  ASSERT_EQ(zip_close(archive), 0);
}
