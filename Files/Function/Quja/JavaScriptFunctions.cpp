// The internal "@@" built-ins that compiled and interpreted code call for
// struct and array literals, new, instanceof, self, other and global, and
// the static links of constructors.
#include "Files/Function/Quja/JavaScriptFunctions.h"

#include <cstring>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ArgumentPointers.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/VM.h"
#include "Files/Event/WithIterator.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// Compiled script names carry this prefix; new finds the global function
// variable under the bare name.
constexpr size_t kCompiledScriptPrefixLength = 11;

// Releases what the result held before overwriting it. The object may be null, which gives an
// object value with a null pointer.
void SetObjectResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  RValue_SetObject(&result, object);
}

// The count is tested first, so a short argument list is never read past its end. A missing
// argument and an unset one count as the same.
bool ArgumentUnset(int argumentCount, RValue* arguments, int i) {
  return i >= argumentCount || arguments[i].Kind() == VALUE_UNSET;
}

// Counted copies of values, released when the scope ends.
class CountedCopies {
 public:
  // A count of 0 or less gives an empty list, and then values may be null because it is not read.
  CountedCopies(int count, const RValue* values) : m_values(static_cast<size_t>(count > 0 ? count : 0)) {
    for (size_t i = 0; i < m_values.size(); ++i) COPY_RValue(&m_values[i], &values[i]);
  }
  ~CountedCopies() {
    for (RValue& value : m_values) FREE_RValue(&value);
  }
  CountedCopies(const CountedCopies&) = delete;
  CountedCopies& operator=(const CountedCopies&) = delete;
  RValue* data() { return m_values.empty() ? nullptr : m_values.data(); }

 private:
  std::vector<RValue> m_values;
};

}  // namespace

