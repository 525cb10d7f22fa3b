/*
 * Turns loosely typed script arguments into calls on the debug overlay. A script first makes debug
 * references with F_DebugRef, then hands them to the control handlers. Most of those pad their
 * arguments, let TargetRefs resolve the target into reference indices and add one control per
 * index, so a target without references adds nothing. Views and sections come back as pointer
 * values, which HandleOf reads again for the delete and exists handlers. Button functions are
 * parked in numbered globals so that a reference can name them, with s_buttonCounter supplying the
 * number.
 */
#include "Files/Function/Graphics/DebugViewBuiltins.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/DebugRef.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/TextForm.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugViewControls.h"
#include "Files/DebugOverlay/DebugViews.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// Number for the next button's global, raised after use: the first button gets "@@DbgRef0@@", the
// second "@@DbgRef1@@". Two buttons sharing a number would also share the global that holds their
// function.
int s_buttonCounter = 0;

// Undefined counts as absent: the default applies.
bool Given(int count, RValue* arguments, int index) {
  // The bound is tested first, so an index past the count is never read. Callers pass the script's
  // own count, not the padded size, which is how a missing argument stays recognisable.
  return index < count && arguments[index].Kind() != VALUE_UNDEFINED;
}

// The fallback covers an absent or undefined argument; a given one goes through QJGetReal and is
// not limited to a range here.
double RealOr(int count, RValue* arguments, int index, double fallback) {
  return Given(count, arguments, index) ? QJGetReal(arguments, index) : fallback;
}

// A real truncated to an integer inside the 32-bit range.
int IntOr(int count, RValue* arguments, int index, int fallback) {
  if (!Given(count, arguments, index)) return fallback;
  // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  const double value = std::trunc(QJGetReal(arguments, index));
  // Must come before the clamp: fmin and fmax pass over a NaN operand, so NaN would otherwise end
  // up as INT32_MAX. A given NaN yields 0, not the fallback.
  if (std::isnan(value)) return 0;
  // Clamped while still a double, because converting an out-of-range double to int is undefined.
  // 1e10 gives 2147483647.
  return int(std::fmax(std::fmin(value, double(INT32_MAX)), double(INT32_MIN)));
}

// The label argument, kept for the call (null: the reference's name).
std::string LabelOf(int count, RValue* arguments, int index, bool* given) {
  *given = Given(count, arguments, index);
  // An explicit empty string still sets the flag, so it reaches the overlay as "" and not as null.
  return *given ? std::string(QJGetString(arguments, index)) : std::string();
}

// The pointer borrows from text, so the string must outlive its use; callers keep the label in a
// named local for that reason.
const char* OrNull(const std::string& text, bool given) { return given ? text.c_str() : nullptr; }

// Reads one argument as a debug reference, with the table's capacity asked anew on each call as
// the bound. A negative result means no usable reference, and callers that need one test for it.
int DbgRefIndex(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_DBGREF, HandleOwner_DebugRefCapacity(), nullptr);
}

// The references a target argument names: one, or one per array element that
// is a debug reference (other elements add nothing).
std::vector<int> TargetRefs(RValue* arguments, int index) {
  // Indices stay in array order and duplicates are kept: an array of reference 4, the number 7,
  // reference 9 and reference 4 gives 4, 9, 4, hence three controls.
  std::vector<int> refs;
  const RValue& target = arguments[index];
  if (target.Kind() == VALUE_ARRAY) {
    const RefDynamicArrayOfRValue* array = target.pRefArray;
    // An array value without a body or without storage counts as empty.
    const int length = array != nullptr && array->m_Array != nullptr ? array->m_length : 0;
    for (int i = 0; i < length; ++i) {
      int id;
      const RValue& element = array->m_Array[i];
      // The order of the tests matters: id has no value until QJRefFast has succeeded.
      if (element.Kind() == VALUE_REF && QJRefFast(element, REFTYPE_DBGREF, &id) && id >= 0)
        refs.push_back(id);
    }
    return refs;
  }
  // A target that is not an array takes the QJGetRef route, unlike array elements, whose kind is
  // tested first and which are skipped on a mismatch.
  const int id = DbgRefIndex(arguments, index);
  if (id >= 0) refs.push_back(id);
  return refs;
}

// Releases what the result held before the reference overwrites it. The index is stored as given,
// so checking it is up to the caller.
void SetRefResult(RValue& result, int index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_DBGREF, index);
}

