// The sprite built-ins: the three ways of reading a sprite, masks and the
// instances they mark, sprites from surfaces, nine-slice settings, the
// assign and merge messages, and saving frames as PNG files.
#include <png.h>

#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"
#include "tests/Files/Function/Common/EventMapSupport.h"
#include "tests/Files/Function/Resource/ResourceTestSupport.h"
#include "tests/Files/IO/LoadSaveTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// Runs the sprite script functions against sprites built in memory, then looks at the sprite
// table, instance flags, console lines, queued events and written files. Most tests start from
// CpuSprite, which fills a run-time sprite's frames from a list of 32-bit words, so saved or
// merged frames can be compared with known input. The fixture also owns a room, the instances
// placed for the mask test and the temporary folders, and it restores the global state these tests
// touch.
class SpriteBuiltins : public ResourceTest {
 protected:
  // The request list is emptied at the start so that the head found by the asynchronous test comes
  // from its own call.
  void SetUp() override {
    ResourceTest::SetUp();
    m_folders.SetUp();
    HttpRequests_Clear(true);
  }
  // Run_Room points into this fixture and its lists hold the placed instances, so it is cleared
  // before they are deleted. The base is torn down last, after everything built on top of it.
  void TearDown() override {
    HttpRequests_Clear(true);
    Run_Room = nullptr;
    for (CInstance* instance : m_made) delete instance;
    m_folders.TearDown();
    ErrorReport_Reset();
    ResourceTest::TearDown();
  }
  // A run-time sprite whose frames keep CPU copies only (no textures).
  static int CpuSprite(int w, int h, const std::vector<uint32_t>& words) {
    const int index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(index);
    sprite->i_width = w;
    sprite->i_height = h;
    // The frame count follows from the word count: 8 words at 2 by 2 make 8 / 4 = 2 frames. Words
    // that don't fill a whole frame are ignored.
    const size_t frames = words.size() / (size_t(w) * size_t(h));
    for (size_t f = 0; f < frames; ++f) {
      auto* bitmap = new CBitmap32(w, h, 0);
      auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
      // Frame f starts at word f * w * h, so frame 1 of a 2 by 2 sprite takes words 4 to 7, row by
      // row.
      for (int i = 0; i < w * h; ++i) pixels[i] = words[f * size_t(w) * size_t(h) + size_t(i)];
      sprite->i_bitmaps.push_back(bitmap);
    }
    // Set by hand, because filling i_bitmaps directly doesn't update the count.
    sprite->i_numFrames = int(frames);
    return index;
  }
  // Makes an instance with the given sprite and mask but puts it in no room list; the test chooses
  // between active and deactivated. Ids run up from 100001 with the number already made, so they
  // stay distinct within a test.
  CInstance* Place(int sprite, int mask) {
    const int id = 100001 + int(m_made.size());
    CInstance* instance = CInstance::Alloc(0, 0, id, -1, false);
    instance->SetID(id, true);
    instance->i_spriteindex = sprite;
    instance->i_maskindex = mask;
    // Starts with a clear flag, so that finding it set later proves the built-in set it.
    instance->i_flags &= ~INSTANCE_BBOX_DIRTY;
    m_made.push_back(instance);
    return instance;
  }

  LoadSaveFolders m_folders;
  // Becomes the running room only in the test that points Run_Room at it.
  CRoom m_room;
  // Owns the placed instances; TearDown deletes them, not the room.
  std::vector<CInstance*> m_made;
};

// The PNG file's pixels as words; empty when it cannot be read.
std::vector<uint32_t> ReadPNG(const std::string& path, int* w, int* h) {
  // libpng's simplified reader wants the structure zeroed and the version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format is chosen after the header is read and before the pixels are. RGBA bytes land in
  // memory in that order, so on a little-endian machine 0xFF0000FF is opaque red.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint32_t> words(size_t(image.width) * image.height);
  // The row stride of 0 asks for tightly packed rows, which matches the size of the vector. The
  // caller's width and height are written only after this succeeds, and keep their old values on
  // failure.
  if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) return {};
  *w = int(image.width);
  *h = int(image.height);
  return words;
}

