/*
 * Reads expression blocks sent by the debugger, fits them to the running game and runs them in the
 * interpreter. Debug_ReadExpression takes the sections in wire order: source, code, variables,
 * functions, texts. A bad offset or unknown name only clears a flag and reading goes on, so the
 * reader stays in step with whatever follows the block. Debug_RunExpression refuses bad offsets
 * itself but does not look at namesResolved, which its callers must test first.
 */
#include "Files/Debug/DebugExpression.h"

#include <cstring>
#include <memory>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMExec.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Variable/VariableNames.h"

namespace {

constexpr uint32_t kDebugStringWord = 0xC0070000u;
constexpr uint32_t kSlotBits = 0x07FFFFFFu;

CInstance* g_dummy = nullptr;

// Must hold before WordAt or SetWord touches a position, as neither checks its range. With 8 bytes
// of code, 0 and 4 pass, 2 is not aligned and 8 would end past the code.
bool OnWord(const DebugExpression& e, int64_t at) {
  return at >= 0 && (at & 3) == 0 && at + 4 <= int64_t(e.code.size());
}

uint32_t WordAt(const DebugExpression& e, int64_t at) {
  uint32_t word;
  std::memcpy(&word, e.code.data() + at, 4);
  return word;
}

void SetWord(DebugExpression& e, int64_t at, uint32_t word) { std::memcpy(e.code.data() + at, &word, 4); }

bool ReadVariables(DbgReader& in, DebugExpression& e) {
  uint32_t names = 0;
  if (!in.U32(names)) return false;
  for (uint32_t n = 0; n < names; ++n) {
    std::string name;
    uint32_t references = 0;
    if (!ReadString(in, name) || !in.U32(references)) return false;
    for (uint32_t r = 0; r < references; ++r) {
      uint32_t kind = 0;
      uint32_t offset = 0;
      if (!in.U32(kind) || !in.U32(offset)) return false;
      // Widened before adding, so a large offset cannot wrap round to a valid one: 0xFFFFFFFC plus
      // 4 is 4294967296 here and is rejected, where 32 bits would give 0.
      const int64_t at = int64_t(offset) + 4;
      if (!OnWord(e, at)) {
        e.offsetsValid = false;
        continue;
      }
      // Looked up for each reference rather than once per name, because the kind is part of the
      // lookup and may differ between references.
      const int id = New_Code_Variable_Find(name.c_str(), int(kind));
      if (id < 0) {
        e.namesResolved = false;
        continue;
      }
      // Only the low 27 bits take the id; the top five keep what the debugger compiled. A word of
      // 0xA0000005 with id 0x12 becomes 0xA0000012.
      SetWord(e, at, (WordAt(e, at) & ~kSlotBits) | (uint32_t(id) & kSlotBits));
    }
  }
  return true;
}

bool ReadFunctions(DbgReader& in, DebugExpressionUse use, DebugExpression& e) {
  uint32_t names = 0;
  if (!in.U32(names)) return false;
  for (uint32_t n = 0; n < names; ++n) {
    std::string name;
    uint32_t references = 0;
    if (!ReadString(in, name) || !in.U32(references)) return false;
    int id = -1;
    // The name alone decides the id, so one lookup serves all its references. An unknown name
    // clears the flag only where a reference uses it.
    const bool found = Code_Function_Find(name.c_str(), &id);
    for (uint32_t r = 0; r < references; ++r) {
      uint32_t offset = 0;
      if (!in.U32(offset)) return false;
      const int64_t at = int64_t(offset) + (use == DebugExpressionUse::kBreakCondition ? 4 : 0);
      if (!OnWord(e, at)) {
        e.offsetsValid = false;
        continue;
      }
      if (!found) {
        e.namesResolved = false;
        continue;
      }
      SetWord(e, at, uint32_t(id));
    }
  }
  return true;
}

bool ReadTexts(DbgReader& in, DebugExpression& e) {
  uint32_t count = 0;
  if (!in.U32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string text;
    if (!ReadString(in, text)) return false;
    // The order matters: the code names a text by its number, and Debug_RunExpression hands the
    // table over in this order.
    e.texts.push_back(std::move(text));
  }
  uint32_t references = 0;
  if (!in.U32(references)) return false;
  for (uint32_t r = 0; r < references; ++r) {
    uint32_t offset = 0;
    if (!in.U32(offset)) return false;
    // The word before the string's number becomes the debug-string push;
    // the number itself must be a word of the code too.
    const int64_t at = int64_t(offset) - 4;
    // An offset of 12 changes the word at 8 and leaves the number at 12 alone. An offset of 0
    // gives -4, which OnWord rejects.
    if (!OnWord(e, at) || !OnWord(e, int64_t(offset))) {
      e.offsetsValid = false;
      continue;
    }
    SetWord(e, at, kDebugStringWord);
  }
  return true;
}

// Settings a run changes, put back however it ends.
class EvaluationSettings {
 public:
  EvaluationSettings()
      : m_suppress(g_fSuppressErrors),
        m_display(option_displayerrors),
        m_ignoreBadRefs(g_fJSIgnoreBadRefs),
        m_stepType(g_DebugStepType),
        m_current(g_pCurrentExec) {
    g_fSuppressErrors = true;
    option_displayerrors = false;
    g_fJSIgnoreBadRefs = true;
    g_DebugStepType = -1;
    // Cleared so that an earlier error is not taken for one of this run. The destructor does not
    // put the old value back.
    Code_Error_Occured = false;
  }
  ~EvaluationSettings() {
    // The table points into the expression and a local vector of Debug_RunExpression, so it must
    // not stay set once the run is over.
    VM_SetDebugStrings(nullptr, 0);
    g_pCurrentExec = m_current;
    g_DebugStepType = m_stepType;
    g_fSuppressErrors = m_suppress;
    option_displayerrors = m_display;
    g_fJSIgnoreBadRefs = m_ignoreBadRefs;
  }
  EvaluationSettings(const EvaluationSettings&) = delete;
  EvaluationSettings& operator=(const EvaluationSettings&) = delete;

