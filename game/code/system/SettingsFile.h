// The settings file "config_vexo.ini", a plain ini in the save area (not a
// script of the game: the one way its owners reach it). Each reader and
// writer opens the file, reads or writes its keys and closes it within one
// call, so the runner's single open ini is free between calls; a close after
// a change writes the file, and a close after reads alone writes nothing.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr char kSettingsFileName[] = "config_vexo.ini";

// The file open for as long as this lives: several keys read or written
// under one open, closed by Close() or at the end of the scope.
class SettingsFile {
 public:
  SettingsFile(CInstance* self, CInstance* other);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  double ReadReal(const char* section, const char* key, double fallback);
  // The key's text; `fallback` is what ini_read_string is given (a number
  // reads back as its text).
  QJRValue ReadString(const char* section, const char* key, const QJRValue& fallback);
  // A "||"-separated list, as ini_read_array reads it.
  QJRValue ReadArray(const char* section, const char* key, const QJRValue& fallback, bool asReal = true);
  void WriteReal(const char* section, const char* key, double value);
  void WriteString(const char* section, const char* key, const QJRValue& value);

  // Closes the file now (writing it when something changed).
  void Close();

 private:
  CInstance* m_self;
  CInstance* m_other;
  bool m_open = true;
};

// One key read or written under its own open and close.
double SettingsReadReal(CInstance* self, CInstance* other, const char* section, const char* key,
                        double fallback);
QJRValue SettingsReadString(CInstance* self, CInstance* other, const char* section, const char* key,
                            const QJRValue& fallback);
void SettingsWriteReal(CInstance* self, CInstance* other, const char* section, const char* key, double value);
void SettingsWriteString(CInstance* self, CInstance* other, const char* section, const char* key,
                         const QJRValue& value);

}  // namespace game_code