TEST_F(SpriteBuiltins, LenientStrictAndQuietReads) {
  // Six words at 3 by 2 make exactly one frame, which the frame count below relies on.
  const int s = CpuSprite(3, 2, std::vector<uint32_t>(6, 0xFF000000));
  EXPECT_EQ(Real("sprite_get_width", {double(s)}), 3);
  EXPECT_EQ(Real("sprite_get_height", {double(s)}), 2);
  EXPECT_EQ(Real("sprite_get_number", {double(s)}), 1);
  EXPECT_EQ(String("sprite_get_name", {double(s)}), "__newsprite" + std::to_string(s));
  EXPECT_EQ(Real("sprite_get_width", {double(s + 1)}), -1);  // lenient: no error
  EXPECT_EQ(Real("sprite_get_number", {double(s + 7)}), -1);
  // The strict reader raises an error for the same index s + 1 that sprite_get_width answers with
  // -1.
  EXPECT_NE(ErrorOf([&] { Call("sprite_get_height", {Number(s + 1)}); }), "");
  // A reference of another resource type is not taken for a sprite, whatever its index.
  EXPECT_EQ(Call("sprite_exists", {Ref(REFTYPE_ROOM, 0)}).val, 0);
  EXPECT_EQ(Call("sprite_exists", {Ref(REFTYPE_SPRITE, s)}).val, 1);
  EXPECT_EQ(Real("sprite_set_cache_size", {double(s), 100}), 0);
  EXPECT_EQ(Real("sprite_get_speed", {double(s)}), 30);
  // The third argument comes back from sprite_get_speed_type. Before this call the speed reads 30.
  Call("sprite_set_speed", {Number(s), Number(12), Number(1)});
  EXPECT_EQ(Real("sprite_get_speed", {double(s)}), 12);
  EXPECT_EQ(Real("sprite_get_speed_type", {double(s)}), 1);
  // The argument number in this message counts from zero: the text is the second argument and is
  // reported as argument 1.
  EXPECT_EQ(ErrorOf([&] {
              Call("sprite_get_tpe", {Number(s), Text("x")});
            }),
            "sprite_get_tpe argument 1 should be a Real!");
}

