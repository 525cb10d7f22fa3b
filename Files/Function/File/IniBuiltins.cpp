/*
 * Keeps a single open ini in g_openIni and lets scripts read, change and close it by section and
 * key. Script calls arrive through the F_ handlers that InitIniFunctions registers, compiled
 * scripts through the QJKZL_ functions, and both sets end in the same helpers and the same global.
 * Opening replaces what was open after closing it, reads and edits go through OpenOr, and closing
 * hands back the text and empties the global. An ini must therefore be open before any read,
 * write, test or delete, or an error is raised.
 */
#include "Files/Function/File/IniBuiltins.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Ini/IniFile.h"

namespace {

std::unique_ptr<IniFile> g_openIni;

constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kWriteError = "Trying to write to undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

// The open ini's normalised text; a named ini that changed is written first.
std::string CloseIni() {
  // With nothing open the text is empty, so the open helpers can call this without testing first.
  if (!g_openIni) return {};
  // The text has to be taken before the reset, which destroys the IniFile.
  std::string text = g_openIni->WriteIniFile(true);
  g_openIni.reset();
  return text;
}

void OpenIni(const char* name) {
  // An empty name keeps whatever is open.
  if (name == nullptr || *name == '\0') return;
  // Closing comes before the new read, so reopening the file that is already open picks up changes
  // written by this close. The returned text is dropped here.
  CloseIni();
  g_openIni = std::make_unique<IniFile>(name, false, false);
  // A file found nowhere gives an empty ini, made on disk by a changed close.
  g_openIni->ReadIniFile();
}

// Unlike OpenIni, an empty or null text does replace the open ini, leaving one with no text. It is
// built without a file name, so the string from CloseIni is how its contents get out.
void OpenIniFromString(const char* text) {
  CloseIni();
  g_openIni = std::make_unique<IniFile>();
  g_openIni->SetText(text != nullptr ? std::string(text) : std::string());
}

// The open ini, or null after raising `error` (which returns when errors are ignored).
IniFile* OpenOr(const char* error) {
  if (!g_openIni) QJError("%s", error);
  return g_openIni.get();
}

// Fixed notation with six decimals: 2.5 becomes "2.500000" and 0.0000004 becomes "0.000000". The
// largest double needs 309 digits before the point, so 512 bytes hold any value.
std::string RealText(double number) {
  char text[512];
  std::snprintf(text, sizeof text, "%f", number);
  return text;
}

void F_IniOpenFromString(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  OpenIniFromString(QJGetString(arguments, 0));
}

// Reads the raw arguments, so the count test must come before given[0] is touched.
void F_IniOpen(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  // An absent name, like an empty one, keeps whatever is open.
  if (count < 1 || given[0].Kind() == VALUE_UNDEFINED) return;
  OpenIni(QJGetString(given, 0));
}

// Gives an empty string when no ini is open and raises no error, where QJKZL_ini_close gives null.
void F_IniClose(RValue& result, CInstance*, CInstance*, int, RValue*) { SetStringResult(result, CloseIni()); }

void F_IniReadString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  IniFile* ini = OpenOr(kReadError);
  if (ini == nullptr) return;
  const char* section = QJGetString(arguments, 0);
  const char* key = QJGetString(arguments, 1);
  const IniFile::Key* found = ini->GetKey(section, key);
  // A missing key answers the default's text ("1.50" for 1.5).
  SetStringResult(result, found != nullptr ? found->m_value.c_str() : QJGetString(arguments, 2));
}

void F_IniReadReal(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  // Fetched before the ini is checked, because the default is also the answer when no ini is open
  // and errors are ignored.
  const double def = QJGetReal(arguments, 2);
  IniFile* ini = OpenOr(kReadError);
  if (ini == nullptr) {
    SetRealResult(result, def);
    return;
  }
  const IniFile::Key* found = ini->GetKey(QJGetString(arguments, 0), QJGetString(arguments, 1));
  // The default stands in for a missing key only. A key whose value is not a number gives 0, and
  // "12abc" gives 12, as atof stops at the first character it cannot use.
  SetRealResult(result, found != nullptr ? std::atof(found->m_value.c_str()) : def);
}

