// The import's cell conversions on arbitrary cells: conteudo_tratamento_dados
// with every type code over a column of texts, and the six enumeration
// converters. Each gives a result of the code's shape or raises a script
// error, nothing else. List cells are checked against the split rule written
// plainly: numbers (code 4) come one per distinct non-empty part, in first
// order, each as the part alone converts; sprite names (code 6) are the
// parts themselves, or the error names the part that is no asset (the world
// has no sprites, though asset_get_index knows other names).
//
// Input: a byte choosing the code (0-14) or the converter (15-20), bit 6
// passing the first cell as a number, bit 7 converting a column past the end
// of the rows; then the cells, parted at NUL bytes (at most 32).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/gamecode/ReferenceCharacters.h"
#include "game/code/system/CodeValues.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

RValue& kzl_GlobalScript_scr_utilitarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conteudo_conexao(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

constexpr int kCodes = 15;
constexpr size_t kMaxCells = 32;
constexpr uint8_t kNumberCell = 0x40;
constexpr uint8_t kColumnPastTheRow = 0x80;

// The converters in code order (7-12), with the range of the numbers they
// answer; only the attribute's answers an empty cell with undefined quietly.
struct Converter {
  QJMemberName name;
  int64_t lowest;
  int64_t highest;
  bool emptyIsNothing;
};
Converter s_converters[] = {
    {QJMemberName("csv_data_to_tipo_de_atributo"), 0, 26, true},
    {QJMemberName("csv_data_to_tipo_de_carta"), 0, 8, false},
    {QJMemberName("csv_data_to_tipo_de_modificador"), -1, 1, false},
    {QJMemberName("csv_data_to_tipo_de_efeito_temp"), -1, 1, false},
    {QJMemberName("csv_data_to_tipo_de_inimigo"), 0, 2, false},
    {QJMemberName("csv_data_to_tipo_de_coletavel"), 0, 8, false},
};
QJMemberName s_tratamento("conteudo_tratamento_dados");
QJMemberName s_toReal("csv_data_to_real");

CInstance* Global() { return AsInstance(g_pGlobal); }

bool Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
  QJRValue ignored;
  kzl_GlobalScript_scr_utilitarios(Global(), Global(), ignored, 0, nullptr);
  kzl_GlobalScript_scr_planilha_conteudo_conexao(Global(), Global(), ignored, 0, nullptr);
  return true;
}

QJRValue CallNamed(QJMemberName& name, std::initializer_list<QJRValue> arguments) {
  std::vector<QJRValue> values(arguments);
  switch (values.size()) {
    case 1:
      return game_code::CallGlobal(Global(), Global(), name, {&values[0]});
    case 2:
      return game_code::CallGlobal(Global(), Global(), name, {&values[0], &values[1]});
    default:
      return game_code::CallGlobal(Global(), Global(), name, {&values[0], &values[1], &values[2]});
  }
}

// The message of a script error; "" for a thrown value that is no error.
std::string MessageOf(const QJKZLException& error) {
  if (error.value().Kind() != VALUE_OBJECT) return "";
  const char* message = RValue_StringText(error.value().pObj->FindValue("message"));
  return message != nullptr ? message : "";
}

bool IsNumber(const RValue& value) {
  const uint32_t kind = value.Kind();
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// The split rule of list cells: parts at "," and ";", empty parts dropped,
// each part once, in the order first met.
std::vector<std::string> ListParts(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  const auto take = [&] {
    bool seen = part.empty();
    for (const std::string& earlier : parts) seen = seen || earlier == part;
    if (!seen) parts.push_back(part);
    part.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';') {
      take();
    } else {
      part += c;
    }
  }
  take();
  return parts;
}

void CheckNumbers(const RValue& converted, const std::string& text) {
  const std::vector<std::string> parts = ListParts(text);
  if (converted.Kind() != VALUE_ARRAY || converted.pRefArray->m_length != int(parts.size())) std::abort();
  for (size_t i = 0; i < parts.size(); ++i) {
    const QJRValue alone = CallNamed(s_toReal, {QJRValue(parts[i].c_str()), QJRValue()});
    const double expected = alone.asReal();
    const double got = QJRValue(converted.pRefArray->m_Array[i]).asReal();
    if (!(got == expected || (std::isnan(got) && std::isnan(expected)))) std::abort();
  }
}

void CheckConvertedCell(int code, const RValue& converted, const RValue& cell, const std::string& text) {
  const uint32_t kind = converted.Kind();
  switch (code) {
    case 0:
      if (kind != VALUE_BOOL) std::abort();
      break;
    case 1:
      if (!IsNumber(converted)) std::abort();
      break;
    case 4:
      CheckNumbers(converted, text);
      break;
    case 5: {
      // One text per comma-parted piece, empty pieces kept. string_split
      // reads characters, so a comma inside a malformed sequence is none.
      const std::vector<std::string> characters = fuzz_reference::Characters(text);
      const size_t pieces = std::count(characters.begin(), characters.end(), ",") + 1;
      if (kind != VALUE_ARRAY || converted.pRefArray->m_length != int(pieces)) std::abort();
      break;
    }
    case 6: {
      // The names pass the asset check as they are: the cell holds the parts.
      const std::vector<std::string> parts = ListParts(text);
      if (kind != VALUE_ARRAY || converted.pRefArray->m_length != int(parts.size())) std::abort();
      for (size_t i = 0; i < parts.size(); ++i) {
        const char* part = RValue_StringText(&converted.pRefArray->m_Array[i]);
        if (part == nullptr || parts[i] != part) std::abort();
      }
      break;
    }
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
      const Converter& converter = s_converters[code - 7];
      if (kind == VALUE_UNDEFINED && converter.emptyIsNothing && text.empty()) break;
      if (kind != VALUE_INT64 || converted.v64 < converter.lowest || converted.v64 > converter.highest)
        std::abort();
      break;
    }
    case 2:
    case 3:
    case 14:
      // Left as it was: the same text (or number).
      if (kind != cell.Kind() || (kind == VALUE_STRING && text != RValue_StringText(&converted)))
        std::abort();
      break;
    default:
      break;
  }
}

