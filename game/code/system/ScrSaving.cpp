// scr_saving: the save file. save_game writes the players' characters and
// starting weapons, the healer's levels (through the healer's own save) and
// which non-player characters live in the camp; load_game reads them back.
// The file is an ini enciphered under the save key (ScrSafeIni.cpp), or a
// plain ini when `safe` is false.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SaveFile.h"

using namespace game_code;

namespace {

constexpr char kSaveFileName[] = "zKlemts/memory_card_01.ini";
constexpr int kPlayers = 4;
constexpr int kNonPlayerCharacters = 5;

QJBuiltin s_savingIniOpen("ini_open");
QJBuiltin s_savingIniClose("ini_close");
QJBuiltin s_savingIniReadReal("ini_read_real");
QJBuiltin s_savingIniReadString("ini_read_string");
QJBuiltin s_savingIniWriteReal("ini_write_real");
QJBuiltin s_savingIniWriteString("ini_write_string");
QJBuiltin s_savingString("string");
QJBuiltin s_savingStringFormat("string_format");
QJBuiltin s_savingStringReplace("string_replace");
QJBuiltin s_savingStringReplaceAll("string_replace_all");
QJBuiltin s_savingStringCopy("string_copy");
QJBuiltin s_savingFileExists("file_exists");
QJBuiltin s_savingDateCurrent("date_current_datetime");
QJBuiltin s_savingDateYear("date_get_year");
QJBuiltin s_savingDateMonth("date_get_month");
QJBuiltin s_savingDateDay("date_get_day");

QJMemberName s_savingAtual("saving_atual");
QJMemberName s_loadingGame("loading_game");
QJMemberName s_personagemJogador("personagem_jogador");
QJMemberName s_personagensJogaveis("conteudo_personagens_jogaveis");
QJMemberName s_armaInicialAnimal("arma_inicial_animal");
QJMemberName s_armaInicialHumano("arma_inicial_humano");
QJMemberName s_statusNpc("status_npc");
QJMemberName s_npcGetNameFromEnum("npc_get_name_from_enum");
QJMemberName s_benzedeiraSalvar("benzedeira_salvar_upgrades_gerais");
QJMemberName s_benzedeiraLoad("benzedeira_load_upgrades_gerais");

QJMemberName s_saveGameName("save_game");
QJMemberName s_loadGameName("load_game");
QJMemberName s_getDatetimeSavingName("get_datetime_saving");
QJMemberName s_getProgressoInSavingName("get_progresso_in_saving");

// The per-player keys of section "personagem": the prefix, the global array
// and the default read back.
struct PlayerKeys {
  const char* prefix;
  QJMemberName& global;
  const char* fallback;
};

// The open ini the save goes through: the enciphered file or a plain one.
class SaveIni {
 public:
  SaveIni(CInstance* self, CInstance* other, const QJRValue& file, bool safe)
      : m_self(self), m_other(other), m_file(file), m_safe(safe) {
    if (safe) {
      SafeIniOpen(self, other, file);
    } else {
      QJRValue name(file);
      Call(s_savingIniOpen, self, other, {&name});
    }
  }

  void WriteReal(const char* section, const std::string& key, const RValue& value) {
    QJRValue s(section), k = StringValue(key), v(value);
    Call(s_savingIniWriteReal, m_self, m_other, {&s, &k, &v});
  }
  void WriteString(const char* section, const std::string& key, const RValue& value) {
    QJRValue s(section), k = StringValue(key), v = StringValue(Text(m_self, m_other, value));
    Call(s_savingIniWriteString, m_self, m_other, {&s, &k, &v});
  }
  QJRValue ReadReal(const char* section, const RValue& key, double fallback) {
    QJRValue s(section), k(key), f(fallback);
    return Call(s_savingIniReadReal, m_self, m_other, {&s, &k, &f});
  }
  QJRValue ReadString(const char* section, const std::string& key, const char* fallback) {
    QJRValue s(section), k = StringValue(key), f(fallback);
    return Call(s_savingIniReadString, m_self, m_other, {&s, &k, &f});
  }

  // Closes into the enciphered file, or closes the plain ini (which writes
  // it when it changed). A save that could not be written says so on the
  // console: the player's progress is not on disk.
  void CloseWritten() {
    if (!m_safe) {
      Call(s_savingIniClose, m_self, m_other);
      return;
    }
    if (!SafeIniClose(m_self, m_other, m_file))
      DebugLine(m_self, m_other,
                "save file " + Text(m_self, m_other, SafeIniFileName(m_self, m_other, m_file)) +
                    " could not be written");
  }
  void CloseRead() { Call(s_savingIniClose, m_self, m_other); }