void F_IniWriteString(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  IniFile* ini = OpenOr(kWriteError);
  if (ini == nullptr) return;
  ini->SetKey(QJGetString(arguments, 0), QJGetString(arguments, 1), QJGetString(arguments, 2));
}

void F_IniWriteReal(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  IniFile* ini = OpenOr(kWriteError);
  if (ini == nullptr) return;
  // Stored as text, so ini_read_string on this key sees "3.000000" for 3, while ini_read_real
  // turns it back into 3.
  const std::string value = RealText(QJGetReal(arguments, 2));
  ini->SetKey(QJGetString(arguments, 0), QJGetString(arguments, 1), value.c_str());
}

void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  IniFile* ini = OpenOr(kReadError);
  if (ini == nullptr) return;
  const bool found = ini->GetKey(QJGetString(arguments, 0), QJGetString(arguments, 1)) != nullptr;
  SetRealResult(result, found ? 1 : 0);
}

void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  IniFile* ini = OpenOr(kReadError);
  if (ini == nullptr) return;
  SetRealResult(result, ini->GetSection(QJGetString(arguments, 0)) != nullptr ? 1 : 0);
}

void F_IniKeyDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  IniFile* ini = OpenOr(kChangeError);
  if (ini == nullptr) return;
  ini->DeleteKey(QJGetString(arguments, 0), QJGetString(arguments, 1));
}

void F_IniSectionDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  IniFile* ini = OpenOr(kChangeError);
  if (ini == nullptr) return;
  ini->DeleteSection(QJGetString(arguments, 0));
}

}  // namespace

// The number in each row matches the count of arguments its handler reads, so the two must change
// together.
void InitIniFunctions() {
  Function_Add("ini_open_from_string", F_IniOpenFromString, 1, true);
  Function_Add("ini_open", F_IniOpen, 1, true);
  Function_Add("ini_close", F_IniClose, 0, true);
  Function_Add("ini_read_string", F_IniReadString, 3, true);
  Function_Add("ini_read_real", F_IniReadReal, 3, true);
  Function_Add("ini_write_string", F_IniWriteString, 3, true);
  Function_Add("ini_write_real", F_IniWriteReal, 3, true);
  Function_Add("ini_key_exists", F_IniKeyExists, 2, true);
  Function_Add("ini_section_exists", F_IniSectionExists, 1, true);
  Function_Add("ini_key_delete", F_IniKeyDelete, 2, true);
  Function_Add("ini_section_delete", F_IniSectionDelete, 1, true);
}

void IniBuiltins_Reset() { g_openIni.reset(); }

void QJKZL_ini_open(const char* name) { OpenIni(name); }

void QJKZL_ini_open_from_string(const char* text) { OpenIniFromString(text); }

char* QJKZL_ini_close() {
  if (!g_openIni) return nullptr;
  // The duplicate is made while the temporary string still exists; a pointer into that string
  // would dangle once this returns.
  return QJStrDup(CloseIni().c_str());
}

double QJKZL_ini_read_real(const char* section, const char* key, double def) {
  IniFile* ini = OpenOr(kReadError);
  // When errors are ignored, OpenOr returns null and the caller still gets its own default, as in
  // F_IniReadReal.
  if (ini == nullptr) return def;
  const IniFile::Key* found = ini->GetKey(section, key);
  return found != nullptr ? std::atof(found->m_value.c_str()) : def;
}

void QJKZL_ini_write_real(const char* section, const char* key, double number) {
  IniFile* ini = OpenOr(kWriteError);
  if (ini == nullptr) return;
  ini->SetKey(section, key, RealText(number).c_str());
}
