// Set-up shared by the benchmarks that need objects from a game data file or
// a room of instances running event code.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tools/gamedata/ObjectWriter.h"

// Loads `objects` into the object table from a written "OBJT" chunk (layout
// 15). The table points into the returned image, which must outlive its use.
inline std::vector<uint8_t> BenchObjects_Load(const gamedata::ObjectListSpec& objects) {
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  std::vector<uint8_t> image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(image.data(), uint32_t(image.size()));
  Object_Init();
  // The chunk follows the container header: tag, length, then its data.
  uint8_t* objt = image.data() + 8;
  if (!Object_Load(objt + 8, ReadU32LE(objt + 4), image.data())) std::abort();
  return image;
}

// The current room of a benchmark whose instances run compiled event code:
// code found in `functions` (the stub table), the objects of `objects` with
// their lists, sprite 0 a square of `size` pixels with a rectangle mask, an
// empty room with instance ids from `firstId`. Destroying it removes the room
// (unless CloseRoom did) and then the sprites.
class BenchRoom {
 public:
  BenchRoom(QJCompiledFunction* functions, int count, const gamedata::ObjectListSpec& objects, int size,
            int firstId) {
    g_fGarbageCollection = false;
    g_fQJC = true;
    QJC_StubSetFunctionTable(functions, count);
    m_image = BenchObjects_Load(objects);
    Create_Object_Lists();
    Sprite_Init();
    CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
    sprite->i_numFrames = 1;
    sprite->i_collisionKind = 0;
    sprite->i_bbox = {0, 0, float(size - 1), float(size - 1)};
    room_maxid = firstId;
    m_room = std::make_unique<CRoom>();
    Run_Room = m_room.get();
  }
  ~BenchRoom() {
    CloseRoom();
    FINALIZE_Sprite_Main();
  }
  BenchRoom(const BenchRoom&) = delete;
  BenchRoom& operator=(const BenchRoom&) = delete;

  CRoom& Room() { return *m_room; }
  // Removes the room and its instances before what the caller tears down next.
  void CloseRoom() {
    m_room.reset();
    Run_Room = nullptr;
  }

 private:
  std::vector<uint8_t> m_image;
  std::unique_ptr<CRoom> m_room;
};
