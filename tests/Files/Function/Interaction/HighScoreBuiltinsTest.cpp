// The high-score built-ins: loading on first use, and the table's layout when
// drawn.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Graphics/TextDrawStub.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/HighScore.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/TempFileAreas.h"

namespace {

namespace fs = std::filesystem;

class HighScoreBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    HighScore_Reset();
    TextDrawStub_Reset();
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
    TextDrawStub_Reset();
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
  Call("highscore_add", {Text("ann"), Number(1234)});
  Call("draw_highscore", {Number(0), Number(0), Number(200), Number(95)});
  const std::vector<TextDrawCall>& calls = TextDrawStub_Calls();
  ASSERT_EQ(calls.size(), 20u);
  for (int place = 0; place < 10; ++place) {
    SCOPED_TRACE(place);
    const TextDrawCall& name = calls[size_t(place) * 2];
    const TextDrawCall& score = calls[size_t(place) * 2 + 1];
    EXPECT_EQ(name.x, 0);
    EXPECT_EQ(name.y, 9 * place);
    EXPECT_EQ(score.y, 9 * place);
    EXPECT_EQ(score.x + 8 * float(score.text.size()), 200);
  }
  EXPECT_EQ(calls[0].text, "ann");
  EXPECT_EQ(calls[1].text, "1234");
  EXPECT_EQ(calls[1].x, 200 - 32);
  EXPECT_EQ(calls[2].text, "stored");
}

}  // namespace