 private:
  CInstance* m_self;
  CInstance* m_other;
  QJRValue m_file;
  bool m_safe;
};

void WritePlayers(SaveIni& ini, const PlayerKeys& keys) {
  const QJRValue values = Global(keys.global);
  for (int i = 0; i < kPlayers; ++i)
    ini.WriteString("personagem", keys.prefix + std::to_string(i), values[i]);
}

void ReadPlayers(SaveIni& ini, const PlayerKeys& keys) {
  QJRValue values = Global(keys.global);
  for (int i = 0; i < kPlayers; ++i)
    QJArraySet(values, i, ini.ReadString("personagem", keys.prefix + std::to_string(i), keys.fallback));
  SetGlobal(keys.global, values);
}

// Whether a character id names a row of the playable characters' table, as
// the table's getters read an id: its digits are the row.
bool CharacterHasRow(const RValue& id, int rows) {
  if (id.Kind() != VALUE_STRING) return false;
  long long row = -1;
  for (const char* c = RValue_StringText(&id); *c != 0; ++c) {
    if (*c < '0' || *c > '9') continue;
    row = (row < 0 ? 0 : row) * 10 + (*c - '0');
    if (row >= rows) return false;
  }
  return row >= 0 && row < rows;
}

// A save may name a character this build has no row for (a save from
// another build, or an edited one); the battle would stop at its first read
// of that row. Such a player gets the first character, and the console
// names the id that was replaced.
void KeepKnownCharacters(CInstance* self, CInstance* other) {
  const int rows = Length(Global(s_personagensJogaveis));
  if (rows <= 0) return;  // no table yet: nothing to check against
  QJRValue characters = Global(s_personagemJogador);
  for (int i = 0; i < kPlayers; ++i) {
    const QJRValue id(characters[i]);
    if (CharacterHasRow(id, rows)) continue;
    DebugLine(self, other,
              "load_game: personagem_jogador_" + std::to_string(i) + " names no character (" +
                  Text(self, other, id) + "), PE000 instead");
    QJArraySet(characters, i, QJRValue("PE000"));
  }
  SetGlobal(s_personagemJogador, characters);
}

// "{0}" and "{1}" of the line replaced as string() does.
void NpcLine(CInstance* self, CInstance* other, const char* format, const RValue& name, const RValue& value) {
  QJRValue f(format), n(name), v(value);
  DebugLine(self, other, Text(self, other, Call(s_savingString, self, other, {&f, &n, &v})));
}

QJRValue NpcName(CInstance* self, CInstance* other, int index) {
  QJRValue i(index);
  return CallGlobal(self, other, s_npcGetNameFromEnum, {&i});
}

// The file argument: -1 (or none) stands for saving_atual.
QJRValue SaveFileArgument(int argc, RValue** args) {
  QJRValue file = ArgumentOr(argc, args, 0, QJRValue(-1.0));
  return Equal(file, QJRValue(-1.0)) ? Global(s_savingAtual) : file;
}

// A date field at width 2 with leading zeros.
QJRValue TwoDigits(CInstance* self, CInstance* other, QJBuiltin& field, QJRValue& datetime) {
  QJRValue number = Call(field, self, other, {&datetime});
  QJRValue total(2.0), decimals(0.0), space(" "), zero("0");
  QJRValue text = Call(s_savingStringFormat, self, other, {&number, &total, &decimals});
  return Call(s_savingStringReplaceAll, self, other, {&text, &space, &zero});
}

void ReplaceFirst(CInstance* self, CInstance* other, QJRValue& text, const char* token, QJRValue value) {
  QJRValue t(token);
  text = Call(s_savingStringReplace, self, other, {&text, &t, &value});
}

}  // namespace

RValue& kzl_Script_save_game(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_save_game", 1);
  const QJRValue file = SaveFileArgument(argc, args);
  const bool safe = ArgumentOr(argc, args, 1, QJRValue(true)).asBool();
  SaveIni ini(self, other, file, safe);
  frame.Line(2);
  ini.WriteReal("save", "datetime", Call(s_savingDateCurrent, self, other));
  WritePlayers(ini, {"personagem_jogador_", s_personagemJogador, "PE000"});
  frame.Line(3);
  CallGlobal(self, other, s_benzedeiraSalvar);
  frame.Line(4);
  const QJRValue status = Global(s_statusNpc);
  for (int i = 0; i < kNonPlayerCharacters; ++i) {
    const QJRValue name = NpcName(self, other, i);
    const QJRValue flag(status[i]);
    QJRValue value(flag.asReal());
    ini.WriteReal("npc_status", Text(self, other, name), value);
    NpcLine(self, other, "salvei npc: {0} status: {1}", name, flag);
  }
  frame.Line(5);
  WritePlayers(ini, {"arma_inicial_animal_jogador_", s_armaInicialAnimal, "AR000"});
  WritePlayers(ini, {"arma_inicial_humano_jogador_", s_armaInicialHumano, "AR001"});
  ini.CloseWritten();
  return ReturnUndefined(result);
}