// Stores an overlay handle as a pointer value, the one kind HandleOf accepts back.
void SetHandleResult(RValue& result, uintptr_t handle) {
  FREE_RValue(&result);
  RValue_SetPtr(&result, reinterpret_cast<void*>(handle));
}

// Anything but a pointer value yields handle 0, so a script passing a number or a string cannot
// have it taken for an address.
uintptr_t HandleOf(const RValue& value) {
  return value.Kind() == VALUE_PTR ? reinterpret_cast<uintptr_t>(value.ptr) : 0;
}

// Gives the text of any value as an owned copy. Strings are copied directly; other kinds are
// formatted by STRING_RValue.
std::string TextOf(const RValue& value) {
  if (value.Kind() == VALUE_STRING) {
    // A string value with no text behind it becomes an empty string, since std::string cannot be
    // built from null.
    const char* text = RValue_StringText(&value);
    return text != nullptr ? text : "";
  }
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  // The buffer starts out null with capacity 0 and is filled by the call. Position ends up just
  // past the last character, so the length is the distance from start.
  STRING_RValue(&position, &start, &capacity, &value);
  std::string text(start, size_t(position - start));
  // The buffer belongs to this function and is released once the text has been copied out of it.
  QJFree(start);
  return text;
}

// ---- ref_create

QJObjectBase* TargetObject(const RValue& target, int id, CInstance* self, CInstance* other) {
  // An object value carries its own pointer, so id, self and other go unused.
  if (target.Kind() == VALUE_OBJECT) return target.pObj;
  // An id is resolved as a "with" statement would, relative to self and other, and the first match
  // is taken. The caller must test for null, the sign of no match.
  WithObjIterator it(id, self, other, false);
  return *it;
}

// Works in two modes. A debug reference as target leads to a reference built on that one, and each
// path of that branch returns. An object value, an object or instance reference, or a plain id
// leads to a reference to one of its variables, for which both a name and a slot are worked out.
void F_DebugRef(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments) {
  // The next line reads arguments[0], so this relies on QJError not returning.
  if (count < 1) QJError("Unable to create a ref");
  const RValue& target = arguments[0];
  int objectId = 0;
  if (target.Kind() == VALUE_REF) {
    const uint32_t tag = RefTypeOf(target.v64);
    if (tag == REFTYPE_DBGREF) {
      const int d = RefIndexOf(target.v64);
      // The index comes straight from the value's bits, so the reference is looked up before
      // anything is built on it.
      if (DebugRef_Find(d) == nullptr) QJError("Unable to create a ref");
      if (count < 2) return SetRefResult(result, Debug_CreateRef(d, kDbgRefNoIndex));
      const RValue& member = arguments[1];
      if (member.Kind() == VALUE_STRING) {
        // No object is at hand in this branch, so null is passed and the slot is found from the
        // name alone.
        const int slot = Code_Variable_FindAlloc_Slot_From_Name(nullptr, QJGetString(arguments, 1));
        // The optional third argument indexes the named member: a reference, "list" and 3 together
        // address element 3 of "list".
        const int index = count > 2 ? QJGetInt32(arguments, 2) : kDbgRefNoIndex;
        return SetRefResult(result, Debug_CreateRef(d, slot, index));
      }
      if (member.Kind() == VALUE_REF) {
        if (RefTypeOf(member.v64) != REFTYPE_DBGREF)
          QJError("argument 1 invalid handle, expecting dbgref got %s", RefName(RefTypeOf(member.v64)));
        // The index is itself a debug reference, so it needs the same lookup as the target before
        // the two are joined.
        const int indexRef = RefIndexOf(member.v64);
        if (DebugRef_Find(indexRef) == nullptr) QJError("Unable to create a ref");
        return SetRefResult(result, Debug_CreateRef2(d, indexRef));
      }
      // A plain number is an index into the target. When a third argument is present it takes the
      // place of the second, and a negative one turns into kDbgRefNoIndex.
      int index = QJGetInt32(arguments, 1);
      if (count > 2) {
        index = QJGetInt32(arguments, 2);
        if (index < 0) index = kDbgRefNoIndex;
      }
      return SetRefResult(result, Debug_CreateRef(d, index));
    }
    // Debug references have returned by now. Of the other reference types just objects and
    // instances lead to something with variables.
    if (tag != REFTYPE_OBJECT && tag != REFTYPE_INSTANCE)
      QJError("argument 0 invalid handle, expecting dbgref got %s", RefName(tag));
    objectId = RefIndexOf(target.v64);
  } else if (target.Kind() != VALUE_OBJECT) {
    // Any other kind is read as a number and used as an id. For an object value objectId stays 0,
    // which TargetObject ignores.
    objectId = QJGetInt32(arguments, 0);
  }
  QJObjectBase* object = TargetObject(target, objectId, self, other);
  // This mode needs a member, so a lone target is an error here, whereas a lone debug reference is
  // accepted above.
  if (object == nullptr || count < 2) QJError("Unable to create a ref");
  int slot;
  std::string name;
  if (arguments[1].Kind() == VALUE_STRING) {
    name = QJGetString(arguments, 1);
    // The name is copied first because both the slot lookup and the reference creation need it.
    slot = Code_Variable_FindAlloc_Slot_From_Name(object, name.c_str());
  } else {
    slot = QJGetInt32(arguments, 1);
    // A slot number is turned back into its name. A negative slot skips the lookup and ends in the
    // same error as an unknown one.
    const char* found = slot >= 0 ? Code_Variable_Find_Name(object, slot) : nullptr;
    if (found == nullptr) QJError("Unable to create a ref");
    name = found;
  }
  if (count < 3) return SetRefResult(result, Debug_CreateRef(name.c_str(), object, slot, kDbgRefNoIndex));
  if (arguments[2].Kind() == VALUE_REF) {
    // The element index comes from another debug reference, which must exist, instead of being a
    // fixed number.
    const int indexRef = DbgRefIndex(arguments, 2);
    if (DebugRef_Find(indexRef) == nullptr) QJError("Unable to create a ref");
    return SetRefResult(result, Debug_CreateRefDBIndex(name.c_str(), object, slot, indexRef));
  }
  SetRefResult(result, Debug_CreateRef(name.c_str(), object, slot, QJGetInt32(arguments, 2)));
}

