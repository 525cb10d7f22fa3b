/*
 * Runs one typed console line: Console_SplitWords cuts it into words, and Console_Execute looks up
 * the first and converts the rest to script values. Functions and scripts are both called through
 * script_execute, while a built-in variable is simply read. The result, or the text of a thrown
 * exception, is returned as a string and also printed unless silent. The words point into the
 * caller's line, which must stay alive and unchanged until execution ends.
 */
#include "Files/DebugOverlay/ConsoleCommand.h"

#include <cstring>
#include <exception>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/TextForm.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"

namespace {

// The member's text when it is a string, else the empty text.
const char* StringMember(QJObjectBase* object, const char* name) {
  RValue* member = object != nullptr ? object->FindValue(name) : nullptr;
  const char* text = member != nullptr ? RValue_StringText(member) : nullptr;
  return text != nullptr ? text : "";
}

// Puts the message on the first line and each stack trace entry on its own line. A thrown value
// that is not an object leaves only the prefix and a line break.
std::string ExceptionText(const RValue& thrown) {
  std::string text = "ERROR : ";
  QJObjectBase* error = thrown.Kind() == VALUE_OBJECT ? thrown.pObj : nullptr;
  text += StringMember(error, "message");
  text += '\n';
  RValue* trace = error != nullptr ? error->FindValue("stacktrace") : nullptr;
  if (trace != nullptr && trace->Kind() == VALUE_ARRAY && trace->pRefArray != nullptr) {
    for (int i = 0; i < trace->pRefArray->m_length; ++i) {
      const char* line = RValue_StringText(&trace->pRefArray->m_Array[i]);
      text += line != nullptr ? line : "";
      text += '\n';
    }
  }
  return text;
}

CInstance* GlobalInstance() { return reinterpret_cast<CInstance*>(g_pGlobal); }

}  // namespace

// Cuts the line in place by writing zeros over the blanks that end words, so nothing is copied.
// Quotes stay in the word for Console_ConvertWord: say "a b" gives two words, the second still
// quoted.
std::vector<char*> Console_SplitWords(char* line, int size) {
  std::vector<char*> words;
  if (line == nullptr || size <= 0) return words;
  const int limit = size < kConsoleLineSize ? size : kConsoleLineSize;
  // Looks at no more than limit - 1 characters, which leaves room for the terminator written next;
  // a longer line is cut.
  const size_t length = strnlen(line, size_t(limit - 1));
  line[length] = '\0';
  bool quoted = false;
  char* start = nullptr;
  // Goes on to the terminator itself, so the last word is closed by the same branch as the others.
  // It also ends a quote left open.
  for (size_t i = 0; i <= length; ++i) {
    const char c = line[i];
    const bool ends = c == '\0' || (!quoted && Console_IsBlank(c));
    if (start == nullptr) {
      if (ends) continue;
      start = &line[i];
    } else if (ends) {
      line[i] = '\0';
      words.push_back(start);
      start = nullptr;
      quoted = false;
      continue;
    }
    if (c == '"') quoted = !quoted;
  }
  return words;
}

// The order of the tests decides the type: quoted text, global, a named constant, true or false, a
// number, and otherwise plain text. Quoting thus keeps "12" a string.
void Console_ConvertWord(RValue* out, const char* word) {
  RValue_SetUndefined(out);
  if (word == nullptr) return;
  if (word[0] == '"') {
    // The last character goes whatever it is; a lone quote is the empty text.
    const size_t length = std::strlen(word);
    const std::string inner = length >= 2 ? std::string(word + 1, length - 2) : std::string();
    QJCreateString(out, inner.c_str());
    return;
  }
  if (std::strcmp(word, "global") == 0) {
    // Without a global object the value stays undefined.
    if (g_pGlobal != nullptr) RValue_SetObject(out, g_pGlobal);
    return;
  }
  if (Code_Constant_Find(word, out)) return;
  // Clears whatever the failed lookup may have left in the value.
  RValue_SetUndefined(out);
  if (std::strcmp(word, "true") == 0 || std::strcmp(word, "false") == 0) {
    RValue_SetBool(out, word[0] == 't');
    return;
  }
  double number = 0;
  if (tryParseDouble(word, &number)) {
    RValue_SetReal(out, number);
    return;
  }
  QJCreateString(out, word);
}

std::string Console_ValueText(const RValue& value) {
  if (value.Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(&value);
    return text != nullptr ? text : "";
  }
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  STRING_RValue(&position, &start, &capacity, &value);
  // The length comes from the write position, not from a terminator. The buffer is copied here
  // because it is freed just below.
  std::string text = start != nullptr ? std::string(start, size_t(position - start)) : std::string();
  QJFree(start);
  return text;
}

std::string Console_Execute(const std::vector<char*>& words, bool silent) {
  if (words.empty()) return std::string();
  int id = -1;
  // Functions win over scripts of the same name, and variables are tried only when neither is
  // found.
  if (!Code_Function_Find(words[0], &id)) id = Script_Find_Id(words[0]);
  std::string output;
  if (id < 0) {
    const int variable = Variable_BuiltIn_Find(words[0]);
    if (variable < 0 || variable >= builtin_numb) {
      // Printed even when silent is set, unlike the other output here.
      dbg_csol->Output("ERROR : unknown command \"%s\"\n", words[0]);
      return "ERROR : unknown command \"" + std::string(words[0]) + "\"\n";
    }
    QJRValue value;
    const RVariableRoutine& routine = builtin_variables[variable];
    if (routine.f_get != nullptr) routine.f_get(GlobalInstance(), 0, &value);
    output = Console_ValueText(value);
    if (!silent) dbg_csol->Output("%s\n", output.c_str());
    return output;
  }
  int execute = -1;
  if (!Code_Function_Find("script_execute", &execute) || execute < 0 || execute >= the_numb) {
    output = "ERROR : unhandled exception";
    if (!silent) dbg_csol->Output("%s\n", output.c_str());
    return output;
  }
  // The first slot holds the id in place of the command's name, so a command with two words after
  // it passes three arguments.
  std::vector<RValue> arguments(words.size());
  RValue_SetReal(&arguments[0], double(id));
  for (size_t i = 1; i < words.size(); ++i) Console_ConvertWord(&arguments[i], words[i]);
  QJRValue result;
  CInstance* global = GlobalInstance();
  try {
    RFunction* previous = g_pFunction;
    g_pFunction = &the_functions[execute];
    // Puts g_pFunction back when the call throws as well; the destructor runs before either
    // handler below.
    struct Restore {
      RFunction* previous;
      ~Restore() { g_pFunction = previous; }
    } restore{previous};
    the_functions[execute].f_routine(result, global, global, int(arguments.size()), arguments.data());
    output = Console_ValueText(result);
  } catch (const QJKZLException& raised) {
    output = ExceptionText(raised.value());
  } catch (...) {
    output = "ERROR : unhandled exception";
  }
  // Reached after a normal return and after both handlers, so the converted arguments are released
  // in each case.
  for (RValue& argument : arguments) FREE_RValue(&argument);
  if (!silent) dbg_csol->Output("%s\n", output.c_str());
  return output;
}
