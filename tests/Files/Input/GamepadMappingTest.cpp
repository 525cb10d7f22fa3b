// Mapping lines: parsing, writing back, the database's lookups and the value
// of a logical control from a device's raw arrays.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Input/GamepadMapping.h"
#include "tests/Files/Input/GamepadTestSupport.h"

namespace {

// Turns mapping lines into per-control entries, writes them back as text, looks them up by GUID,
// and reads controls from small arrays of axis, button and hat values. The fixture resets the
// mapping database around each test and points g_pOutputFunc at Lines(), so that parse complaints
// can be counted. Text() takes ownership of the array ToString() returns and hands back a copy;
// the tests own the mappings they parse singly, but not the entries they find in the database.
std::string Text(const SGamepadMapping& mapping) {
  std::unique_ptr<char[]> text(mapping.ToString());
  return text.get();
}

// A function-local static, because the lambda stored in g_pOutputFunc becomes a plain function
// pointer and can capture nothing.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

class GamepadMappings : public ::testing::Test {
 protected:
  void SetUp() override {
    gamepad_test::ResetGamepads();
    Lines().clear();
    m_saved = g_pOutputFunc;
    g_pOutputFunc = [](const char* text) { Lines().push_back(text); };
  }
  void TearDown() override {
    g_pOutputFunc = m_saved;
    gamepad_test::ResetGamepads();
  }

  void (*m_saved)(const char*) = nullptr;
};

TEST_F(GamepadMappings, ALineReadsBackThroughItsText) {
  // The minus becomes the NEGATIVE flag and the tilde INVERTED; with no platform given, the text
  // written back names linux.
  std::unique_ptr<SGamepadMapping> mapping(SGamepadMapping::CreateFromString("X,Pad,a:b0,leftx:-a3~,"));
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->entries[GP_A], (SGamepadEntry{SGamepadEntry::BUTTON, 0, -1, 0}));
  EXPECT_EQ(mapping->entries[GP_LEFTX],
            (SGamepadEntry{SGamepadEntry::AXIS, 3, -1, SGamepadEntry::NEGATIVE | SGamepadEntry::INVERTED}));
  EXPECT_EQ(Text(*mapping), "X,Pad,platform:linux,a:b0,leftx:-a3~,");

  // The key matches in upper case and without a final comma; writing back gives lower case, puts
  // the platform ahead of the controls and adds the comma.
  std::unique_ptr<SGamepadMapping> hat(
      SGamepadMapping::CreateFromString("G,Hat,DPUP:h0.1,platform:Mac OS X"));
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->entries[GP_DPUP], (SGamepadEntry{SGamepadEntry::HAT, 0, 1, 0}));
  EXPECT_EQ(hat->platform, GP_PLATFORM_MACOS);
  EXPECT_EQ(Text(*hat), "G,Hat,platform:Mac OS X,dpup:h0.1,");
}

TEST_F(GamepadMappings, LinesNeedTwoCommasAndBadValuesLeaveOnlyTheirControl) {
  EXPECT_EQ(SGamepadMapping::CreateFromString("X,Pad"), nullptr);
  EXPECT_EQ(SGamepadMapping::CreateFromString(""), nullptr);
  std::unique_ptr<SGamepadMapping> empty(SGamepadMapping::CreateFromString("X,Pad,"));
  ASSERT_NE(empty, nullptr);
  for (const SGamepadEntry& entry : empty->entries) EXPECT_EQ(entry.type, SGamepadEntry::NONE);

  // Only b and back parse. The key unknown and the empty value of start pass without a complaint,
  // so these ten pairs give six.
  std::unique_ptr<SGamepadMapping> mapping(SGamepadMapping::CreateFromString(
      "X,Pad,a:q7,b:b1,x:b,y:h0,unknown:b2,start:,guide:a1x,back:b9,dpup:-h0.1,dpdown:+b2"));
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->entries[GP_A].type, SGamepadEntry::NONE);
  EXPECT_EQ(mapping->entries[GP_B], (SGamepadEntry{SGamepadEntry::BUTTON, 1, -1, 0}));
  EXPECT_EQ(mapping->entries[GP_X].type, SGamepadEntry::NONE);
  EXPECT_EQ(mapping->entries[GP_Y].type, SGamepadEntry::NONE);
  EXPECT_EQ(mapping->entries[GP_START].type, SGamepadEntry::NONE);
  EXPECT_EQ(mapping->entries[GP_GUIDE].type, SGamepadEntry::NONE);
  EXPECT_EQ(mapping->entries[GP_BACK], (SGamepadEntry{SGamepadEntry::BUTTON, 9, -1, 0}));
  int complaints = 0;
  for (const std::string& line : Lines()) {
    if (line.find("Unable to parse gamepad mapping value - ") != std::string::npos) ++complaints;
  }
  EXPECT_EQ(mapping->entries[GP_DPUP].type, SGamepadEntry::NONE);
  EXPECT_EQ(mapping->entries[GP_DPDOWN].type, SGamepadEntry::NONE);
  EXPECT_EQ(complaints, 6);  // q7, b, h0, a1x, -h0.1, +b2
}