// ---- views and sections

void F_DebugView(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // Pads to the six arguments read below, while count keeps the caller's number so that IntOr can
  // tell which defaults apply.
  PaddedArguments<6> args(count, arguments);
  const std::string name = QJGetString(args, 0);
  const bool visible = QJGetBool(args, 1);
  // A position left out is handed on as -1, and a size left out becomes 500 by 400.
  const int x = IntOr(count, args, 2, -1), y = IntOr(count, args, 3, -1);
  const int width = IntOr(count, args, 4, 500), height = IntOr(count, args, 5, 400);
  SetHandleResult(result, DebugView_Handle(Debug_AddView(name.c_str(), visible, x, y, width, height)));
}

void F_DebugSection(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<2> args(count, arguments);
  const std::string name = QJGetString(args, 0);
  // A section starts open unless the script says otherwise.
  const bool open = Given(count, args, 1) ? QJGetBool(args, 1) : true;
  SetHandleResult(result, DebugView_Handle(Debug_AddSection(name.c_str(), open)));
}

void F_DebugViewDelete(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  // The arguments are not padded here, so the count guards the read; a call without arguments does
  // nothing.
  if (count >= 1) Debug_DeleteView(HandleOf(arguments[0]));
}

void F_DebugViewExists(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // The && keeps arguments[0] unread when the call has no arguments, and the answer is then false.
  SetBoolResult(result, count >= 1 && Debug_ViewExists(HandleOf(arguments[0])));
}

void F_DebugSectionDelete(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count >= 1) Debug_DeleteSection(HandleOf(arguments[0]));
}

void F_DebugSectionExists(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetBoolResult(result, count >= 1 && Debug_SectionExists(HandleOf(arguments[0])));
}

// ---- controls

void F_DebugSlider(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<5> args(count, arguments);
  // Resolved once, before the loop; the label, range and step read below are shared by the sliders
  // of all these references.
  const std::vector<int> refs = TargetRefs(args, 0);
  const double minimum = RealOr(count, args, 1, DBL_MIN);
  const double maximum = RealOr(count, args, 2, DBL_MAX);
  bool labelled = false;
  const std::string label = count >= 4 ? LabelOf(count, args, 3, &labelled) : std::string();
  // A step left out is passed as -1.
  const double step = count >= 5 ? RealOr(count, args, 4, -1) : -1;
  for (int ref : refs) Debug_AddSlider(OrNull(label, labelled), ref, minimum, maximum, step);
}

// Without a maximum the integer slider reaches as far as Dear ImGui allows.
constexpr int kSliderIntDefaultMax = 1073741823;