// A failed sprite check names a part one of the cells lists (the first that
// names no asset); code 3 takes a cell whole.
void CheckSpriteError(int code, const std::string& message, const std::vector<std::string>& cells) {
  for (const std::string& text : cells) {
    for (const std::string& part : code == 3 ? std::vector<std::string>{text} : ListParts(text)) {
      const std::string named = "Asset '" + part + "' solicidado";
      if (message.compare(0, named.size(), named) == 0) return;
    }
  }
  std::abort();
}

// Cell 0 of row i.
QJRValue FirstCell(const QJRValue& rows, int i) {
  const QJRValue row(rows[i]);
  return QJRValue(row[0]);
}

QJRValue CellValue(const std::string& text, bool asNumber) {
  return asNumber ? QJRValue(double(text.size())) : QJRValue(text.c_str());
}

void ConvertColumn(int code, bool pastTheRow, bool numberCell, const std::vector<std::string>& cells) {
  QJRValue rows = game_code::NewArray(Global(), Global(), 0);
  if (code == 13) {
    // One cell gathered from several columns: its texts, and a number that
    // must keep every digit.
    QJRValue gathered = game_code::NewArray(Global(), Global(), 0);
    for (size_t i = 0; i < cells.size(); ++i) QJArraySet(gathered, int(i), QJRValue(cells[i].c_str()));
    if (numberCell) QJArraySet(gathered, int(cells.size()), QJRValue(0.123456789));
    QJRValue row = game_code::NewArray(Global(), Global(), 0);
    QJArraySet(row, 0, gathered);
    QJArraySet(rows, 0, row);
  } else {
    for (size_t i = 0; i < cells.size(); ++i) {
      QJRValue row = game_code::NewArray(Global(), Global(), 0);
      QJArraySet(row, 0, CellValue(cells[i], numberCell && i == 0));
      QJArraySet(rows, int(i), row);
    }
  }
  // What the rows held before, to compare with after.
  std::vector<QJRValue> before;
  for (int i = 0; i < game_code::Length(rows); ++i) before.push_back(FirstCell(rows, i));
  const int column = pastTheRow ? 1 : 0;
  try {
    CallNamed(s_tratamento, {QJRValue(double(column)), rows, QJRValue(double(code))});
  } catch (const QJKZLException& error) {
    if (!pastTheRow && (code == 3 || code == 6) && !numberCell)
      CheckSpriteError(code, MessageOf(error), cells);
    return;
  }
  if (pastTheRow && !cells.empty()) std::abort();  // a row too short for the column must raise
  if (code == 13) {
    const QJRValue numbers = FirstCell(rows, 0);
    if (numbers.Kind() != VALUE_ARRAY ||
        game_code::Length(numbers) != int(cells.size()) + (numberCell ? 1 : 0))
      std::abort();
    for (int i = 0; i < game_code::Length(numbers); ++i)
      if (!IsNumber(numbers[i])) std::abort();
    if (numberCell && QJRValue(numbers[int(cells.size())]).asReal() != 0.123456789) std::abort();
    return;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const QJRValue converted = FirstCell(rows, int(i));
    const bool number = numberCell && i == 0;
    // A number where a text is read: only the kind of the result is checked.
    CheckConvertedCell(number && code != 2 && code != 14 && code != 3 ? -1 : code, converted, before[i],
                       number ? std::to_string(cells[i].size()) : cells[i]);
  }
}

void Convert(Converter& converter, bool numberCell, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const bool number = numberCell && i == 0;
    try {
      const QJRValue answer = CallNamed(converter.name, {CellValue(cells[i], number)});
      if (answer.Kind() == VALUE_UNDEFINED && converter.emptyIsNothing && cells[i].empty() && !number)
        continue;
      if (answer.Kind() != VALUE_INT64 || answer.v64 < converter.lowest || answer.v64 > converter.highest)
        std::abort();
    } catch (const QJKZLException&) {
    }
  }
}

std::vector<std::string> Cells(const uint8_t* data, size_t size) {
  std::vector<std::string> cells(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      cells.back().push_back(char(data[i]));
    } else if (cells.size() < kMaxCells) {
      cells.emplace_back();
    } else {
      break;
    }
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready || size == 0) return 0;
  const int choice = (data[0] & 0x3F) % (kCodes + int(std::size(s_converters)));
  const bool numberCell = (data[0] & kNumberCell) != 0;
  const std::vector<std::string> cells = Cells(data + 1, size - 1);
  if (choice < kCodes) {
    ConvertColumn(choice, (data[0] & kColumnPastTheRow) != 0, numberCell, cells);
  } else {
    Convert(s_converters[choice - kCodes], numberCell, cells);
  }
  SweepUnreachableForTest();
  return 0;
}