RValue& kzl_Script_load_game(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_load_game", 1);
  const QJRValue file(QJArgument(argc, args, 0));
  const QJRValue mode = ArgumentOr(argc, args, 1, QJRValue(0.0));
  const bool safe = ArgumentOr(argc, args, 2, QJRValue(true)).asBool();
  SaveIni ini(self, other, file, safe);
  if (Equal(mode, QJRValue(0.0))) {
    frame.Line(2);
    SetGlobal(s_loadingGame, QJRValue(true));
    ReadPlayers(ini, {"personagem_jogador_", s_personagemJogador, "PE000"});
    KeepKnownCharacters(self, other);
    frame.Line(3);
    CallGlobal(self, other, s_benzedeiraLoad);
    frame.Line(4);
    QJRValue status = Global(s_statusNpc);
    for (int i = 0; i < kNonPlayerCharacters; ++i) {
      const QJRValue name = NpcName(self, other, i);
      // A missing key reads 10, as read.
      const QJRValue value = ini.ReadReal("npc_status", name, 10);
      QJArraySet(status, i, value);
      NpcLine(self, other, "carreguei npc: {0} status: {1}", name, value);
    }
    SetGlobal(s_statusNpc, status);
    frame.Line(5);
    ReadPlayers(ini, {"arma_inicial_animal_jogador_", s_armaInicialAnimal, "AR000"});
    ReadPlayers(ini, {"arma_inicial_humano_jogador_", s_armaInicialHumano, "AR001"});
  } else if (Equal(mode, QJRValue(1.0))) {
    SetGlobal(s_loadingGame, QJRValue(false));
  }
  ini.CloseRead();
  return ReturnUndefined(result);
}

// get_datetime_saving(file, pattern = "DD/MM/YY"): the save time in the
// pattern, each token's first occurrence replaced; "-" when none is stored.
RValue& kzl_Script_get_datetime_saving(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_get_datetime_saving", 1);
  QJRValue pattern = ArgumentOr(argc, args, 1, QJRValue("DD/MM/YY"));
  SafeIniOpen(self, other, QJArgument(argc, args, 0));
  QJRValue section("save"), key("datetime"), none(-1.0);
  QJRValue datetime = Call(s_savingIniReadReal, self, other, {&section, &key, &none});
  Call(s_savingIniClose, self, other);
  if (Equal(datetime, none)) return Return(result, QJRValue("-"));
  frame.Line(2);
  QJRValue year = StringValue(Text(self, other, Call(s_savingDateYear, self, other, {&datetime})));
  QJRValue three(3.0), two(2.0);
  ReplaceFirst(self, other, pattern, "YYYY", year);
  ReplaceFirst(self, other, pattern, "YY", Call(s_savingStringCopy, self, other, {&year, &three, &two}));
  ReplaceFirst(self, other, pattern, "MM", TwoDigits(self, other, s_savingDateMonth, datetime));
  ReplaceFirst(self, other, pattern, "DD", TwoDigits(self, other, s_savingDateDay, datetime));
  return Return(result, pattern);
}

// get_progresso_in_saving(file): opens and closes the file; no progress is
// kept yet, so 0.
RValue& kzl_Script_get_progresso_in_saving(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_get_progresso_in_saving", 1);
  SafeIniOpen(self, other, QJArgument(argc, args, 0));
  Call(s_savingIniClose, self, other);
  return Return(result, QJRValue(0.0));
}

namespace game_code {

void LoadSaveAtBoot(CInstance* self, CInstance* other) {
  QJRValue file = Global(s_savingAtual);
  QJRValue stored = SafeIniFileName(self, other, file);
  if (!Call(s_savingFileExists, self, other, {&stored}).asBool()) return;
  const bool readable = SafeIniOpen(self, other, file);
  Call(s_savingIniClose, self, other);
  if (!readable) {
    DebugLine(self, other, "save file " + Text(self, other, stored) + " does not decipher: not loaded");
    return;
  }
  RValue* arguments[] = {&file};
  QJRValue ignored;
  kzl_Script_load_game(self, other, ignored, 1, arguments);
}

}  // namespace game_code

RValue& kzl_GlobalScript_scr_saving(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_saving", 1);
  SetGlobal(s_savingAtual, QJRValue(kSaveFileName));
  SetGlobal(s_loadingGame, QJRValue(false));
  BindGlobalFunction(self, s_saveGameName, kzl_Script_save_game);
  BindGlobalFunction(self, s_loadGameName, kzl_Script_load_game);
  BindGlobalFunction(self, s_getDatetimeSavingName, kzl_Script_get_datetime_saving);
  BindGlobalFunction(self, s_getProgressoInSavingName, kzl_Script_get_progresso_in_saving);
  return result;
}