void F_DebugSliderInt(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<5> args(count, arguments);
  const std::vector<int> refs = TargetRefs(args, 0);
  const int minimum = IntOr(count, args, 1, 0);
  // The default is half of 2147483647, rounded down. A maximum given by the script is not held to
  // it here.
  const int maximum = IntOr(count, args, 2, kSliderIntDefaultMax);
  bool labelled = false;
  const std::string label = count >= 4 ? LabelOf(count, args, 3, &labelled) : std::string();
  const int step = count >= 5 ? IntOr(count, args, 4, -1) : -1;
  for (int ref : refs) Debug_AddSliderInt(OrNull(label, labelled), ref, minimum, maximum, step);
}

// Entries come either as one text or as an array of values. In the array form a second array may
// supply the shown labels, matched to the values by position.
void F_DebugDropDown(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<4> args(count, arguments);
  const std::vector<int> refs = TargetRefs(args, 0);
  const RValue& source = args[1];
  const bool valueArray = source.Kind() == VALUE_ARRAY;
  std::string entryText;
  if (!valueArray) entryText = QJGetString(args, 1);
  const RValue* labelArray = nullptr;
  bool labelled = false;
  std::string label;
  // With three arguments the last is either the labels array or the control's label, decided by
  // its kind.
  if (count == 3) {
    if (args[2].Kind() == VALUE_ARRAY)
      labelArray = &args[2];
    else
      label = LabelOf(count, args, 2, &labelled);
  } else if (count >= 4) {
    // With four, the third is normally the labels array and the fourth the label. A third argument
    // that is given but is no array overrides the fourth as the label; an undefined third leaves
    // it alone.
    label = LabelOf(count, args, 3, &labelled);
    if (args[2].Kind() == VALUE_ARRAY)
      labelArray = &args[2];
    else if (Given(count, args, 2))
      label = LabelOf(count, args, 2, &labelled);
  }
  if (labelArray != nullptr && !valueArray)
    QJError("dbg_drop_down :: when value array is not provided, label array is not supported.");
  // The text form hands the entries over as one string, so no per-entry texts are needed.
  if (!valueArray) {
    for (int ref : refs) Debug_AddDropDown(OrNull(label, labelled), ref, entryText.c_str());
    return;
  }
  const RefDynamicArrayOfRValue* values = source.pRefArray;
  // An array without storage gives zero entries, which also keeps the loop below from touching a
  // null pointer.
  const int entries = values != nullptr && values->m_Array != nullptr ? values->m_length : 0;
  // A labels array shorter than the values: the rest show the values' text.
  const RefDynamicArrayOfRValue* labels = labelArray != nullptr ? labelArray->pRefArray : nullptr;
  // Labels beyond the number of values are ignored, as the loop runs over the values. With values
  // 10, 20, 30 and labels "low", "mid", the third entry shows the text of 30.
  const int labelCount = labels != nullptr && labels->m_Array != nullptr ? labels->m_length : 0;
  std::vector<std::string> texts;
  texts.reserve(size_t(entries));
  for (int i = 0; i < entries; ++i)
    texts.push_back(TextOf(i < labelCount ? labels->m_Array[i] : values->m_Array[i]));
  // Gathered only once texts is complete: a vector that grows may move its strings, and pointers
  // taken earlier would then dangle.
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  // The texts and the pointer list end with this handler, so they are valid just while
  // Debug_AddDropDown runs. The value pointer is null for an empty list because values itself may
  // be null.
  for (int ref : refs)
    Debug_AddDropDown(OrNull(label, labelled), ref, entries, pointers.data(),
                      entries > 0 ? values->m_Array : nullptr);
}

template <void (*Add)(const char*, int)>
void RefAndLabel(int count, RValue* arguments) {
  // Shared body of the controls that take just a target and an optional label. Add is fixed at
  // compile time, so each handler is an instance of this template.
  PaddedArguments<2> args(count, arguments);
  const std::vector<int> refs = TargetRefs(args, 0);
  bool labelled = false;
  const std::string label = LabelOf(count, args, 1, &labelled);
  for (int ref : refs) Add(OrNull(label, labelled), ref);
}

void F_DebugWatch(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  RefAndLabel<Debug_AddWatch>(count, arguments);
}

void F_DebugCheckBox(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  RefAndLabel<Debug_AddCheckBox>(count, arguments);
}

void F_DebugColour(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  RefAndLabel<Debug_AddColour>(count, arguments);
}

void F_DebugSameLine(RValue&, CInstance*, CInstance*, int, RValue*) { Debug_AddSameLine(); }

