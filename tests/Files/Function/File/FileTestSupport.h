// A fixture for the file group's built-ins: the group registered, a temporary
// bundle and save area, and the debug console recorded.
#pragma once

#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/IO/LoadSaveTestSupport.h"
#include "tests/Files/Function/Math/StringTestSupport.h"
#include "tests/common/RecordingConsole.h"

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
    FINALIZE_Function_File();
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
