// CSV texts loaded into grids: line breaks and blank lines, ragged rows,
// quoting, the texts that give no grid, and files found in the save area
// before the bundle.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/DataStructures/DsGridCsv.h"
#include "Files/IO/LoadSave.h"
#include "tests/Files/DataStructures/DsGridTestSupport.h"

namespace {

using CsvTest = DsTest;

// The grid the text gives (as GridText, with its size in front), or "-1".
std::string Loaded(const std::string& bytes) {
  // Exactly the bytes, then the NUL the file reader puts after them.
  char* text = static_cast<char*>(QJAlloc(bytes.size() + 1));
  // Copying by length carries embedded NUL bytes over. The terminator is written separately and is
  // left out of the length passed to the loader.
  bytes.copy(text, bytes.size());
  text[bytes.size()] = '\0';
  const int index = LoadCSV_FromText(text, static_cast<int>(bytes.size()));
  // The buffer is freed before the grid is read, so the cells may not depend on it.
  QJFree(text);
  if (index < 0) return "-1";
  const CDS_Grid* grid = DsGrid_At(index);
  return std::to_string(grid->Width()) + "x" + std::to_string(grid->Height()) + " " + GridText(*grid);
}

TEST_F(CsvTest, LinesFieldsAndQuotes) {
  // Expected grids give width x height, then cells split by | and rows by /. The first line sets
  // the width: "a,b,c" makes three columns, and a cell its row does not fill shows 0, while an
  // empty field shows nothing. Texts are std::string with an explicit length where a NUL occurs,
  // since a plain literal would end there.
  const struct {
    const char* name;
    std::string text;
    const char* grid;
  } cases[] = {
      {"CR LF", "a,b\r\nc,d", "2x2 a|b/c|d"},
      {"blank lines between and after", "a,b\r\n\r\n\nc,d\n\n\r", "2x2 a|b/c|d"},
      {"a break before the first line", "\n\ra,b\nc,d", "2x2 a|b/c|d"},
      {"a shorter second line keeps 0", "a,b,c\n1,2", "3x2 a|b|c/1|2|0"},
      {"extra fields are dropped", "a\n1,2,3", "1x2 a/1"},
      {"quoted comma and doubled quotes", "\"x,\"\"y\"\"\"", "1x1 x,\"y\""},
      {"quoted line break", "\"a\nb\",c\nd", "2x2 a\nb|c/d|0"},
      {"a line that is one quoted field", "a\n\"b\"", "1x2 a/b"},
      {"a quote inside a field", "ab\"c,d\"e", "1x1 abc,de"},
      {"numbers stay strings", "12", "1x1 12"},
      {"empty fields", ",", "2x1 |"},
      {"a NUL ends the text", std::string("a,b\nc\0d\ne", 9), "2x2 a|b/c|0"},
      {"ends inside a quoted run", "a\n\"b,c", "1x2 a/b,c"},
      {"ends on a lone quote", "\"", "1x1 "},
      {"empty", "", "-1"},
      {"breaks only", "\r\n\n\r", "-1"},
      {"NUL first", std::string("\0a", 2), "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Loaded(c.text), c.grid);
    if (HasFailure()) break;
  }
}

TEST_F(CsvTest, TextPiecesCountAndSplitLines) {
  // The break inside the quotes belongs to the field, and the CR LF pair followed by another
  // counts as a single separation, which leaves two lines.
  std::string text = "a,\"b\nc\"\r\n\r\nd";
  EXPECT_EQ(_CountLinesInText(text.data(), static_cast<int>(text.size())), 2);
  char** lines = _BuildLineList(text.data(), 2, static_cast<int>(text.size()));
  ASSERT_NE(lines, nullptr);
  // Quotes are still present at this stage, and each line ends without its break.
  EXPECT_STREQ(lines[0], "a,\"b\nc\"");
  EXPECT_STREQ(lines[1], "d");
  EXPECT_EQ(_GetNumEntriesInLine(lines[0]), 2);
  // One call frees the list; the lines are not freed one by one.
  QJFree(lines);
  EXPECT_EQ(_CountLinesInText(nullptr, 5), 0);
  EXPECT_EQ(_BuildLineList(text.data(), 0, 3), nullptr);
  EXPECT_FALSE(_PopulateDSGrid(nullptr, 0, 0, 3)) << "no grid in slot 3";
}

// Gives each test its own temporary directory, with one folder acting as the bundle and one as the
// save area.
class CsvFileTest : public CsvTest {
 protected:
  void SetUp() override {
    CsvTest::SetUp();
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/csv_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "bundle");
    std::filesystem::create_directories(root_ / "save");
    LoadSave::SetBundleDirectory((root_ / "bundle").string());
    LoadSave::SetSaveDirectory((root_ / "save").string());
  }
  void TearDown() override {
    // The directories are static settings of LoadSave, so they are reset before the folders
    // vanish; later tests would otherwise inherit deleted paths.
    LoadSave::SetBundleDirectory("");
    LoadSave::SetSaveDirectory("");
    std::filesystem::remove_all(root_);
    CsvTest::TearDown();
  }
  void Put(const char* place, const char* name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a test loads the file. Binary mode keeps line breaks as given.
    std::ofstream(root_ / place / name, std::ios::binary) << bytes;
  }

  std::filesystem::path root_;
};

TEST_F(CsvFileTest, TheSaveAreaCopyComesBeforeTheBundle) {
  Put("bundle", "table.csv", "bundle,1\n");
  const int fromBundle = LoadCSV("table.csv");
  ASSERT_GE(fromBundle, 0);
  EXPECT_EQ(GridText(*DsGrid_At(fromBundle)), "bundle|1");

  // The same name now exists in both places, with a different shape: one row of two cells in the
  // bundle, two rows of one cell here. The first grid is still alive, so the second must get
  // another index.
  Put("save", "table.csv", "save\n2\n");
  const int fromSave = LoadCSV("table.csv");
  ASSERT_GE(fromSave, 0);
  EXPECT_NE(fromSave, fromBundle);
  EXPECT_EQ(GridText(*DsGrid_At(fromSave)), "save/2");

  EXPECT_EQ(LoadCSV("missing.csv"), -1);
  // A file that exists but is empty gives the same -1 as a missing one.
  Put("bundle", "empty.csv", "");
  EXPECT_EQ(LoadCSV("empty.csv"), -1);
}

}  // namespace