TEST_F(SpriteBuiltins, CollisionMasksNormaliseTheBoxAndMarkTheInstancesUsingTheSprite) {
  const int s = CpuSprite(32, 32, std::vector<uint32_t>(32 * 32, 0xFF000000));
  const int other = CpuSprite(2, 2, std::vector<uint32_t>(4, 0xFF000000));
  Run_Room = &m_room;
  // The four instances cover the cases: s as the sprite with no mask, s as the mask over another
  // sprite, s hidden behind another mask, and s on a deactivated instance. All but the third must
  // be marked, since its collisions don't use s.
  CInstance* bySprite = Place(s, -1);
  CInstance* byMask = Place(other, s);
  CInstance* maskedAway = Place(s, other);
  CInstance* deactivated = Place(s, -1);
  m_room.m_Active.Append(bySprite);
  m_room.m_Active.Append(byMask);
  m_room.m_Active.Append(maskedAway);
  m_room.m_Deactive.Append(deactivated);

  // The box is passed the wrong way round, with left 10, top 20, right 0 and bottom 5. Each pair
  // is put in order, giving 0, 5, 10 and 20.
  Call("sprite_collision_mask",
       {Number(s), Number(0), Number(2), Number(10), Number(20), Number(0), Number(5), Number(1), Number(0)});
  const CSprite* sprite = Sprite_Data(s);
  EXPECT_EQ(sprite->i_bbox.left, 0);
  EXPECT_EQ(sprite->i_bbox.top, 5);
  EXPECT_EQ(sprite->i_bbox.right, 10);
  EXPECT_EQ(sprite->i_bbox.bottom, 20);
  EXPECT_EQ(sprite->i_collisionKind, COLLISION_KIND_BOX);
  EXPECT_TRUE(bySprite->i_flags & INSTANCE_BBOX_DIRTY);
  EXPECT_TRUE(byMask->i_flags & INSTANCE_BBOX_DIRTY);
  EXPECT_TRUE(deactivated->i_flags & INSTANCE_BBOX_DIRTY);
  EXPECT_FALSE(maskedAway->i_flags & INSTANCE_BBOX_DIRTY);

  // Kind 4 is the spine kind, which a bitmap sprite can't take, so the call ends in a script
  // error.
  EXPECT_EQ(ErrorOf([&] {
              Call("sprite_collision_mask", {Number(s), Number(0), Number(2), Number(0), Number(0), Number(1),
                                             Number(1), Number(4), Number(0)});
            }),
            "sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
  Call("sprite_set_offset", {Number(other), Number(1), Number(1)});
  EXPECT_EQ(Real("sprite_get_xoffset", {double(other)}), 1);
}

TEST_F(SpriteBuiltins, ASurfaceRectangleWithoutPixelsAddsNoSprite) {
  // The table size is also the index the next new sprite gets, which the second call below relies
  // on.
  const int before = Sprite_Number();
  // Width 0 with height 10 is enough to refuse: one empty side means no pixels.
  const RValue& none = Call(
      "sprite_create_from_surface",
      {Number(0), Number(0), Number(0), Number(0), Number(10), Number(0), Number(0), Number(0), Number(0)});
  EXPECT_TRUE(IsRef(none, REFTYPE_SPRITE, -1));
  EXPECT_EQ(Sprite_Number(), before);
  // No surface to read: the new sprite stays, empty, and the result names it.
  const RValue& empty = Call(
      "sprite_create_from_surface",
      {Number(99), Number(0), Number(0), Number(4), Number(4), Number(0), Number(0), Number(0), Number(0)});
  EXPECT_TRUE(IsRef(empty, REFTYPE_SPRITE, before));
  EXPECT_EQ(Sprite_Data(before)->i_numFrames, 0);
  // A sprite fresh from Sprite_AddEmpty doesn't count as duplicated, so adding a frame to it is
  // refused.
  const int fileSprite = Sprite_AddEmpty();
  EXPECT_EQ(ErrorOf([&] {
              Call("sprite_add_from_surface", {Number(fileSprite), Number(0), Number(0), Number(0), Number(4),
                                               Number(4), Number(0), Number(0)});
            }),
            "sprite_add_from_surface() requires the destination sprite to have been duplicated");
}

TEST_F(SpriteBuiltins, NineSliceObjectsAttachAndDetach) {
  const int s = CpuSprite(1, 1, {0xFF000000});
  const RValue& made = Call("sprite_get_nineslice", {Number(s)});
  ASSERT_EQ(made.Kind(), VALUE_OBJECT);
  // The script gets the very object the sprite holds, not a copy, so changes made through it reach
  // the sprite.
  EXPECT_EQ(made.pObj, Sprite_Data(s)->i_nineSlice);
  CapturedConsole console;
  // A wrong second argument is reported on the console without a script error, and the settings
  // already attached stay.
  Call("sprite_set_nineslice", {Number(s), Text("x")});
  EXPECT_EQ(console.lines,
            std::vector<std::string>{
                "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice "
                "object\n"});
  EXPECT_NE(Sprite_Data(s)->i_nineSlice, nullptr);
  // Passing -1 is the way to detach the settings.
  Call("sprite_set_nineslice", {Number(s), Number(-1)});
  EXPECT_EQ(Sprite_Data(s)->i_nineSlice, nullptr);
  const RValue& fresh = Call("sprite_nineslice_create");
  ASSERT_EQ(fresh.Kind(), VALUE_OBJECT);
  RValue attach = fresh;
  Call("sprite_set_nineslice", {Number(s), attach});
  EXPECT_EQ(Sprite_Data(s)->i_nineSlice, fresh.pObj);
}

// The first two cases break two rules at once. A vector destination with a skeleton source, and a
// skeleton destination with a vector source, both report the vector sprite, so the vector checks
// come before the skeleton checks.
TEST_F(SpriteBuiltins, AssignAndMergeCheckInOrder) {
  const int bitmap = CpuSprite(1, 1, {0xFF000000});
  const int vector = CpuSprite(1, 1, {0xFF000000});
  const int skeleton = CpuSprite(1, 1, {0xFF000000});
  Sprite_Data(vector)->i_kind = SPRITE_KIND_VECTOR;
  Sprite_Data(skeleton)->i_kind = SPRITE_KIND_SKELETON;
  struct Case {
    int destination, source;
    const char* message;
  } cases[] = {
      {vector, skeleton, "not supported for vector sprites - destination sprite is a vector sprite"},
      {skeleton, vector, "not supported for vector sprites - source sprite is a vector sprite"},
      {skeleton, bitmap,
       "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
      {bitmap, skeleton, "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
  };
  // Both functions share their wording and differ only in the name put in front.
  for (const char* verb : {"assign", "merge"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(verb) + " " + c.message);
      const std::string name = std::string("sprite_") + verb;
      EXPECT_EQ(ErrorOf([&] {
                  Call(name.c_str(), {Number(c.destination), Number(c.source)});
                }),
                name + ": " + c.message);
    }
  }
  const int copy = Sprite_AddEmpty();
  // Merging appends: one frame into an empty sprite twice gives 2 frames. Assigning then replaces
  // them with the single frame of the source.
  Call("sprite_merge", {Number(copy), Number(bitmap)});
  Call("sprite_merge", {Number(copy), Number(bitmap)});
  EXPECT_EQ(Sprite_Data(copy)->i_numFrames, 2);
  Call("sprite_assign", {Number(copy), Number(bitmap)});
  EXPECT_EQ(Sprite_Data(copy)->i_numFrames, 1);
}

TEST_F(SpriteBuiltins, SavedFramesDecodeToTheFramesPixels) {
  // The words differ from one another and include a half-transparent and a fully transparent
  // pixel, so swapped pixels, mixed channels or colour lost to alpha would show up.
  const std::vector<uint32_t> words = {0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xFFFFFFFF,  // frame 0
                                       0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
  const int s = CpuSprite(2, 2, words);
  Call("sprite_save", {Number(s), Number(1), Text("frame.png")});
  int w = 0, h = 0;
  // Frame 1 begins at word 4, so the second half of the list is expected.
  EXPECT_EQ(ReadPNG(m_folders.Save() + "frame.png", &w, &h),
            std::vector<uint32_t>(words.begin() + 4, words.end()));
  EXPECT_EQ(w, 2);

  Call("sprite_save_strip", {Number(s), Text("strip.png")});
  const std::vector<uint32_t> strip = ReadPNG(m_folders.Save() + "strip.png", &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  // Frames stand side by side, 2 + 2 = 4 pixels wide, so the rows interleave them: words 0, 1, 4,
  // 5 on top and 2, 3, 6, 7 below.
  EXPECT_EQ(strip, (std::vector<uint32_t>{words[0], words[1], words[4], words[5], words[2], words[3],
                                          words[6], words[7]}));

  // A sprite with no CPU frames (as read from the data file) writes no file.
  Sprite_Data(s)->FreeBitmapData();
  CapturedConsole console;
  Call("sprite_save_strip", {Number(s), Text("none.png")});
  Call("sprite_save", {Number(s), Number(0), Text("none.png")});
  // Both failures go to the console in call order, each with its own wording, and neither raises a
  // script error.
  EXPECT_EQ(console.lines, (std::vector<std::string>{"sprite_save_strip() failed - Missing bitmap data\n",
                                                     "sprite_save() failed - no bitmap data available\n"}));
  EXPECT_EQ(LoadSaveFolders::Get(m_folders.Save() + "none.png"), "<missing>");
}

TEST_F(SpriteBuiltins, AddingAMissingFileAsynchronouslyPostsNotFound) {
  const int before = Sprite_Number();
  // The call itself answers with the reference -1 and adds no sprite. The failure is told through
  // a queued event instead.
  EXPECT_TRUE(IsRef(Call("sprite_add_ext", {Text("missing.png"), Number(1), Number(0), Number(0), Number(0)}),
                    REFTYPE_SPRITE, -1));
  EXPECT_EQ(Sprite_Number(), before);
  // Stops the test here if nothing was queued, since the next line reads through the head.
  ASSERT_NE(g_pHttpHead, nullptr);
  const auto* event = static_cast<const AsyncEventRecord*>(g_pHttpHead->m_pUserData);
  EXPECT_EQ(event->subtype, 60);
  // The script sees the failure as a negative status, and the id is -1 because no sprite was made.
  EXPECT_EQ(EventMapNumber(event->map, "status"), -3);
  EXPECT_EQ(EventMapNumber(event->map, "id"), -1);
  EXPECT_TRUE(IsRef(Call("sprite_add", {Text(""), Number(1), Number(0), Number(0), Number(0), Number(0)}),
                    REFTYPE_SPRITE, -1));
  EXPECT_EQ(Real("sprite_delete", {double(Sprite_AddEmpty())}), 1);
}

}  // namespace