// Makes an empty object first, then finds the constructor, links its statics and runs it on that
// object. The constructor may come as a method value or as a script id, which is resolved through
// the global variable of the script's name.
void F_JSNewKZLObject(RValue& result, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  QJObjectBase* made = result.pObj;
  RValue unset;
  RValue_SetUnset(&unset);
  RValue constructor = argumentCount >= 1 ? arguments[0] : unset;
  if (constructor.Kind() == VALUE_OBJECT) {
    // taken as it is
  } else if (constructor.Kind() == VALUE_UNSET) {
    JSThrowReferenceError("Trying to find a constructor which does not exist");
  } else {
    const int id = INT32_RValue(&constructor);
    // Ids carry FUNCTION_ID_SCRIPT_BASE, which is taken off to index the script list. An id below
    // the base, or one with no script, leaves the number in place and fails the method test
    // further down.
    CScript* script = id >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(id)
                          ? Script_Data(id - FUNCTION_ID_SCRIPT_BASE)
                          : nullptr;
    if (script != nullptr && script->m_name != nullptr) {
      // A name of 17 characters is looked up by its last 6. One of 11 characters or fewer is taken
      // whole, since cutting it would leave nothing or run past its end.
      const char* name = std::strlen(script->m_name) > kCompiledScriptPrefixLength
                             ? script->m_name + kCompiledScriptPrefixLength
                             : script->m_name;
      RValue* found = nullptr;
      if (g_pGlobal != nullptr) {
        const int slot = Code_Variable_Find_Slot_From_Name(g_pGlobal, name);
        // When the variables lie in a flat array, the slot is checked against its capacity and
        // used directly. Otherwise the object is asked for it, and an unset value counts as not
        // found so that a method is made below.
        if (g_pGlobal->m_qjvars != nullptr) {
          if (slot >= 0 && static_cast<uint32_t>(slot) < g_pGlobal->m_varsCapacity)
            found = &g_pGlobal->m_qjvars[slot];
        } else if (slot >= 0) {
          found = g_pGlobal->InternalReadQJVar(slot);
          if (found != nullptr && found->Kind() == VALUE_UNSET) found = nullptr;
        }
      }
      if (found != nullptr) {
        constructor = *found;
      } else {
        // No global holds this script yet, so a method is made from its id with a null object
        // bound. Storing it under the bare name lets later calls find it instead of making
        // another.
        RValue methodArguments[2];
        RValue_SetObject(&methodArguments[0], nullptr);
        RValue_SetReal(&methodArguments[1], static_cast<double>(id));
        RValue method;
        RValue_SetUndefined(&method);
        F_Method(method, nullptr, nullptr, 2, methodArguments);
        if (g_pGlobal != nullptr) {
          RValue* stored = g_pGlobal->Add(name, method, 0);
          // The constructor must be taken from the stored copy, because the local method is
          // released on the next line.
          if (stored != nullptr) constructor = *stored;
          FREE_RValue(&method);
        } else {
          // Without a global object the method stays alive as a global root.
          if (method.Kind() == VALUE_OBJECT && method.pObj != nullptr) AddGlobalObject(method.pObj);
          constructor = method;
        }
      }
    }
  }

  // All the ways of finding a constructor meet here, so this one test guards the cast below. On
  // failure the result still holds the empty object made at the start.
  if (!IsMethodValue(constructor)) {
    QJError("Trying to construct something that isn't a function");
    return;
  }
  auto* method = static_cast<CScriptRef*>(constructor.pObj);
  if (!(method->m_flags & OBJECT_FLAG_CONSTRUCTOR))
    QJError("target function for 'new' must be a constructor");
  // The statics are linked before the constructor runs, so its body can already reach them through
  // the new object. The collector is told of the new reference straight after; wherever this code
  // links a non-null static struct, the two steps belong together.
  made->m_pPrototype = method->m_pStaticObject;
  if (method->m_pStaticObject != nullptr) DeterminePotentialRoot(made, method->m_pStaticObject);
  // Keeps the new object on the context stack until the function returns, which covers the whole
  // constructor call.
  ContextStackScope scope(made);
  // The constructor sees the object its method is bound to as other, or the caller's self if none
  // is bound.
  CInstance* other = method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr
                         ? AsInstance(method->m_boundThis.pObj)
                         : self;
  // Only a constructor with bytecode gets its class name here, on the object and on its static
  // struct alike.
  if (method->m_callScript != nullptr && VM_ScriptBytecode(method->m_callScript) != nullptr) {
    made->m_class = method->m_callScript->m_name;
    if (made->m_pPrototype != nullptr) made->m_pPrototype->m_class = method->m_callScript->m_name;
  }
  // Tells the code being run that it was called through new; the flag is set only around the call,
  // after the checks have passed.
  Setting<int> constructing(g_QJCConstructorCalledFromNew, 1);
  RValue discarded;
  RValue_SetUndefined(&discarded);
  // Argument 0 is the constructor itself, so three arguments pass on two, starting at arguments +
  // 1.
  const int passed = argumentCount > 1 ? argumentCount - 1 : 0;
  // Compiled code receives pointers to the caller's own values, while the interpreter gets counted
  // copies that are released after the call. In both cases the return value is thrown away, so new
  // yields the made object whatever the constructor returns.
  if (method->m_callQJC != nullptr) {
    ArgumentPointers pointers(passed, passed > 0 ? arguments + 1 : nullptr);
    method->m_callQJC(AsInstance(made), other, discarded, passed, pointers.data());
  } else {
    CountedCopies copies(passed, passed > 0 ? arguments + 1 : nullptr);
    Call_ScriptRef_Direct(AsInstance(made), other, discarded, method, passed, copies.data());
  }
  FREE_RValue(&discarded);
}

// The result must hold the array before the loop starts, because each element is stored through
// the result.
void F_NewKZLArray(RValue& result, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  FREE_RValue(&result);
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  array->m_refCount = 1;
  RValue_SetArray(&result, array);
  // The owner is 0 while the literal is filled, whichever array owner the calling code had set.
  Setting<int64_t> owner(g_CurrentArrayOwner, 0);
  ContextStackScope scope(AsObject(self));
  // Stores from the last element to the first, so three arguments write index 2, then 1, then 0
  // and the highest index comes first.
  for (int i = argumentCount - 1; i >= 0; --i) SET_RValue_Array(&result, &arguments[i], AsObject(self), i);
}

void F_JSThis(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  SetObjectResult(result, AsObject(self));
}
void F_JSGlobal(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObjectResult(result, g_pGlobal); }
void F_JSOther(RValue& result, CInstance*, CInstance* other, int, RValue*) {
  SetObjectResult(result, AsObject(other));
}
// Gives an object value whose pointer is null. F_JSNull instead gives a value of the null kind, so
// code that tests the kind can tell them apart.
void F_JSNullObject(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetObjectResult(result, nullptr);
}
// Returns the head of the scope chain, a separate pointer from the global object that F_JSGlobal
// returns.
void F_JSGlobalScope(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetObjectResult(result, g_pScopeHead);
}

void F_JSNull(RValue& result, CInstance*, CInstance*, int, RValue*) {
  FREE_RValue(&result);
  RValue_SetNull(&result);
}

