// The high-score built-ins: loading on first use, and the table's layout when
// drawn.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "Files/Font/TextLayout.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/HighScore.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/QuadCapture.h"

namespace {

namespace fs = std::filesystem;

class HighScoreBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    HighScore_Reset();
    FINALIZE_Graphics_Text();  // the built-in font, made again on the texture table this test has
    InitInteractionFunctions();
    areas_.emplace("high_score_builtins");
    // A stored table whose first place is "stored" with 90.
    HighScore_Add("stored", 90);
    HighScore_Save();
    HighScore_Reset();
  }
  void TearDown() override {
    areas_.reset();
    HighScore_Reset();
    FINALIZE_Graphics_Text();
    BuiltinTest::TearDown();
  }
  std::string NameAt(int place) { return RValue_StringText(&Call("highscore_name", {Number(place)})); }

  std::optional<TempFileAreas> areas_;
};

TEST_F(HighScoreBuiltinsTest, TheFirstReadLoadsTheStoredTable) {
  EXPECT_EQ(Call("highscore_value", {Number(1)}).val, 90);
  EXPECT_EQ(NameAt(1), "stored");
  EXPECT_EQ(NameAt(0), "");  // outside the table
  Call("highscore_add", {Text("new"), Number(95)});
  EXPECT_EQ(NameAt(1), "new");
  EXPECT_EQ(NameAt(2), "stored");
}

TEST_F(HighScoreBuiltinsTest, ClearingFirstLeavesTheFileUnreadAndUnchanged) {
  const auto before = fs::last_write_time(areas_->Root() / "save" / "hiscore.dat");
  Call("highscore_clear");
  EXPECT_EQ(NameAt(1), "<nobody>");
  EXPECT_EQ(Call("highscore_value", {Number(1)}).val, 0);
  FINALIZE_Score();
  EXPECT_EQ(fs::last_write_time(areas_->Root() / "save" / "hiscore.dat"), before);
}

TEST_F(HighScoreBuiltinsTest, DrawnRowsAreATenthOfTheHeightApartWithScoresEndingAtTheRightEdge) {
  QuadCapture capture;
  Call("highscore_add", {Text("ann"), Number(1234)});
  Call("draw_highscore", {Number(0), Number(0), Number(200), Number(95)});
  // The built-in font: 9-pixel advances, each quad one pixel left of and
  // above its pen position. Row by row (quad top): the leftmost and
  // rightmost quad lefts and the number of glyphs.
  struct Row {
    float left = 1e9f, right = -1e9f;
    int glyphs = 0;
  };
  std::map<float, Row> rows;
  const std::vector<QuadCapture::Vertex> vertices = capture.Vertices();
  for (size_t i = 0; i < vertices.size(); i += 6) {
    Row& row = rows[vertices[i].y];
    row.left = std::min(row.left, vertices[i].x);
    row.right = std::max(row.right, vertices[i].x);
    ++row.glyphs;
  }
  ASSERT_EQ(rows.size(), 10u);
  int place = 0;
  for (const auto& [top, row] : rows) {
    SCOPED_TRACE(place);
    EXPECT_EQ(top, 9 * place - 1);
    EXPECT_EQ(row.left, -1);            // names start at x1
    EXPECT_EQ(row.right + 1 + 9, 200);  // the score's last advance ends at x2
    ++place;
  }
  EXPECT_EQ(rows.begin()->second.glyphs, 3 + 4);  // "ann" and "1234"
}

}  // namespace
