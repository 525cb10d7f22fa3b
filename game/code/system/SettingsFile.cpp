/*
 * Reaches the settings ini through the runner's own ini functions. The constructor opens the file,
 * the member functions pass each key on with the self and other given at construction, and Close
 * or the destructor ends the access. Since the runner holds one open ini, two of these objects
 * must not be alive and open together. The free functions at the end wrap one key each in a
 * short-lived object.
 */
#include "game/code/system/SettingsFile.h"

#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

namespace game_code {

namespace {

QJBuiltin s_settingsIniOpen("ini_open");
QJBuiltin s_settingsIniClose("ini_close");
QJBuiltin s_settingsIniReadReal("ini_read_real");
QJBuiltin s_settingsIniReadString("ini_read_string");
QJBuiltin s_settingsIniWriteReal("ini_write_real");
QJBuiltin s_settingsIniWriteString("ini_write_string");

}  // namespace

SettingsFile::SettingsFile(CInstance* self, CInstance* other) : m_self(self), m_other(other) {
  QJRValue name(kSettingsFileName);
  Call(s_settingsIniOpen, self, other, {&name});
}

SettingsFile::~SettingsFile() { Close(); }

void SettingsFile::Close() {
  if (!m_open) return;
  // Cleared before the call, so the destructor does not close a second time after an explicit
  // Close().
  m_open = false;
  Call(s_settingsIniClose, m_self, m_other);
}

// Needs the file still open, as do the other members; none of them tests m_open.
double SettingsFile::ReadReal(const char* section, const char* key, double fallback) {
  QJRValue s(section), k(key), f(fallback);
  return Call(s_settingsIniReadReal, m_self, m_other, {&s, &k, &f}).asReal();
}

QJRValue SettingsFile::ReadString(const char* section, const char* key, const QJRValue& fallback) {
  QJRValue s(section), k(key), f(fallback);
  return Call(s_settingsIniReadString, m_self, m_other, {&s, &k, &f});
}

QJRValue SettingsFile::ReadArray(const char* section, const char* key, const QJRValue& fallback,
                                 bool asReal) {
  QJRValue s(section), k(key), f(fallback), flag(asReal);
  RValue* arguments[] = {&s, &k, &f, &flag};
  QJRValue answer;
  // This is a script function, not a builtin, so it takes a plain argument array in the script's
  // order and fills answer through its result parameter.
  kzl_Script_ini_read_array(m_self, m_other, answer, 4, arguments);
  return answer;
}

void SettingsFile::WriteReal(const char* section, const char* key, double value) {
  QJRValue s(section), k(key), v(value);
  Call(s_settingsIniWriteReal, m_self, m_other, {&s, &k, &v});
}

void SettingsFile::WriteString(const char* section, const char* key, const QJRValue& value) {
  QJRValue s(section), k(key), v(value);
  Call(s_settingsIniWriteString, m_self, m_other, {&s, &k, &v});
}

double SettingsReadReal(CInstance* self, CInstance* other, const char* section, const char* key,
                        double fallback) {
  SettingsFile file(self, other);
  // The value is read before the destructor of file closes the ini.
  return file.ReadReal(section, key, fallback);
}

QJRValue SettingsReadString(CInstance* self, CInstance* other, const char* section, const char* key,
                            const QJRValue& fallback) {
  SettingsFile file(self, other);
  return file.ReadString(section, key, fallback);
}

void SettingsWriteReal(CInstance* self, CInstance* other, const char* section, const char* key,
                       double value) {
  // The change reaches the disk when file goes out of scope. For several keys, one SettingsFile
  // saves an open and close per key.
  SettingsFile file(self, other);
  file.WriteReal(section, key, value);
}

void SettingsWriteString(CInstance* self, CInstance* other, const char* section, const char* key,
                         const QJRValue& value) {
  SettingsFile file(self, other);
  file.WriteString(section, key, value);
}

}  // namespace game_code