void F_DebugTextInput(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<3> args(count, arguments);
  const std::vector<int> refs = TargetRefs(args, 0);
  bool labelled = false;
  const std::string label = LabelOf(count, args, 1, &labelled);
  // The kind falls back to "s" and is passed on unexamined.
  const std::string kind = Given(count, args, 2) ? std::string(QJGetString(args, 2)) : std::string("s");
  for (int ref : refs) Debug_AddTextInput(OrNull(label, labelled), ref, kind.c_str());
}

// A button's target: a function is kept in a new global the reference names;
// a debug reference is taken as it is; anything else gives none (-1).
int ButtonTarget(RValue* arguments, int index, const char* notFunction) {
  RValue& target = arguments[index];
  // Numbers are treated as possible functions, so one that is not callable raises the caller's
  // message, while a string or boolean falls through to -1 without an error.
  const uint32_t kind = target.Kind();
  const bool function = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                        kind == VALUE_OBJECT ||
                        (kind == VALUE_REF && RefTypeOf(target.v64) == REFTYPE_SCRIPT);
  if (function) {
    if (!RValue_IsCallable(&target)) QJError("%s", notFunction);
    // 32 bytes are ample: "@@DbgRef", at most 11 characters of number, "@@" and the terminator
    // come to 22.
    char name[32];
    std::snprintf(name, sizeof name, "@@DbgRef%d@@", s_buttonCounter++);
    const int slot = Code_Variable_FindAlloc_Slot_From_Name(g_pGlobal, name);
    // The function has to outlive this call's arguments, so it is stored in the global before a
    // reference to that variable is made.
    Variable_SetValue_Direct(g_pGlobal, slot, ARRAY_INDEX_NO_INDEX, &target);
    return Debug_CreateRef(name, g_pGlobal, slot, kDbgRefNoIndex);
  }
  // Script references were dealt with above; any other reference has to pass as a debug reference.
  if (kind == VALUE_REF) return DbgRefIndex(arguments, index);
  return -1;
}

void F_DebugAddButton(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<4> args(count, arguments);
  const std::string label = QJGetString(args, 0);
  const int target = ButtonTarget(args, 1, "argument 1 needs to be function");
  const int width = IntOr(count, args, 2, 150), height = IntOr(count, args, 3, 25);
  // A target of the wrong kind leaves the panel without the button and raises no error.
  if (target >= 0) Debug_AddButton(label.c_str(), target, width, height);
}

void F_DebugAddSpriteButton(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<11> args(count, arguments);
  const int target = ButtonTarget(args, 0, "argument 0 needs to be function");
  // Leaves before the sprite and frame are read, so without a target those arguments are not
  // examined.
  if (target < 0) return;
  const int sprite = DbgRefIndex(args, 1), frame = DbgRefIndex(args, 2);
  int numbers[6];
  // Fills numbers 0 to 5 from arguments 3 to 8; the two colours follow at 9 and 10.
  for (int i = 0; i < 6; ++i) numbers[i] = IntOr(count, args, 3 + i, 0);
  // Read as 64 bits and then cut to the low 32, so 4294967295 arrives as 0xFFFFFFFF, a value too
  // large for a signed 32-bit read.
  const auto colour = [&](int index, uint32_t fallback) {
    return Given(count, args, index) ? uint32_t(QJGetInt64(args, index)) : fallback;
  };
  Debug_AddSpriteButton(nullptr, target, sprite, frame, numbers[0], numbers[1], numbers[2], numbers[3],
                        numbers[4], numbers[5], colour(9, 0xFF000000u), colour(10, 0xFFFFFFFFu));
}

// "dbg_text" and "dbg_text_separator": a reference (or an array of them)
// shows the value; anything else is fixed text.
template <typename Add>
void TextOrRefs(RValue* arguments, Add add) {
  // The callback receives either null with a reference or a text with -1, never both. An array
  // goes the reference route whatever it holds, so one without debug references adds nothing.
  const RValue& first = arguments[0];
  if (first.Kind() == VALUE_ARRAY || (first.Kind() == VALUE_REF && RefTypeOf(first.v64) == REFTYPE_DBGREF)) {
    for (int ref : TargetRefs(arguments, 0)) add(nullptr, ref);
    return;
  }
  const std::string text = TextOf(first);
  // The text lives until this function returns, so the pointer is good only during the callback.
  add(text.c_str(), -1);
}

void F_DebugText(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<1> args(count, arguments);
  TextOrRefs(args, [](const char* text, int ref) { Debug_AddText(text, ref); });
}

