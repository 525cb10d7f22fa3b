// Text files by handle: reading strings, numbers and lines, writing with CR LF
// line ends, and the search over the save area and the bundle.
#include <filesystem>
#include <string>

#include "tests/Files/Function/File/FileTestSupport.h"

namespace {

using TextFiles = FileBuiltins;

TEST_F(TextFiles, ReadsNumbersStringsAndLines) {
  LoadSaveFolders::Put(Save() + "t.txt", "12 abc\r\nx");
  const double handle = Call("file_text_open_read", {V("t.txt")});
  // Handles count from 1. The test stops here on another value, since everything below uses this
  // handle.
  ASSERT_EQ(handle, 1);
  // The number ends before the blank, which stays in the text: the next read gives " abc" with it.
  EXPECT_EQ(Call("file_text_read_real", {V(handle)}), 12);
  EXPECT_EQ(CallText("file_text_read_string", {V(handle)}), " abc");
  EXPECT_EQ(Call("file_text_eoln", {V(handle)}), 1);
  EXPECT_EQ(Call("file_text_eof", {V(handle)}), 0);
  // The string read stopped in front of the line end, so what is left of the line is only CR LF,
  // and it is returned as it stands in the file.
  EXPECT_EQ(CallText("file_text_readln", {V(handle)}), "\r\n");
  EXPECT_EQ(CallText("file_text_read_string", {V(handle)}), "x");
  EXPECT_EQ(Call("file_text_eof", {V(handle)}), 1);
  // The end of the file also counts as the end of a line, although no line end follows the x.
  EXPECT_EQ(Call("file_text_eoln", {V(handle)}), 1);
  EXPECT_EQ(CallText("file_text_readln", {V(handle)}), "");
  // Closing a file that was read gives 0; the tests below get 1 for one that was written.
  EXPECT_EQ(Call("file_text_close", {V(handle)}), 0);
}

TEST_F(TextFiles, ReadingPrefersTheSaveAreaAndSkipsAByteOrderMark) {
  LoadSaveFolders::Put(Bundle() + "s.txt", "bundle");
  const double bundled = Call("file_text_open_read", {V("s.txt")});
  EXPECT_EQ(CallText("file_text_read_string", {V(bundled)}), "bundle");
  // Written while the bundle's file is still open under the same name. The next open must choose
  // this copy, and its first three bytes must not show in the text.
  LoadSaveFolders::Put(Save() + "s.txt", "\xEF\xBB\xBFsaved");
  const double saved = Call("file_text_open_read", {V("s.txt")});
  EXPECT_EQ(CallText("file_text_read_string", {V(saved)}), "saved");
  EXPECT_EQ(Call("file_text_read_real", {V(saved)}), 0);  // no number: nothing taken

  // A missing file is reported on the console and by -1, not as a script error.
  EXPECT_EQ(Call("file_text_open_read", {V("none.txt")}), -1);
  EXPECT_NE(console_.text.find("ERROR!!! :: Failed to open file: none.txt"), std::string::npos);
}

TEST_F(TextFiles, WritesEndLinesWithCarriageReturnAndLineFeed) {
  const double handle = Call("file_text_open_write", {V("out/w.txt")});
  CallBuiltin("file_text_write_string", {V(handle), V("a")});
  CallBuiltin("file_text_writeln", {V(handle)});
  // The line feed inside the text is written as CR LF too, just as file_text_writeln does it.
  CallBuiltin("file_text_write_string", {V(handle), V("b\n")});
  CallBuiltin("file_text_write_real", {V(handle), V(2.5)});
  // Every real is followed by a blank, and large ones take the exponent form: 1000000 becomes
  // "1e+06 ".
  CallBuiltin("file_text_write_real", {V(handle), V(1000000.0)});
  // Nothing, not even an empty file, is on the disk until the close, which also has to make the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(Save() + "out/w.txt"));
  EXPECT_EQ(Call("file_text_close", {V(handle)}), 1);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "out/w.txt"), "a\r\nb\r\n2.5 1e+06 ");

  // Appending to a bundle file carries it over into the save area.
  LoadSaveFolders::Put(Bundle() + "log.txt", "one");
  const double append = Call("file_text_open_append", {V("log.txt")});
  CallBuiltin("file_text_write_string", {V(append), V("two")});
  EXPECT_EQ(Call("file_text_close", {V(append)}), 1);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "log.txt"), "onetwo");
  EXPECT_EQ(LoadSaveFolders::Get(Bundle() + "log.txt"), "one");
}

TEST_F(TextFiles, StringFilesAndTheTableLimits) {
  const double handle = Call("file_text_open_from_string", {V("7\nrest")});
  EXPECT_EQ(Call("file_text_read_real", {V(handle)}), 7);
  // The number took only the 7, so the line end is still unread. A lone line feed is returned as
  // it is, without a CR.
  EXPECT_EQ(CallText("file_text_readln", {V(handle)}), "\n");
  EXPECT_EQ(CallText("file_text_readln", {V(handle)}), "rest");
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("file_text_write_string", {V(handle), V("x")});
            }),
            "File not opened for writing.");
  // A wrong type gives -1 and a console message, and it must not use up a handle: the loop below
  // still starts at 2.
  EXPECT_EQ(Call("file_text_open_from_string", {V(3.0)}), -1);
  EXPECT_NE(console_.text.find("ERROR!!! :: wrong type for filename"), std::string::npos);

  // Handle 1 is still open, so filling 2 to 31 takes every place, and the next open has to raise
  // the error.
  for (int next = 2; next <= 31; ++next) EXPECT_EQ(Call("file_text_open_from_string", {V("")}), next);
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("file_text_open_from_string", {V("")}); }),
            "Cannot open another file (maximum exceeded).");

  // One past the last handle, 31, is an error, whereas 5 is in range and can be closed twice.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("file_text_close", {V(32.0)}); }),
            "Trying to close text file that has not been opened.");
  EXPECT_EQ(Call("file_text_close", {V(5.0)}), 0);
  EXPECT_EQ(Call("file_text_close", {V(5.0)}), 0);  // in range but free: no error
  // A free handle is forgiven by the close but not by a read.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("file_text_readln", {V(5.0)}); }), "File is not opened for reading.");
}

TEST_F(TextFiles, SearchListsTheSaveAreaFirstWithoutRepeats) {
  LoadSaveFolders::Put(Save() + "b.sav", "");
  LoadSaveFolders::Put(Save() + "a.sav", "");
  LoadSaveFolders::Put(Bundle() + "a.sav", "");
  LoadSaveFolders::Put(Bundle() + "c.sav", "");
  // The names come in order, a before b, although b was created first. The bundle's a.sav is left
  // out because the save area already gave that name.
  EXPECT_EQ(CallText("file_find_first", {V("*.sav"), V(0.0)}), "a.sav");
  EXPECT_EQ(CallText("file_find_next", {}), "b.sav");
  EXPECT_EQ(CallText("file_find_next", {}), "c.sav");
  EXPECT_EQ(CallText("file_find_next", {}), "");
  // Asking again after the end keeps giving the empty text.
  EXPECT_EQ(CallText("file_find_next", {}), "");
  CallBuiltin("file_find_close", {});

  EXPECT_EQ(CallText("file_find_first", {V("*.none"), V(0.0)}), "");
  // A search without a match leaves nothing to continue, so the next call answers the empty text
  // as well.
  EXPECT_EQ(CallText("file_find_next", {}), "");
}

}  // namespace