void F_JSGetInstance(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                     RValue* arguments) {
  // Without an argument the target is 0.
  const int target = argumentCount > 0 ? INT32_RValue(&arguments[0]) : 0;
  SetObjectResult(result, QJKZL_GetObject(self, other, target));
}

// Makes no object itself: the method's own construct hook does that and writes the result.
// F_JSNewKZLObject, by contrast, makes the object first and ignores what the constructor returns.
void F_JSNew(RValue& result, CInstance*, CInstance* other, int argumentCount, RValue* arguments) {
  if (argumentCount >= 1 && arguments[0].Kind() == VALUE_OBJECT) {
    QJObjectBase* object = arguments[0].pObj;
    if (!IsMethodObject(object)) {
      QJError("Trying to construct something that isn't a function");
      return;
    }
    auto* method = static_cast<CScriptRef*>(object);
    if (method->m_construct == nullptr) {
      QJError("Trying to construct something that does not have a constructor");
      return;
    }
    // The method stands as the current context and is also passed as self while its hook runs. The
    // hook doesn't receive argument 0, which is the method.
    ContextStackScope scope(method);
    method->m_construct(result, AsInstance(method), other, argumentCount - 1, arguments + 1);
    return;
  }
  // A missing or unset constructor is a reference error that scripts know from JavaScript; a value
  // of another kind gets the plain error below.
  if (ArgumentUnset(argumentCount, arguments, 0)) {
    JSThrowReferenceError("Trying to find a constructor which does not exist");
    return;
  }
  QJError("Trying to construct something which isn't an object");
}

// Clears the caller's argument slot in place, releasing its value, rather than working on a copy.
void F_JSDelete(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount >= 1) {
    FREE_RValue(&arguments[0]);
    RValue_SetUndefined(&arguments[0]);
  }
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

// The operands arrive in reverse: argument 0 is the constructor on the right of instanceof and
// argument 1 the value on its left. That is why a missing argument 1 is reported as the lhs.
void F_JSInstanceOf(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (ArgumentUnset(argumentCount, arguments, 1)) {
    JSThrowReferenceError("lhs of instanceof does not exist");
    return;
  }
  if (ArgumentUnset(argumentCount, arguments, 0)) {
    JSThrowReferenceError("rhs of instanceof does not exist");
    return;
  }
  FREE_RValue(&result);
  // False is set before the remaining checks, so every later exit leaves a valid boolean.
  RValue_SetBool(&result, false);
  RValue& constructor = arguments[0];
  if (constructor.Kind() != VALUE_OBJECT) {
    QJError("Trying to look for instances of something which isn't an object");
    return;
  }
  // A null constructor object quietly answers false, without an error.
  if (constructor.pObj == nullptr) return;
  if (!IsMethodObject(constructor.pObj)) {
    QJError("Trying to find instances of something which isn't a function (2)");
    return;
  }
  auto* method = static_cast<CScriptRef*>(constructor.pObj);
  if (method->m_hasInstance == nullptr) {
    QJError("Trying to find instances of something which isn't a function (1)");
    return;
  }
  // The hook answers 1 for an instance and 2 when the left side is not an object. Other answers
  // keep the false set above.
  const int answer = method->m_hasInstance(method, &arguments[1]);
  if (answer == 2) {
    QJError("Left-hand side of instanceof is not an object");
  } else if (answer == 1) {
    // Only the number changes, since the value is already of the boolean kind.
    result.val = 1;
  }
}

void F_JSNewObject(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  QJObjectBase* object = result.pObj;
  ContextStackScope scope(object);
  // Arguments come as name and value pairs. With five of them, the pairs at 0 and 2 are stored and
  // the last one, having no value, is ignored.
  for (int i = 0; i + 1 < argumentCount; i += 2) {
    const char* name = RValue_StringText(&arguments[i]);
    // A name that is not text drops its whole pair; the following pairs are still stored.
    if (name == nullptr) continue;
    const int id = Code_Variable_FindAlloc_Slot_From_Name(object, name);
    RValue* cell = JS_InternalMember(object, id);
    RValue_Assign(cell, &arguments[i + 1]);
    // Set after the assignment, so the member ends with default flags whatever the assignment left
    // there.
    cell->flags = MEMBER_DEFAULT;
  }
}

void F_JSNewProperty(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // An argument that is missing or not an object becomes null, so an accessor can be made with one
  // method only.
  auto methodOf = [&](int i) -> QJObjectBase* {
    return i < argumentCount && arguments[i].Kind() == VALUE_OBJECT ? arguments[i].pObj : nullptr;
  };
  SetObjectResult(result, JS_NewAccessor(methodOf(1), methodOf(0)));
}