TEST_F(GamepadMappings, TheDatabaseFindsThisPlatformsNewestLine) {
  const char text[] =
      "# comment\r\n"
      "00000000000000000000000000000abc,Mac,a:b0,platform:Mac OS X,\n"
      "0000000000000000000000000000ABCD,Old,a:b1,platform:linux,\n\n"
      "only one comma,\n"
      "0000000000000000000000000000abcd,New,a:b2,platform:linux,\r";
  // The Mac line and the two linux lines count; the comment, the blank line and the line with one
  // comma do not. The length leaves out the terminating zero.
  EXPECT_EQ(SGamepadMapping::CreateFromFileAsString(text, sizeof text - 1), 3);
  uint8_t guid[16] = {};
  // These two bytes are the last four hex digits of the line's GUID. Old and New both have them,
  // and the later line wins.
  guid[14] = 0xab;
  guid[15] = 0xcd;
  const SGamepadMapping* found = SGamepadMapping::FindFromGUID(guid);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "New");
  EXPECT_TRUE(found->databaseEntry);
  // The Mac line was counted above, yet its GUID finds nothing, since a lookup wants a line for
  // the running platform.
  uint8_t mac[16] = {};
  mac[14] = 0x0a;
  mac[15] = 0xbc;
  EXPECT_EQ(SGamepadMapping::FindFromGUID(mac), nullptr);
  EXPECT_EQ(SGamepadMapping::CreateFromFileAsString(nullptr, 4), 0);
  EXPECT_EQ(SGamepadMapping::CreateFromFile("no such gamecontrollerdb.txt"), 0);
}

TEST_F(GamepadMappings, ControlValuesComeFromTheFirstActiveSource) {
  std::unique_ptr<SGamepadMapping> mapping(SGamepadMapping::CreateFromString(
      "X,Pad,leftx:a0,lefttrigger:a0,+rightx:b1,-rightx:a1,dpup:h0.1,a:b5"));
  const float axes[2] = {-0.5f, -1.0f};
  const float buttons[2] = {0.0f, 1.0f};
  const uint32_t hats[1] = {1 | 4};
  auto value = [&](int id) { return mapping->GetMappedPadValue(id, axes, 2, buttons, 2, hats, 1); };
  EXPECT_FLOAT_EQ(value(GP_LEFTX), -0.5f);
  // A trigger on a whole axis maps -1..1 to 0..1, so (-0.5 + 1) / 2 = 0.25, while the stick keeps
  // -0.5 from the same axis.
  EXPECT_FLOAT_EQ(value(GP_LEFTTRIGGER), 0.25f);
  EXPECT_FLOAT_EQ(value(GP_RIGHTX), 1.0f) << "the +rightx button speaks first";
  EXPECT_FLOAT_EQ(value(GP_DPUP), 1.0f);
  EXPECT_FLOAT_EQ(value(GP_A), 0.0f) << "a source beyond the device's count reads 0";
  EXPECT_FLOAT_EQ(value(GP_B), 0.0f);
  // Only the button changes, so a result of 0 shows that a button at rest still settles the
  // control.
  const float released[2] = {0.0f, 0.0f};
  EXPECT_FLOAT_EQ(mapping->GetMappedPadValue(GP_RIGHTX, axes, 2, released, 2, hats, 1), 0.0f)
      << "the -rightx axis (at -1) is never consulted";

  // The array starts uninitialised and is reused, so each call must write all three elements.
  // Button 5 lies beyond them and must not be written.
  bool used[3];
  mapping->GetMappedAxes(used, 3);
  EXPECT_TRUE(used[0] && used[1] && !used[2]);
  mapping->GetMappedButtons(used, 3);
  EXPECT_TRUE(!used[0] && used[1] && !used[2]);
}

TEST_F(GamepadMappings, TheBuiltInTextHoldsThisPlatformsRows) {
  const char* text = GamepadBuiltinDatabase();
  const int added = SGamepadMapping::CreateFromFileAsString(text, static_cast<int>(std::strlen(text)));
  EXPECT_GT(added, 10);
  for (const SGamepadMapping* entry = SGamepadMapping::s_pGPDatabaseEntries; entry; entry = entry->next) {
    EXPECT_EQ(entry->platform, GP_PLATFORM_LINUX) << entry->guid;
  }
}

}  // namespace