void F_DebugTextSeparator(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<2> args(count, arguments);
  const int alignment = IntOr(count, args, 1, 0);
  // The alignment travels in the lambda, which keeps the callback's shape the same as for plain
  // text.
  TextOrRefs(args, [alignment](const char* text, int ref) { Debug_AddTextSeparator(text, ref, alignment); });
}

void F_DebugSprite(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<5> args(count, arguments);
  bool labelled = false;
  const std::string label = LabelOf(count, args, 2, &labelled);
  const int width = IntOr(count, args, 3, -1), height = IntOr(count, args, 4, -1);
  // Pairing needs arrays on both sides; otherwise each argument is read as a single reference
  // below.
  if (args[0].Kind() == VALUE_ARRAY && args[1].Kind() == VALUE_ARRAY) {
    const std::vector<int> sprites = TargetRefs(args, 0), frames = TargetRefs(args, 1);
    // Stops at the shorter list: three sprites and two frames add two images. Elements that are
    // not debug references were dropped beforehand, so pairs follow the remaining order and not
    // the original array positions.
    for (size_t i = 0; i < sprites.size() && i < frames.size(); ++i)
      Debug_AddSprite(OrNull(label, labelled), sprites[i], frames[i], width, height);
    return;
  }
  Debug_AddSprite(OrNull(label, labelled), DbgRefIndex(args, 0), DbgRefIndex(args, 1), width, height);
}

// ---- overlay

void F_DebugAddFont(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  PaddedArguments<3> args(count, arguments);
  const std::string file = QJGetString(args, 0);
  const int size = IntOr(count, args, 1, 8), range = IntOr(count, args, 2, -1);
  int length = 0;
  char* data = nullptr;
  // A save file takes precedence over a bundle file of the same name.
  if (LoadSave::SaveFileExists(file.c_str()))
    data = LoadSave::ReadSaveFile(file.c_str(), &length);
  else if (LoadSave::BundleFileExists(file.c_str()))
    data = LoadSave::ReadBundleFile(file.c_str(), &length);
  // A font found in neither place, or one that could not be read, is skipped without an error.
  if (data == nullptr) return;
  // The atlas reads the font again on every rebuild: the block stays.
  Debug_AddFont(data, length, size, range);
}

void F_IsMouseOverDebugOverlay(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetBoolResult(result, GraphicsPerf::IsMouseOverDebugOverlay());
}

void F_IsKeyboardUsedDebugOverlay(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetBoolResult(result, GraphicsPerf::IsKeyboardDebugOverlay());
}

}  // namespace

// The handlers are bound without the Padded wrapper, so each one that reads arguments must pad
// them or test the count itself.
void InstallDebugViewFunctions() {
  Function_Replace("ref_create", F_DebugRef);
  Function_Replace("dbg_view", F_DebugView);
  Function_Replace("dbg_section", F_DebugSection);
  Function_Replace("dbg_view_delete", F_DebugViewDelete);
  Function_Replace("dbg_view_exists", F_DebugViewExists);
  Function_Replace("dbg_section_delete", F_DebugSectionDelete);
  Function_Replace("dbg_section_exists", F_DebugSectionExists);
  Function_Replace("dbg_slider", F_DebugSlider);
  Function_Replace("dbg_slider_int", F_DebugSliderInt);
  Function_Replace("dbg_drop_down", F_DebugDropDown);
  Function_Replace("dbg_watch", F_DebugWatch);
  Function_Replace("dbg_same_line", F_DebugSameLine);
  Function_Replace("dbg_button", F_DebugAddButton);
  Function_Replace("dbg_text_input", F_DebugTextInput);
  Function_Replace("dbg_checkbox", F_DebugCheckBox);
  Function_Replace("dbg_colour", F_DebugColour);
  Function_Replace("dbg_color", F_DebugColour);
  Function_Replace("dbg_text", F_DebugText);
  Function_Replace("dbg_text_separator", F_DebugTextSeparator);
  Function_Replace("dbg_sprite", F_DebugSprite);
  Function_Replace("dbg_sprite_button", F_DebugAddSpriteButton);
  Function_Replace("dbg_add_font_glyphs", F_DebugAddFont);
  Function_Replace("is_mouse_over_debug_overlay", F_IsMouseOverDebugOverlay);
  Function_Replace("is_keyboard_used_debug_overlay", F_IsKeyboardUsedDebugOverlay);
}

// The next button starts again at "@@DbgRef0@@". Globals made earlier are not removed here.
void DebugViewBuiltins_Reset() { s_buttonCounter = 0; }
