// The ini built-ins: one open ini at a time (an IniFile), read and written by
// section and key, closed to its file and to a string. The game keeps its
// settings file with them and hands its save text through
// ini_open_from_string and ini_close.
#pragma once

// Registers ini_open_from_string ... ini_section_delete in their order.
void InitIniFunctions();
// Drops the open ini without writing it (the game's end, tests).
void IniBuiltins_Reset();

// Direct entries of compiled scripts, behaving as the built-ins of the same name.
void QJKZL_ini_open(const char* name);
void QJKZL_ini_open_from_string(const char* text);
// The ini's text as a new runner string the caller frees, or null when none is open.
char* QJKZL_ini_close();
double QJKZL_ini_read_real(const char* section, const char* key, double def);
void QJKZL_ini_write_real(const char* section, const char* key, double number);
