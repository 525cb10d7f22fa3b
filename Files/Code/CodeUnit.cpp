/*
 * Creates, runs and frees units of script code, and makes the struct, locals and static objects
 * behind compiled code. A new unit links itself into the list at g_pFirstCode, while the entry
 * table owns the units Code_CreateEntry makes and hands out their positions. Both Code_Execute
 * forms lead to ExecuteIt, which picks the call by the unit's kind and script mark. Static objects
 * are made on first request, kept on their script or unit, and found again through a map.
 * Constructor calls share one counter, which QJKZL_PrepareInheritanceCall raises and
 * QJKZL_SetStaticObject lowers.
 */
#include "Files/Code/CodeUnit.h"

#include <cstring>

#include "Files/Base/CHashMap.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Variable/VariableNames.h"

bool g_fQJC = true;
CCode* g_pFirstCode = nullptr;
int g_TotalCodeBlocks = 0;
int g_QJCConstructorCalledFromNew = 0;
bool g_CodeArgumentRelative = false;

namespace {
CCode** g_ppCodeEntries = nullptr;
// Capacity of the table; g_nCodeCurrEntry counts the positions handed out and never exceeds it.
int g_nCodeEntries = 0;
int g_nCodeCurrEntry = 0;

// Keyed by function id less 100000. It only borrows the objects, and a null value records a lookup
// that found nothing.
CHashMap<int, QJObjectBase*, 3>* g_pHashStaticObjs = nullptr;

bool StartsWith(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

CCode::CCode(int codeIndex, bool flag) {
  // Bit 31 is split from the index: 0x80000005 gives index 5 here and 0x80000000 in m_flags.
  const uint32_t index = static_cast<uint32_t>(codeIndex) & 0x7FFFFFFFu;
  // The destructor frees this value whatever the unit's kind, so it must start out unset.
  RValue_SetUnset(&m_constant);
  if (g_fQJC) {
    m_pCompiledEntry = QJC_FunctionEntry(static_cast<int>(index));
    m_pName = m_pCompiledEntry != nullptr ? m_pCompiledEntry->name : nullptr;
    // A 1 makes Code_EventFunction answer null, so ExecuteIt uses the call that passes a result
    // and arguments. A missing name counts as no match.
    m_scriptFlagOrOffset =
        StartsWith(m_pName, "kzl_Script") || StartsWith(m_pName, "kzl_GlobalScript") ? 1 : 0;
  }
  // Bytecode units (the interpreter's) are made by the code chunk loader.
  m_index = index;
  m_flags = static_cast<uint32_t>(codeIndex) & 0x80000000u;
  m_text2 = m_text;
  m_ready = 1;
  m_kind = flag ? CODE_KIND_CODE_FLAGGED : CODE_KIND_CODE;
  m_pNext = g_pFirstCode;
  g_pFirstCode = this;
  ++g_TotalCodeBlocks;
}

CCode::~CCode() {
  // A unit marked as not listed leaves both the list and the count alone.
  if (!m_notListed) {
    for (CCode** link = &g_pFirstCode; *link != nullptr; link = &(*link)->m_pNext) {
      if (*link == this) {
        *link = m_pNext;
        --g_TotalCodeBlocks;
        break;
      }
    }
  }
  FREE_RValue(&m_constant);
  delete m_pVM;
  delete m_pVMDebugInfo;
}

QJObjectBase* CCode::GetStatic() {
  if (m_pStatic == nullptr) m_pStatic = Code_CreateStatic();
  return m_pStatic;
}

int Code_CreateEntry(int codeIndex, bool flag) {
  if (g_nCodeCurrEntry >= g_nCodeEntries) {
    // The first block has room for every compiled function, or one entry if there are none. Later
    // it grows by half, rounded up: 1 becomes 2, then 3, then 5. Without the added 1, a capacity
    // of 1 would stay at 1.
    const int grown = g_nCodeEntries == 0 ? (QJC_FunctionCount() > 0 ? QJC_FunctionCount() : 1)
                                          : (g_nCodeEntries * 3 + 1) / 2;
    g_ppCodeEntries =
        static_cast<CCode**>(QJRealloc(g_ppCodeEntries, sizeof(CCode*) * static_cast<size_t>(grown)));
    g_nCodeEntries = grown;
  }
  // An index of -1 still takes a position, holding null, so later positions keep their numbers.
  CCode* unit = nullptr;
  if (codeIndex != -1 && g_fQJC) unit = new CCode(codeIndex, flag);
  g_ppCodeEntries[g_nCodeCurrEntry] = unit;
  return g_nCodeCurrEntry++;
}

CCode* Code_GetEntry(int position) {
  return position >= 0 && position < g_nCodeCurrEntry ? g_ppCodeEntries[position] : nullptr;
}

void Code_FreeEntries() {
  // Null positions are harmless to delete, and listed units unlink themselves as they go.
  for (int i = 0; i < g_nCodeCurrEntry; ++i) delete g_ppCodeEntries[i];
  QJFree(g_ppCodeEntries);
  g_ppCodeEntries = nullptr;
  g_nCodeEntries = 0;
  g_nCodeCurrEntry = 0;
}

bool ExecuteIt(CInstance* self, CInstance* other, CCode* unit, RValue* result, int) {
  Code_Error_Occured = false;
  CProfiler::ScopeBlock profile(g_Profiler, PRF_SCRIPT, int(unit->m_index));
  switch (unit->m_kind) {
    case CODE_KIND_CODE:
    case CODE_KIND_CODE_FLAGGED:
      // An event function leaves result untouched; a script function writes through it, so result
      // must then point to a value. A unit with no function does nothing, and the answer is still
      // true.
      if (PFUNC_QJC_EVENT event = Code_EventFunction(unit)) {
        event(self, other);
      } else if (unit->m_pCompiledEntry != nullptr && unit->m_pCompiledEntry->function != nullptr) {
        unit->m_pCompiledEntry->function(self, other, *result, 0, nullptr);
      }
      // Bytecode units run through the interpreter, which is not part of
      // this program's script path.
      break;
    case CODE_KIND_CONSTANT:
      RValue_Assign(result, &unit->m_constant);
      break;
    default:
      break;
  }
  return true;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* unit, RValue* result, int argumentBase) {
  ExecuteIt(self, other, unit, result, argumentBase);
  return true;
}

bool Code_Execute_Special(CInstance* self, CInstance* other, CCode* unit, RValue* result, int argumentBase) {
  ExecuteIt(self, other, unit, result, argumentBase);
  return true;
}

void FINALIZE_Code_Main() {}

void QJSetInstance(RValue* value) {
  QJObjectBase* object = QJObjectBase::Alloc(static_cast<uint32_t>(g_nInstanceVariables), VALUE_UNSET,
                                             OBJECT_KIND_STRUCT, false);
  value->pObj = object;
  value->kind = VALUE_OBJECT;
}

QJObjectBase* QJAllocLocalStackNew(int count) {
  if (count <= 0) return nullptr;
  QJObjectBase* locals =
      QJObjectBase::Alloc(static_cast<uint32_t>(count), VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  locals->m_class = "Locals";
  locals->m_pPrev = nullptr;
  return locals;
}

QJObjectBase* Code_CreateStatic() {
  QJObjectBase* standard = Create_StandardBuiltInObjectPrototype();
  RValue value;
  // QJSetInstance writes only the object pointer and the kind, so the flags are set here.
  value.flags = 0;
  QJSetInstance(&value);
  QJObjectBase* statics = value.pObj;
  statics->m_pPrototype = standard;
  statics->m_class = "[[Method]]";
  statics->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  statics->m_getOwnProperty = JS_DefaultGetOwnProperty;
  AddGlobalObject(statics);
  return statics;
}

// Ids below 100000 have no static object; 100007 looks up index 7. A script of that index is
// preferred over a unit, and among units the newest wins, as the list starts with it.
QJObjectBase* QJKZL_GetStaticObject(int functionId) {
  if (functionId < 100000) return nullptr;
  const int index = functionId - 100000;
  if (g_pHashStaticObjs == nullptr) g_pHashStaticObjs = new CHashMap<int, QJObjectBase*, 3>();
  if (QJObjectBase** hit = g_pHashStaticObjs->Find(index)) return *hit;
  QJObjectBase* statics = nullptr;
  if (CScript* script = Script_Data(index)) {
    if (script->m_pStaticObject == nullptr) {
      script->m_pStaticObject = Code_CreateStatic();
    }
    statics = script->m_pStaticObject;
  } else {
    for (CCode* unit = g_pFirstCode; unit != nullptr; unit = unit->m_pNext) {
      if (unit->m_index == static_cast<uint32_t>(index)) {
        statics = unit->GetStatic();
        break;
      }
    }
  }
  // Misses are stored too, so the same id answers null until Code_ResetStaticObjects drops the
  // map.
  g_pHashStaticObjs->Insert(index, statics);
  return statics;
}

QJObjectBase* QJKZL_GetStaticObject(QJObjectBase* object) {
  return object != nullptr ? object->m_pPrototype : nullptr;
}

void QJKZL_SetStaticObject(QJObjectBase* object, QJObjectBase* staticObject) {
  // The count is used up even when object is null. After one QJKZL_PrepareInheritanceCall from 0,
  // before is 1, the check passes and 0 remains.
  const int before = g_QJCConstructorCalledFromNew--;
  if (before <= 0) {
    QJError("calling a constructor directly - constructors should only be called using new\n");
  }
  if (object == nullptr) return;
  object->m_pPrototype = staticObject;
  // The collector must learn of the stored reference, as the static object may be in a younger
  // generation than its holder.
  DeterminePotentialRoot(object, staticObject);
}

void QJKZL_PrepareInheritanceCall() { ++g_QJCConstructorCalledFromNew; }

void QJKZL_SetObjectConstructorName(QJObjectBase* object, const char* name) {
  // The first name given stays; later calls for the same object change nothing.
  if (object == nullptr || (object->m_flags & OBJECT_FLAG_CLASS_NAMED)) return;
  object->m_class = name;
  object->m_flags |= OBJECT_FLAG_CLASS_NAMED;
}

void Code_ResetStaticObjects() {
  // Only the map goes; the static objects stay with their scripts and units, and the next lookup
  // finds them there.
  delete g_pHashStaticObjs;
  g_pHashStaticObjs = nullptr;
}
