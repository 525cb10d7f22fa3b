// Binary files by handle over a temporary bundle and save area.
#include <filesystem>
#include <string>

#include "tests/Files/Function/File/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using BinaryFiles = FileBuiltins;

// Runs the binary file built-ins on real files in temporary folders. Mode 0 reads, mode 1 writes a
// new file and mode 2 reads and updates an existing one. Written bytes stay with the handle until
// file_bin_close or the shutdown puts them into the save area, and the bundle's copy stays as it
// was. In these tests a close answers 1 after such a save and 0 for a handle that was only read.
// In the first test all 31 handles are taken, so the closed 7 is the only one that can be given
// again.
TEST_F(BinaryFiles, HandlesRunFromOneToThirtyOneAndTheNextOpenIsRefused) {
  LoadSaveFolders::Put(Save() + "a.bin", "x");
  for (int handle = 1; handle <= 31; ++handle) EXPECT_EQ(Call("file_bin_open", {V("a.bin"), V(0.0)}), handle);
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("file_bin_open", {V("a.bin"), V(0.0)});
            }),
            "Cannot open another file (maximum exceeded).");
  // A closed handle is the next one given.
  EXPECT_EQ(Call("file_bin_close", {V(7.0)}), 0);
  EXPECT_EQ(Call("file_bin_open", {V("a.bin"), V(0.0)}), 7);
  // The text table is separate.
  EXPECT_EQ(Call("file_text_open_read", {V("a.bin")}), 1);
}

TEST_F(BinaryFiles, AMissingFileIsRefusedForReadingAndMadeAtCloseForWriting) {
  // A missing file gives -1 and a line on the console, whereas a full handle table raises a script
  // error.
  EXPECT_EQ(Call("file_bin_open", {V("new.bin"), V(0.0)}), -1);
  EXPECT_NE(console_.text.find("Error opening binary file new.bin"), std::string::npos);

  const double handle = Call("file_bin_open", {V("sub/new.bin"), V(1.0)});
  EXPECT_EQ(handle, 1);
  // 0x141 loses its upper bits and becomes 0x41, 'A'. With 0x42, 'B', the file ends up as "AB".
  CallBuiltin("file_bin_write_byte", {V(handle), V(0x141)});  // the low 8 bits
  CallBuiltin("file_bin_write_byte", {V(handle), V(0x42)});
  // The size already counts bytes that are not on disk yet, as the next check shows.
  EXPECT_EQ(Call("file_bin_size", {V(handle)}), 2);
  EXPECT_FALSE(fs::exists(Save() + "sub/new.bin"));
  EXPECT_EQ(Call("file_bin_close", {V(handle)}), 1);
  // The folder sub did not have to exist beforehand, as saving the file provides it too.
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "sub/new.bin"), "AB");
}

TEST_F(BinaryFiles, ReadsStopWithAnErrorAtTheEndAndInWriteMode) {
  LoadSaveFolders::Put(Save() + "b.bin", std::string("\xFF\x01", 2));
  const double handle = Call("file_bin_open", {V("b.bin"), V(0.0)});
  // Bytes are read as unsigned: 0xFF gives 255, not -1.
  EXPECT_EQ(Call("file_bin_read_byte", {V(handle)}), 255);
  EXPECT_EQ(Call("file_bin_position", {V(handle)}), 1);
  EXPECT_EQ(Call("file_bin_read_byte", {V(handle)}), 1);
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("file_bin_read_byte", {V(handle)}); }), "Error reading byte.");
  // With errors suppressed, a read past the end gives 0, which a caller cannot tell from a stored
  // zero byte.
  g_fSuppressErrors = true;
  EXPECT_EQ(Call("file_bin_read_byte", {V(handle)}), 0);
  g_fSuppressErrors = false;
  CallBuiltin("file_bin_seek", {V(handle), V(0.0)});
  CallBuiltin("file_bin_write_byte", {V(handle), V(9.0)});  // mode 0 writes nothing
  // The ignored write must not move the position either: after the seek to 0 the next read still
  // gives the first byte, 255.
  EXPECT_EQ(Call("file_bin_read_byte", {V(handle)}), 255);
  EXPECT_EQ(Call("file_bin_close", {V(handle)}), 0);

  const double writer = Call("file_bin_open", {V("c.bin"), V(1.0)});
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("file_bin_read_byte", {V(writer)}); }), "Error reading byte.");
}

TEST_F(BinaryFiles, InvalidHandlesRaiseTheirErrors) {
  struct Case {
    const char* name;
    std::vector<QJRValue> arguments;
    const char* error;
  };
  // No file is open in this test. The handles cover both sides of the range, with -1 and 0 below
  // it and 32 just above the last one, 31, as well as the valid but unopened 1 and 3.
  const Case cases[] = {
      {"file_bin_close", {V(3.0)}, "Trying to close unopened file."},
      {"file_bin_rewrite", {V(0.0)}, "Trying to rewrite unopened file."},
      {"file_bin_seek", {V(32.0), V(0.0)}, "File is not opened."},
      {"file_bin_size", {V(-1.0)}, "File is not opened."},
      {"file_bin_position", {V(1.0)}, "File is not opened."},
      {"file_bin_read_byte", {V(1.0)}, "File is not opened."},
      {"file_bin_write_byte", {V(1.0), V(1.0)}, "File is not opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(c.name, c.arguments); }), c.error);
  }
}

TEST_F(BinaryFiles, ABundleOnlyFileIsUpdatedInTheSaveAreaNeverInTheBundle) {
  LoadSaveFolders::Put(Bundle() + "data.bin", "abc");
  const double handle = Call("file_bin_open", {V("data.bin"), V(2.0)});
  // Reading 'a' moves the position to 1, and the write replaces the 'b' there and moves on to 2.
  // The size stays 3, and "abc" becomes "aZc".
  EXPECT_EQ(Call("file_bin_read_byte", {V(handle)}), 'a');
  CallBuiltin("file_bin_write_byte", {V(handle), V('Z')});
  EXPECT_EQ(Call("file_bin_size", {V(handle)}), 3);
  EXPECT_EQ(Call("file_bin_position", {V(handle)}), 2);
  EXPECT_EQ(Call("file_bin_close", {V(handle)}), 1);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "data.bin"), "aZc");
  EXPECT_EQ(LoadSaveFolders::Get(Bundle() + "data.bin"), "abc");

  // Rewriting empties the file and makes it writable.
  const double again = Call("file_bin_open", {V("data.bin"), V(0.0)});
  // The handle was opened in mode 0, yet its close answers 1 and saves, because the rewrite
  // changed it to writable.
  CallBuiltin("file_bin_rewrite", {V(again)});
  CallBuiltin("file_bin_write_byte", {V(again), V('q')});
  EXPECT_EQ(Call("file_bin_close", {V(again)}), 1);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "data.bin"), "q");
}

TEST_F(BinaryFiles, ShutdownSavesOpenWritableFiles) {
  const double handle = Call("file_bin_open", {V("left.bin"), V(1.0)});
  CallBuiltin("file_bin_write_byte", {V(handle), V('k')});
  // TearDown calls this function once more, so it has to tolerate a second call within one test.
  FINALIZE_Function_File();
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "left.bin"), "k");
  EXPECT_EQ(Call("file_bin_open", {V("left.bin"), V(0.0)}), 1);  // the slot is free again
}

}  // namespace
