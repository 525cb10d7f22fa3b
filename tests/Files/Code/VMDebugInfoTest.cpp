// Debug records and the line table of source texts.
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/VMDebugInfo.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

class VMDebug : public VMTest {};

TEST_F(VMDebug, RecordsCoverTheOffsetsFromTheirOwnToTheNext) {
  VMWriteBuffer half(4);
  // One word is half a record, since a record is an offset and a position. The lookup must not
  // read it as a whole one.
  half.Add(1, 0u);
  VMBuffer* halfRecord = half.Finish();
  EXPECT_EQ(VM::DebugInfo(halfRecord, 0), nullptr);
  delete halfRecord;

  VMWriteBuffer records(16);
  // Two records: offset 8 with position 10, and offset 16 with position 20.
  records.Add(4, 8u, 10u, 16u, 20u);
  VMBuffer* debug = records.Finish();
  struct Case {
    int offset;
    int expected;  // record index, -1 for none
  };
  // Offset 4 lies before the first record and finds none, 12 falls between the two and belongs to
  // the first, and 100 still belongs to the last, which has no end.
  for (const Case& c : {Case{4, -1}, Case{8, 0}, Case{12, 0}, Case{16, 1}, Case{100, 1}}) {
    SCOPED_TRACE(c.offset);
    VMDebugInfo* found = VM::DebugInfo(debug, c.offset);
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      EXPECT_EQ(found, reinterpret_cast<VMDebugInfo*>(debug->m_pBuffer) + c.expected);
    }
  }
  EXPECT_EQ(VM::DebugInfo(nullptr, 8), nullptr);
  delete debug;
}

TEST_F(VMDebug, ATextWithoutNewlinesIsOneLine) {
  static const char text[] = "a\xC3\xA9z";  // three characters, four bytes
  SScriptCacheInfo* table = VM_ScriptCacheInfo(text);
  // One entry for the line and one that closes the table. Positions count characters, so the
  // closing one is 3 and not the 4 bytes of the text.
  ASSERT_EQ(table->m_entryCount, 2);
  EXPECT_EQ(table->m_pEntries[0].position, 0);
  EXPECT_EQ(table->m_pEntries[0].line, 1);
  EXPECT_EQ(table->m_pEntries[1].position, 3);
  EXPECT_EQ(table->m_pEntries[1].line, 1);
  VMDebugInfo inside{0, 2};
  EXPECT_EQ(VM::DebugLineNumber(&inside, text, nullptr), 1);
  VMDebugInfo closing{0, 3};  // the closing entry's position has no line
  EXPECT_EQ(VM::DebugLineNumber(&closing, text, nullptr), -1);
  EXPECT_EQ(VM::DebugLineNumber(nullptr, text, nullptr), -1);
}

TEST_F(VMDebug, ALineDirectiveRenumbersAndNamesTheLinesAfterIt) {
  static const char text[] = "first\n #line scr_camera.gml 40\nthird\nfourth";
  struct Case {
    int position;
    int line;
    const char* file;
  };
  // Position 10 is inside the directive, which itself carries the number 40. "third" starts at 31
  // and "fourth" at 37, so 33 and 39 get 41 and 42.
  const Case cases[] = {
      {2, 1, nullptr}, {10, 40, "scr_camera.gml"}, {33, 41, "scr_camera.gml"}, {39, 42, "scr_camera.gml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    VMDebugInfo record{0, c.position};
    char* file = nullptr;
    EXPECT_EQ(VM::DebugLineNumber(&record, text, &file), c.line);
    EXPECT_STREQ(file, c.file);
    // The name is a copy that the caller frees; it stays null before the first directive.
    QJStrFree(file);
  }
}

TEST_F(VMDebug, DirectiveNumbersBeyondTheLargestLineStayAtTheLargestLine) {
  struct Case {
    const char* text;  // line tables are kept per text address: one static text a case
    int directive, next, last;
  };
  static const Case cases[] = {
      {"a\n #line f 2147483645\nb\nc", 2147483645, 2147483646, 2147483647},
      {"a\n #line f 2147483647\nb\nc", 2147483647, 2147483647, 2147483647},
      {"a\n #line f 3333333333333333333333333\nb\nc", 2147483647, 2147483647, 2147483647},
      {"a\n #line f 0\nb\nc", 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text(c.text);
    // Position 3 is the # of the directive, after "a", the newline and the space. The std::string
    // serves the search alone; the lookup gets c.text, whose address stays its own for each case.
    const int positions[] = {3, int(text.find('b')), int(text.find('c'))};
    // Counting on from 2147483647 would overflow an int, so the number stops there, as does a
    // directive too long for an int.
    const int expected[] = {c.directive, c.next, c.last};
    for (int i = 0; i < 3; ++i) {
      VMDebugInfo record{0, positions[i]};
      EXPECT_EQ(VM::DebugLineNumber(&record, c.text, nullptr), expected[i]);
    }
  }
}

TEST_F(VMDebug, TheLineTextIsTheLineHoldingThePosition) {
  static const char text[] = "alpha\nbeta gamma\nomega";
  // "beta gamma" starts at 6, so 9 is its last letter of "beta"; the whole line comes back,
  // without its newline.
  VMDebugInfo second{0, 9};
  EXPECT_STREQ(VM::DebugLine(&second, text), "beta gamma");
  // A position past the end of the text gives the last line.
  VMDebugInfo beyond{0, 500};
  EXPECT_STREQ(VM::DebugLine(&beyond, text), "omega");
  EXPECT_STREQ(VM::DebugLine(nullptr, text), "<unknown source line>");
  std::string longLine(600, 'x');
  VMDebugInfo start{0, 0};
  // A line of 600 characters is cut to 255.
  EXPECT_EQ(std::string(VM::DebugLine(&start, longLine.c_str())).size(), 255u);
}

}  // namespace