 private:
  bool m_suppress;
  bool m_display;
  bool m_ignoreBadRefs;
  int m_stepType;
  VMExec* m_current;
};

void SetUnable(RValue* result) {
  FREE_RValue(result);
  QJCreateString(result, kUnableToEvaluate);
}

}  // namespace

bool Debug_ReadExpression(DbgReader& in, DebugExpressionUse use, DebugExpression& expression) {
  std::string source;
  uint32_t length = 0;
  // The source text is read only to get past it. Checking the length against what is left comes
  // before the resize, so a false length cannot cause a huge allocation.
  if (!ReadString(in, source) || !in.U32(length) || length > in.Left()) return false;
  expression.code.resize(length);
  if (!in.Bytes(expression.code.data(), length)) return false;
  return ReadVariables(in, expression) && ReadFunctions(in, use, expression) && ReadTexts(in, expression);
}

CInstance* Debug_DummyInstance() {
  if (g_dummy == nullptr) g_dummy = CInstance::Alloc(0.0f, 0.0f, 0, 0, false);
  return g_dummy;
}

void Debug_FreeDummyInstance() {
  delete g_dummy;
  g_dummy = nullptr;
}

bool Debug_RunExpression(const DebugExpression& expression, RValue* result) {
  // The old value is freed first, so the caller must pass a result that is already initialised, as
  // with RValue_SetUnset.
  FREE_RValue(result);
  RValue_SetUnset(result);
  // Debug_GetWatches relies on this path too: for an unknown name it passes an empty expression
  // with offsetsValid false, just to get the refusal text.
  if (!expression.offsetsValid || expression.code.empty() || expression.code.size() % 4 != 0) {
    SetUnable(result);
    return false;
  }
  CInstance* dummy = Debug_DummyInstance();
  EvaluationSettings settings;
  VMExec* frame = g_pCurrentExec;
  // With a frame, the expression sees the self, other and locals of the stopped code. Without one,
  // self and other are both the dummy and no locals are passed.
  CInstance* self = frame != nullptr ? frame->pSelf : dummy;
  CInstance* other = frame != nullptr ? frame->pOther : dummy;
  QJObjectBase* locals = frame != nullptr ? frame->pLocals : nullptr;

  CCode code(0x7FFFFFFF, false);
  code.m_pName = "watch";
  code.m_localsCount = g_nLocalVariables;
  // The interpreter gets its own copy, which leaves the const expression unchanged.
  auto* words =
      static_cast<uint8_t*>(MemoryManager::Alloc(expression.code.size(), __FILE__, __LINE__, false));
  std::memcpy(words, expression.code.data(), expression.code.size());
  code.m_pVM = new VMBuffer(words, int32_t(expression.code.size()));
  code.m_pVM->convertBuffer();
  if (code.m_pVM->Refused()) {
    SetUnable(result);
    return false;
  }

  std::vector<const char*> texts;
  texts.reserve(expression.texts.size());
  for (const std::string& text : expression.texts) texts.push_back(text.c_str());
  VM_SetDebugStrings(texts.data(), int32_t(texts.size()));
  bool failed = false;
  try {
    VM::Exec(&code, self, other, result, locals, 0, nullptr);
  } catch (...) {
    failed = true;
  }
  // A run can fail by throwing or by setting the error flag; either way the refusal text replaces
  // any partial result.
  if (failed || Code_Error_Occured) {
    SetUnable(result);
    return false;
  }
  return true;
}