// Makes the static struct of the running code on the first call and reuses it later, then links it
// to the parent's. Outside running code it does nothing.
void F_CopyStatic(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCode* code = VM_CurrentCode();
  if (code == nullptr) return;
  QJObjectBase* statics = code->m_pStatic;
  if (statics == nullptr) {
    statics = Code_CreateStatic();
    statics->m_class = code->m_pName;
    code->m_pStatic = statics;
    // Several scripts may share this code, and each must point to the same static struct.
    for (int i = 0; i < Script_Number(); ++i) {
      CScript* script = Script_Data(i);
      if (script != nullptr && script->m_pCode == code) script->m_pStaticObject = statics;
    }
  }
  if (argumentCount < 1) return;
  int id = INT32_RValue(&arguments[0]);
  // The parent may be given with or without the script base: the base plus 5 and plain 5 both name
  // script 5.
  if (id >= FUNCTION_ID_SCRIPT_BASE) id -= FUNCTION_ID_SCRIPT_BASE;
  CScript* parent = Script_Data(id);
  // The parent's static struct must exist by now. If it doesn't, the link is left as it was.
  if (parent == nullptr || parent->m_pCode == nullptr || parent->m_pCode->m_pStatic == nullptr) return;
  statics->m_pPrototype = parent->m_pCode->m_pStatic;
  DeterminePotentialRoot(statics, statics->m_pPrototype);
}

// Points self at the static struct of the running code. A null struct clears the prototype, and
// then there is no reference to report to the collector.
void F_SetStatic(RValue&, CInstance* self, CInstance*, int, RValue*) {
  CCode* code = VM_CurrentCode();
  QJObjectBase* object = AsObject(self);
  if (code == nullptr || object == nullptr) return;
  object->m_pPrototype = code->m_pStatic;
  if (code->m_pStatic != nullptr) DeterminePotentialRoot(object, code->m_pStatic);
}

// Calling code finds these by exact text, so the spelling, including the @@ marks, is part of the
// contract. The handlers for try, throw, typeof and printing are registered here too, though they
// are defined with other parts of the object model.
void InitJavaScriptFunctions() {
  Function_Add("@@NewKZLObject@@", F_JSNewKZLObject, 0, false);
  Function_Add("@@NewKZLArray@@", F_NewKZLArray, 0, false);
  Function_Add("@@This@@", F_JSThis, 0, false);
  Function_Add("@@Global@@", F_JSGlobal, 0, false);
  Function_Add("@@try_hook@@", F_JSTryHook, 2, false);
  Function_Add("@@try_unhook@@", F_JSTryUnHook, 0, false);
  Function_Add("@@throw@@", F_JSThrow, 1, false);
  Function_Add("@@finish_catch@@", F_JSFinishCatch, 0, false);
  Function_Add("@@finish_finally@@", F_JSFinishFinally, 0, false);
  Function_Add("$PRINT", F_JSPrint, 1, false);
  // Four names share one handler, so they behave alike.
  Function_Add("$FAIL", F_JSError, 1, false);
  Function_Add("$ERROR", F_JSError, 1, false);
  Function_Add("ERROR", F_JSError, 1, false);
  Function_Add("testFailed", F_JSError, 1, false);
  Function_Add("@@typeof@@", F_JSTypeof, 1, false);
  Function_Add("@@new@@", F_JSNew, 1, false);
  Function_Add("@@delete@@", F_JSDelete, 1, false);
  Function_Add("exception_unhandled_handler", F_ExceptionUnhandledHandler, 1, false);
  Function_Add("@@instanceof@@", F_JSInstanceOf, 2, false);
  Function_Add("@@Null@@", F_JSNull, 0, false);
  Function_Add("@@NullObject@@", F_JSNullObject, 0, false);
  Function_Add("@@Other@@", F_JSOther, 0, false);
  Function_Add("@@GetInstance@@", F_JSGetInstance, 1, false);
  Function_Add("@@GlobalScope@@", F_JSGlobalScope, 0, false);
  Function_Add("@@NewObject@@", F_JSNewObject, 0, false);
  Function_Add("@@NewProperty@@", F_JSNewProperty, 0, false);
  Function_Add("@@CopyStatic@@", F_CopyStatic, 1, false);
  Function_Add("@@SetStatic@@", F_SetStatic, 1, false);
}
