/*
 * Drives on-screen keys from pointer to result. The fixture puts key rectangles into the virtual
 * key table, a fake source moves and holds the pointer, and IO_Start_Step turns contact into key
 * and button states that the tests read back. Other tests cover the table itself (allocating,
 * saving, refusing damaged data), and the last ones catch the vertices that IO_Render asks for.
 * The table, the GUI transform and the input state are global, so the fixture resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/Input/InputStep.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/RoomDraw/GuiView.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

class VirtualKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    InputStep_Reset();
    GuiView_Reset();
    VirtualKeys_Create();
    InputSource_Set(&m_source);
  }
  void TearDown() override {
    // Detached first: m_source dies with the fixture, and the input code must not keep its
    // address.
    InputSource_Set(nullptr);
    VirtualKeys_Reset();
    GuiView_Reset();
    InputState_Reset();
  }
  // A key in use at (x, y, 10 x 10) pressing `code`.
  static SVirtualKeyDef* Place(int x, int y, int code, int slot = -1) {
    // A negative slot takes the next free entry, so the table must have room; a given slot is
    // overwritten whether it is in use or not.
    SVirtualKeyDef* key = slot < 0 ? AllocateVirtualKey() : VirtualKeys_Get(slot);
    key->left = x;
    key->top = y;
    key->right = x + 10;
    key->bottom = y + 10;
    key->width = key->height = 10;
    key->key = code;
    // Assigned and not or-ed, so a reused slot loses its visible bit. Tests add that bit
    // afterwards through the returned pointer.
    key->flags = kVirtualKeyInUse;
    return key;
  }
  FakeInputSource m_source;
};

TEST_F(VirtualKeysTest, PressedWhenAHeldPointerEntersReleasedAtTheFirstStepWithoutOne) {
  Place(0, 0, 70);
  m_source.MoveTo(50, 50);
  m_source.ButtonDown(1);
  IO_Start_Step();  // held, but outside
  EXPECT_FALSE(IO_Key_Down(70));
  // The button went down at (50, 50), outside the key, and stays held. Sliding onto the key is
  // enough to press it.
  m_source.MoveTo(5, 5);
  IO_Start_Step();
  EXPECT_TRUE(IO_Key_Pressed(70));
  EXPECT_TRUE(IO_Key_Down(70));
  IO_Start_Step();
  EXPECT_FALSE(IO_Key_Pressed(70));
  EXPECT_TRUE(IO_Key_Down(70));
  // The pointer still lies over the key; letting go of the button is what ends the contact.
  m_source.ButtonUp(1);
  IO_Start_Step();
  EXPECT_TRUE(IO_Key_Released(70));
  EXPECT_FALSE(IO_Key_Down(70));
  IO_Start_Step();
  EXPECT_FALSE(IO_Key_Released(70));
}

TEST_F(VirtualKeysTest, VisibleAndInvisibleOverlappingKeysAllPress) {
  Place(0, 0, 70)->flags |= kVirtualKeyVisible;
  Place(5, 5, 71);
  Place(0, 0, 72, 40);  // past the first 32 slots
  // (7, 7) lies in the squares 0 to 10 and 5 to 15 alike, so a search that stopped at its first
  // hit would miss keys.
  m_source.MoveTo(7, 7);
  m_source.ButtonDown(1);
  IO_Start_Step();
  for (int code : {70, 71, 72}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(IO_Key_Pressed(code));
  }
}

TEST_F(VirtualKeysTest, KeysAreHitInGuiCoordinates) {
  // Elements 0 and 5 scale x and y, and 12 shifts x: 54 * 2 - 4 = 104 and 52 * 2 = 104. The raw
  // window point would miss the key at 100 to 110. TearDown's GuiView_Reset puts the matrix back.
  g_ScreenToGUITransform.m[0] = g_ScreenToGUITransform.m[5] = 2.0f;
  g_ScreenToGUITransform.m[12] = -4.0f;  // and 4 to the left
  Place(100, 100, 70);
  m_source.MoveTo(54, 52);  // GUI (104, 104)
  m_source.ButtonDown(1);
  IO_Start_Step();
  EXPECT_TRUE(IO_Key_Pressed(70));
}

TEST_F(VirtualKeysTest, AGuiPointPastTheIntRangeStaysAtItsEdge) {
  // A pointer a tiny GUI scale puts far beyond the int range on one side
  // never lands on a key at the other.
  const struct {
    float scale;
    bool lowCornerPressed;
  } cases[] = {{-1e30f, true}, {1e30f, false}};
  // The pointer at 5 becomes -5e30 or 5e30. Converting such a float to int is undefined in C++,
  // and on x86 it commonly gives INT32_MIN for both signs, which would press the low corner key in
  // the second case too. Clamping sends 5e30 to the high end, where no key lies.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    InputState_Reset();
    DeleteAllVirtualKeys();
    g_ScreenToGUITransform.m[0] = g_ScreenToGUITransform.m[5] = c.scale;
    SVirtualKeyDef* corner = Place(0, 0, 70);
    corner->left = corner->top = INT32_MIN;
    corner->right = corner->bottom = INT32_MIN + 10;
    // The untransformed point (5, 5) would hit this key, so it also shows that the scale was
    // applied.
    Place(0, 0, 71);
    m_source.MoveTo(5, 5);
    m_source.ButtonDown(1);
    IO_Start_Step();
    EXPECT_EQ(IO_Key_Pressed(70), c.lowCornerPressed);
    EXPECT_FALSE(IO_Key_Pressed(71));
    // The button goes up with a step of its own, so the next case begins with a fresh press.
    m_source.ButtonUp(1);
    IO_Start_Step();
  }
}

TEST_F(VirtualKeysTest, ButtonKeyIsPressedAtThePressStepAndDownFromTheNext) {
  // The key's button, and the mouse button holding the pointer down (another
  // one, so the platform copy does not hold the key's button itself).
  const int cases[][2] = {{2, 1}, {1, 3}};
  for (const auto& [button, pointer] : cases) {
    SCOPED_TRACE(button);
    DeleteAllVirtualKeys();
    // Key code 0 presses no key, which leaves the button as this entry's only effect.
    Place(0, 0, 0)->button = button;
    m_source.MoveTo(5, 5);
    m_source.ButtonDown(pointer);
    IO_Start_Step();
    EXPECT_TRUE(IO_Button_Pressed(button, 0));
    // A key code is pressed and down in the same step; a button is down only from the step after
    // its press.
    EXPECT_FALSE(IO_Button_Down(button, 0));
    IO_Start_Step();
    EXPECT_FALSE(IO_Button_Pressed(button, 0));
    EXPECT_TRUE(IO_Button_Down(button, 0));
    // A different mouse button goes up here, so the release seen below comes from the virtual key
    // losing its pointer.
    m_source.ButtonUp(pointer);
    IO_Start_Step();
    EXPECT_TRUE(IO_Button_Released(button, 0));
    EXPECT_FALSE(IO_Button_Down(button, 0));
  }
}

TEST_F(VirtualKeysTest, KeyCodesOutsideTheKeyRangePressNothing) {
  Place(0, 0, 300);
  Place(0, 0, -5);
  Place(0, 0, 0)->button = 9;
  m_source.MoveTo(5, 5);
  // Button 3 holds the pointer, so that button 1, checked below, cannot be pressed by the mouse
  // itself.
  m_source.ButtonDown(3);
  IO_Start_Step();
  for (int key = 0; key < kInputKeyCount; ++key) ASSERT_FALSE(IO_Key_Down(key)) << key;
  EXPECT_FALSE(IO_Button_Pressed(1, 0));
}

TEST_F(VirtualKeysTest, FreedKeysAreReusedInSlotOrderAndAFullTableAllocatesNothing) {
  for (int i = 0; i < kVirtualKeySlots; ++i) ASSERT_NE(Place(0, 0, 65), nullptr);
  EXPECT_EQ(AllocateVirtualKey(), nullptr);
  FreeVirtualKey(7);
  // 500 is past the 128 slots and must be ignored.
  FreeVirtualKey(500);
  EXPECT_EQ(AllocateVirtualKey(), VirtualKeys_Get(7));
  DeleteAllVirtualKeys();
  EXPECT_EQ(AllocateVirtualKey(), VirtualKeys_Get(0));
}

TEST_F(VirtualKeysTest, SavedTableRestoresEveryField) {
  SVirtualKeyDef* first = Place(1, 2, 65);
  first->flags |= kVirtualKeyVisible;
  // A reserved field gets a value too, so that a save that skipped it would show.
  first->reserved[1] = -7;
  // Slot 127 is the last one, and its left edge is negative to check that the sign survives.
  Place(-30, 40, 0, 127)->button = 3;
  IBuffer buffer(1, eBuffer_Format_Grow, 1);
  VirtualKeys_Serialise(&buffer);
  // The saved form's size is fixed (a tag, a count and 128 keys of 44 bytes):
  // written as a number, so a change to the code's constants cannot move it.
  EXPECT_EQ(buffer.Position(), 5640);
  // Copied by value, because the table entries are cleared and overwritten next.
  const SVirtualKeyDef saved0 = *VirtualKeys_Get(0), saved127 = *VirtualKeys_Get(127);
  DeleteAllVirtualKeys();
  // Slot 0 now holds other values and slot 127 is no longer in use, so the checks cannot pass on
  // leftovers.
  Place(9, 9, 9, 0);
  buffer.Seek(eBuffer_Start, 0);
  ASSERT_TRUE(VirtualKeys_DeSerialise(&buffer));
  EXPECT_EQ(VirtualKeys_Count(), kVirtualKeySlots);
  for (auto [slot, saved] : {std::pair{0, saved0}, std::pair{127, saved127}}) {
    SCOPED_TRACE(slot);
    const SVirtualKeyDef* key = VirtualKeys_Get(slot);
    EXPECT_EQ(key->flags, saved.flags);
    EXPECT_EQ(key->index, saved.index);
    EXPECT_EQ(key->left, saved.left);
    EXPECT_EQ(key->top, saved.top);
    EXPECT_EQ(key->right, saved.right);
    EXPECT_EQ(key->bottom, saved.bottom);
    EXPECT_EQ(key->width, saved.width);
    EXPECT_EQ(key->height, saved.height);
    EXPECT_EQ(key->reserved[0], saved.reserved[0]);
    EXPECT_EQ(key->reserved[1], saved.reserved[1]);
    EXPECT_EQ(key->key, saved.key);
    EXPECT_EQ(key->button, saved.button);
  }
}

TEST_F(VirtualKeysTest, DamagedStatesAreRefusedAndLeaveTheTable) {
  struct Case {
    const char* what;
    int32_t tag;
    int32_t count;
    int records;
    int readUpTo;  // where the reader stops (nothing past the tag for another tag); -1: anywhere
  } const cases[] = {
      {"another tag", 853, 1, 1, 4},
      {"more keys than the table holds", 854, 129, 129, 8},
      {"a negative count", 854, -1, 0, 8},
      {"records cut short", 854, 3, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteAllVirtualKeys();
    Place(3, 3, 66);
    IBuffer buffer(1, eBuffer_Format_Grow, 1);
    buffer.Write(&c.tag, 4, 1);
    buffer.Write(&c.count, 4, 1);
    // The records are all zero: a loader that stored even one before refusing would wipe the 66 in
    // slot 0. With 129 of them present, the second case has to fail on its count and not on
    // missing data.
    std::vector<uint8_t> records(size_t(c.records) * kVirtualKeySavedSize, 0);
    if (!records.empty()) buffer.Write(records.data(), 1, records.size());
    buffer.Seek(eBuffer_Start, 0);
    EXPECT_FALSE(VirtualKeys_DeSerialise(&buffer));
    if (c.readUpTo >= 0) {
      EXPECT_EQ(buffer.Position(), c.readUpTo);
    }
    EXPECT_EQ(VirtualKeys_Count(), kVirtualKeySlots);
    EXPECT_EQ(VirtualKeys_Get(0)->key, 66);
  }
}

}  // namespace

namespace {

// Catches the vertices the keys are drawn with.
class VertexCatcher : public RecordingGraphics {
 public:
  // Lends the drawing code a buffer of 6 floats a vertex. The next call reuses it, so only the
  // latest request's vertices can be read, and an earlier pointer may no longer be valid.
  void* AllocVerts(int type, void* texture, int format, int count) override {
    requests.push_back({type, format, count});
    EXPECT_EQ(texture, nullptr);
    vertices.assign(size_t(count) * 6, 0.0f);
    return vertices.data();
  }
  std::vector<std::array<int, 3>> requests;
  std::vector<float> vertices;  // 24 bytes a vertex: x, y, z, colour, u, v
};

TEST_F(VirtualKeysTest, VisibleKeysAreDrawnAsWhiteRectanglesOnTheDevice) {
  VertexCatcher catcher;
  Graphics_SetBackEnd(&catcher);
  Setting<int> deviceWidth(g_DeviceWidth, 800), deviceHeight(g_DeviceHeight, 600);
  Setting<int32_t> guiWidth(g_GUI_Width, 400), guiHeight(g_GUI_Height, 300);
  IO_Render();
  EXPECT_TRUE(catcher.requests.empty());  // nothing visible
  Place(10, 20, 65);                      // hidden: not drawn
  Place(100, 50, 66)->flags |= kVirtualKeyVisible;
  IO_Render();
  // Detached before the checks, since a failing ASSERT leaves the test and the catcher is a local.
  Graphics_SetBackEnd(nullptr);
  ASSERT_EQ(catcher.requests.size(), 1u);
  EXPECT_EQ(catcher.requests[0], (std::array<int, 3>{4, 24, 6}));
  // 800 / 400 and 600 / 300 both scale by 2, so the key at 100 to 110 x 50 to 60 becomes 200 to
  // 220 x 100 to 120, drawn as two triangles.
  const float corners[6][2] = {{200, 100}, {220, 100}, {220, 120}, {220, 120}, {200, 120}, {200, 100}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const float* v = &catcher.vertices[size_t(i) * 6];
    EXPECT_FLOAT_EQ(v[0], corners[i][0]);
    EXPECT_FLOAT_EQ(v[1], corners[i][1]);
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    uint32_t colour = 0;
    // The colour's bits sit in a float slot. All ones read as a float is a NaN, which equals
    // nothing, so the bits are compared as an integer.
    std::memcpy(&colour, &v[3], 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
  }
}

TEST_F(VirtualKeysTest, AGuiSizeNotGivenFollowsTheDevice) {
  // 0 and -1 leave that axis in device pixels (no division by 0); a given
  // size still scales its own axis.
  const struct {
    int32_t guiWidth, guiHeight;
    float left, top;  // where the key at GUI (100, 50) lands
  } cases[] = {{0, 0, 100, 50}, {-1, -1, 100, 50}, {400, 0, 200, 50}, {0, 300, 100, 100}};
  Setting<int> deviceWidth(g_DeviceWidth, 800), deviceHeight(g_DeviceHeight, 600);
  Place(100, 50, 66)->flags |= kVirtualKeyVisible;
  // With 400 x 0, x is 100 * 800 / 400 = 200 while y stays 50; with 0 x 300, x stays 100 and y is
  // 50 * 600 / 300 = 100.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.guiWidth << " x " << c.guiHeight);
    // A new catcher for each case, so the count of one request covers this case alone.
    VertexCatcher catcher;
    Graphics_SetBackEnd(&catcher);
    Setting<int32_t> guiWidth(g_GUI_Width, c.guiWidth), guiHeight(g_GUI_Height, c.guiHeight);
    IO_Render();
    Graphics_SetBackEnd(nullptr);
    ASSERT_EQ(catcher.requests.size(), 1u);
    EXPECT_FLOAT_EQ(catcher.vertices[0], c.left);
    EXPECT_FLOAT_EQ(catcher.vertices[1], c.top);
  }
}

}  // namespace
