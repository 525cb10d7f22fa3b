// Commands 2 and 21: the game's structure, so the debugger can map code
// addresses, code indices, objects and variable ids to names and source,
// and the game's debug-information file.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Debug/DebugValues.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "Files/UILayer/UILayerDebugData.h"
#include "Files/Variable/VariableNames.h"

namespace {

// Debug_SetInfoAccess fills this by copy. A missing callback is a normal state, so each use tests
// it for null first.
DebugInfoAccess g_info;

// Without a name callback the result is null, which WriteString sends as "<null>", so the entry
// keeps its shape.
const char* InstanceName(int position) {
  return g_info.instanceName != nullptr ? g_info.instanceName(position) : nullptr;
}

constexpr uint32_t kMagic = 0xBE11C0DEu;
constexpr uint32_t kStructureCommand = 2;
constexpr uint32_t kStructureVersion = 21;
// Stands for "no code" in the index word. In script and room entries no address follows it, while
// a timeline moment still sends an address word, then 0.
constexpr uint32_t kNoCode = 0xFFFFFFFFu;
// WriteObjectEvents writes exactly this many lists per object, so changing it changes the reply's
// layout. Events of a type outside 0 to 14 are not sent.
constexpr int kEventTypeCount = 15;
constexpr int kVarIdBase = 100000;

// Section tags: four characters read most significant byte first.
constexpr uint32_t Tag(const char (&text)[5]) {
  // Tag("VER_") is 0x5645525F. Written as a little-endian word its bytes go out as 5F 52 45 56, so
  // a reader must compare whole words, not text.
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// Code compiled to native code has no bytecode: its address is 0.
uint64_t BytecodeAddress(const CCode* code) {
  // A null code also gives 0, which lets AddTimelineCode pass a moment without code straight
  // through. The address is widened to 64 bits so the field has one size on any platform.
  return code != nullptr && code->m_pVM != nullptr
             ? uint64_t(reinterpret_cast<uintptr_t>(code->m_pVM->m_pBuffer))
             : 0;
}

void AddVMCodeBuffers(DbgWriter& out) {
  // This count comes from the global, not from the walk below, so g_TotalCodeBlocks and the linked
  // list have to agree for a reader to find the next section. The log line shows both the entries
  // and the bytes.
  out.U32(uint32_t(g_TotalCodeBlocks));
  int written = 0;
  for (CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext) {
    out.U32(code->m_index);
    WriteString(out, code->m_pName);
    ++written;
  }
  dbg_csol->Output("%d code buffers added (%d)\n", written, int(out.Position()));
}

void WriteObjectEvents(DbgWriter& out, CObjectKZ* object) {
  // No type number is sent: a list's position is its type, so an empty type still needs its zero
  // count. The event table is scanned once per type, which groups the entries whatever order the
  // table has.
  for (int type = 0; type < kEventTypeCount; ++type) {
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    if (object->m_pEvents != nullptr) {
      for (auto& element : *object->m_pEvents) {
        const CEvent* event = element.value;
        if (EventKeyType(element.key) != type || event == nullptr || event->m_pCode == nullptr) continue;
        out.U32(uint32_t(EventKeySubtype(element.key)));
        out.U32(event->m_pCode->m_index);
        out.U64(BytecodeAddress(event->m_pCode));
        WriteString(out, event->m_pCode->m_pName);
        ++count;
      }
    }
    if (count != 0) out.Patch(countAt, count);
  }
}

void TraverseObjects(DbgWriter& out) {
  const size_t countAt = out.Placeholder();
  uint32_t count = 0;
  if (g_ObjectHash != nullptr) {
    g_ObjectHash->ForEach([&](int index, CObjectKZ* object) {
      if (object == nullptr) return;
      out.U32(uint32_t(index));
      out.U32(object->m_Flags);
      // Signed indices and the depth travel as their 32-bit pattern, so -1 arrives as 0xFFFFFFFF.
      out.U32(uint32_t(object->m_SpriteIndex));
      out.U32(uint32_t(object->m_MaskIndex));
      out.U32(uint32_t(object->m_Depth));
      out.U32(uint32_t(object->m_ParentIndex));
      WriteString(out, object->GetName());
      WriteObjectEvents(out, object);
      ++count;
    });
  }
  out.Patch(countAt, count);
}

void AddScripts(DbgWriter& out) {
  const int slots = Script_Number();
  out.U32(uint32_t(slots));
  for (int i = 0; i < slots; ++i) {
    const CScript* script = Script_Data(i);
    if (script == nullptr) {
      out.U32(kNoCode);
      WriteString(out, "<unused>");
      continue;
    }
    // This test has to come before the mask below, which would turn 0xFFFFFFFF into 0x7FFFFFFF, an
    // ordinary-looking index. The mask clears the top bit, so a stored 0x80000005 is sent as 5.
    if (script->m_codeIndex == kNoCode) {
      out.U32(kNoCode);
      WriteString(out, script->m_name);
      continue;
    }
    const uint64_t address = BytecodeAddress(script->m_pCode);
    out.U32(script->m_codeIndex & 0x7FFFFFFFu);
    out.U64(address);
    // Each unit has buffer of its own here: it starts at the buffer's start.
    out.U64(address);
    WriteString(out, script->m_name);
  }
}

void AddFunctionNames(DbgWriter& out) {
  out.U32(uint32_t(the_numb));
  for (int i = 0; i < the_numb; ++i) WriteString(out, the_functions[i].f_name);
  const size_t countAt = out.Placeholder();
  const int names = g_VarNamesInstance.m_items != nullptr ? g_VarNamesInstance.m_count : 0;
  // DebugValues.cpp compares variable ids with this limit to choose between a bare id and a name,
  // so it must match the table as sent here. With 3 names it becomes 100003; names added later lie
  // at or above it.
  g_DebugVarNamesInst_Max = kVarIdBase + names;
  uint32_t written = 0;
  for (int i = 0; i < names; ++i) {
    const char* name = g_VarNamesInstance.m_items[i];
    // A hole in the table is left out but does not shift later ids: with names at positions 0 and
    // 2 the ids are 100000 and 100002, and the count is 2.
    if (name == nullptr) continue;
    out.S32(kVarIdBase + i);
    WriteString(out, name);
    ++written;
  }
  out.Patch(countAt, written);
}

// The placed instances' entries go on numbering where the rooms left off.
int AddCreationCode(DbgWriter& out) {
  const int rooms = Room_Number();
  out.U32(uint32_t(rooms));
  int placed = 0;
  for (int r = 0; r < rooms; ++r) {
    CRoom* room = Room_Data(r);
    WriteString(out, Room_Name(r));
    CCode* creation = room != nullptr ? room->m_pCreationCode : nullptr;
    if (creation != nullptr) {
      out.U32(creation->m_index);
      out.U64(BytecodeAddress(creation));
    } else {
      out.U32(kNoCode);
    }
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    const RoomStorage* storage = room != nullptr ? room->m_pStorageInstances : nullptr;
    for (int64_t i = 0; storage != nullptr && i < storage->count; ++i) {
      const RoomStoredInstance* record = storage->records[i];
      // Records dropped here or by the lookup below do not advance placed. It counts written
      // entries across all rooms, and InstanceName is asked by that running number, so changing a
      // filter shifts the names of every later entry.
      if (record == nullptr || record->id < 0 || record->creationCode == -1) continue;
      CCode* code = Code_GetEntry(record->creationCode);
      if (code == nullptr) continue;
      out.U32(code->m_index);
      out.U64(BytecodeAddress(code));
      WriteString(out, InstanceName(placed));
      out.U32(uint32_t(record->id));
      ++count;
      ++placed;
    }
    out.Patch(countAt, count);
  }
  return placed;
}

void AddUILayerCode(DbgWriter& out, int firstName) {
  // The UI layer code writes to an IBuffer, not a DbgWriter, so the section is built in a growing
  // scratch buffer. Only the bytes up to its position are copied, as the allocation can be larger.
  IBuffer section(64, eBuffer_Format_Grow, 1);
  UILayers_WriteInstCreationCodeDebugData(&section, firstName, InstanceName);
  out.Bytes(section.Data(), size_t(section.Position()));
}

void MomentCode(MomentEntry entry, CCode*& code, uint32_t& index) {
  // Both results start as "no code", so each early return below leaves a valid pair for the caller
  // to write.
  code = nullptr;
  index = kNoCode;
  if (IsScriptMoment(entry)) {
    const CScript* script = Script_Data(MomentScript(entry));
    if (script == nullptr || script->m_codeIndex == kNoCode) return;
    code = script->m_pCode;
    // The top bit is cleared as in AddScripts, so a moment's index matches the one its script was
    // listed under.
    index = script->m_codeIndex & 0x7FFFFFFFu;
    return;
  }
  const CEvent* event = MomentEvent(entry);
  if (event == nullptr || event->m_pCode == nullptr) return;
  code = event->m_pCode;
  index = code->m_index;
}

void AddTimelineCode(DbgWriter& out) {
  const int timelines = TimeLine_Number();
  out.U32(uint32_t(timelines));
  for (int t = 0; t < timelines; ++t) {
    WriteString(out, TimeLine_Name(t));
    const CTimeLine* timeline = TimeLine_Data(t);
    const int moments = timeline != nullptr ? timeline->GetCount() : 0;
    out.U32(uint32_t(moments));
    for (int m = 0; m < moments; ++m) {
      CCode* code = nullptr;
      uint32_t index = kNoCode;
      MomentCode(timeline->GetEvent(m), code, index);
      out.U32(uint32_t(timeline->GetStep(m)));
      out.U32(index);
      out.U64(BytecodeAddress(code));
    }
  }
}

}  // namespace

void Debug_SetInfoAccess(const DebugInfoAccess* access) {
  g_info = access != nullptr ? *access : DebugInfoAccess{};
}

void Debug_WriteGameStructure(std::vector<uint8_t>& reply) {
  reply.clear();
  DbgWriter out(reply);
  out.U32(kMagic);
  // The length is known only at the end. It is patched with the size of the whole reply, including
  // the magic word and this word itself.
  const size_t lengthAt = out.Placeholder();
  out.U32(kStructureCommand);
  out.U32(Tag("VER_"));
  out.U32(kStructureVersion);
  out.U32(uint32_t(Quja_GetPlatform_DoWork()));
  out.U32(Tag("CODE"));
  AddVMCodeBuffers(out);
  out.U32(Tag("OBJ_"));
  TraverseObjects(out);
  out.U32(Tag("SCRT"));
  AddScripts(out);
  out.U32(Tag("FUNC"));
  AddFunctionNames(out);
  out.U32(Tag("CCOD"));
  // This has to run before the UI layer section, which takes its first name position from the
  // number of entries written here.
  const int placed = AddCreationCode(out);
  out.U32(Tag("UICC"));
  AddUILayerCode(out, placed);
  out.U32(Tag("TMLN"));
  AddTimelineCode(out);
  out.Patch(lengthAt, uint32_t(reply.size()));
}

void Debug_SendGameStructure(DbgSocket& socket) {
  // The reply is built in the socket's own buffer and replaces what that held.
  Debug_WriteGameStructure(socket.reply);
  socket.Write(socket.reply.data(), socket.reply.size());
}

void Debug_WriteQJDebug(std::vector<uint8_t>& reply) {
  reply.clear();
  DbgWriter out(reply);
  out.U32(kMagic);
  const size_t lengthAt = out.Placeholder();
  uint32_t size = 0;
  const uint8_t* file = g_info.file != nullptr ? g_info.file(size) : nullptr;
  if (file != nullptr && size > 0) {
    out.Bytes(file, size);
  } else {
    // Without a file one zero word stands in its place, giving a 12-byte reply; a 100-byte file
    // gives 108. Unlike the structure reply, no command word follows the length.
    out.U32(0);
  }
  out.Patch(lengthAt, uint32_t(reply.size()));
  dbg_csol->Output("Debug_SendQJDebug: packet size %d\n", int(reply.size()));
}

void Debug_SendQJDebug(DbgSocket& socket) {
  Debug_WriteQJDebug(socket.reply);
  socket.Write(socket.reply.data(), socket.reply.size());
}
