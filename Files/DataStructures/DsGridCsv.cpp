#include "Files/DataStructures/DsGridCsv.h"

#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/IO/LoadSave.h"

namespace {

constexpr char kCsvQuote = '"';
constexpr char kCsvComma = ',';

bool CsvIsBreak(char c) { return c == '\r' || c == '\n'; }

// The walk both the line count and the split make. Inside a quoted run only
// the quote rule applies; a quote followed by a quote is one literal quote
// (its partner skipped), any other quote ends the run. The lookahead stays
// below length.
class CsvLineWalk {
 public:
  CsvLineWalk(const char* text, int length) : m_text(text), m_length(length) {}

  // Calls lineStart(i) at the first character of each line and
  // lineBreak(i) at each break outside runs; lineBreak answers whether to
  // go on. Gives the number of lines begun.
  template <typename Start, typename Break>
  int Run(Start&& lineStart, Break&& lineBreak) {
    bool inQuote = false;
    bool inBreak = true;
    int lines = 0;
    for (int i = 0; i < m_length && m_text[i] != '\0'; ++i) {
      const char c = m_text[i];
      if (inQuote) {
        if (c != kCsvQuote) continue;
        if (i + 1 < m_length && m_text[i + 1] == kCsvQuote) {
          ++i;
        } else {
          inQuote = false;
        }
        continue;
      }
      if (CsvIsBreak(c)) {
        const bool first = !inBreak;
        inBreak = true;
        if (!lineBreak(i, first)) break;
        continue;
      }
      if (inBreak) {
        lineStart(i, lines);
        ++lines;
        inBreak = false;
      }
      if (c == kCsvQuote) inQuote = true;
    }
    return lines;
  }

 private:
  const char* m_text;
  int m_length;
};

// Frees the file's text on every way out (the grid creation may raise).
struct CsvTextOwner {
  char* text;
  ~CsvTextOwner() { QJFree(text); }
};

}  // namespace

int _CountLinesInText(const char* text, int length) {
  if (text == nullptr || length <= 0) return 0;
  return CsvLineWalk(text, length).Run([](int, int) {}, [](int, bool) { return true; });
}

char** _BuildLineList(char* text, int count, int length) {
  if (text == nullptr || length <= 0 || count < 1) return nullptr;
  char** lines = static_cast<char**>(QJAlloc(sizeof(char*) * static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i) lines[i] = nullptr;
  int found = 0;
  CsvLineWalk(text, length)
      .Run(
          [&](int i, int index) {
            lines[index] = &text[i];
            found = index + 1;
          },
          [&](int i, bool) {
            text[i] = '\0';
            return found < count;
          });
  return lines;
}

int _GetNumEntriesInLine(const char* line) {
  int fields = 1;
  bool inQuote = false;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == kCsvQuote) {
      if (inQuote && c[1] == kCsvQuote) {
        ++c;
      } else {
        inQuote = !inQuote;
      }
    } else if (*c == kCsvComma && !inQuote) {
      ++fields;
    }
  }
  return fields;
}

void AddStringToGrid(CDS_Grid* grid, int column, int row, const char* text) {
  if (grid == nullptr || text == nullptr) return;
  RValue* cell = grid->Find(column, row);
  if (cell == nullptr) return;
  QJCreateString(cell, text);  // releases what the cell held
}

bool _PopulateDSGrid(char** lines, int count, int, int gridIndex) {
  CDS_Grid* grid = DsGrid_At(gridIndex);
  if (grid == nullptr) return false;
  std::string field;  // one buffer, reused for every field
  for (int row = 0; row < count; ++row) {
    const char* line = lines[row];
    if (line == nullptr) continue;
    int column = 0;
    bool inQuote = false;
    field.clear();
    for (const char* c = line; *c != '\0'; ++c) {
      if (*c == kCsvQuote) {
        if (inQuote && c[1] == kCsvQuote) {
          field += kCsvQuote;
          ++c;
        } else {
          inQuote = !inQuote;
        }
      } else if (*c == kCsvComma && !inQuote) {
        AddStringToGrid(grid, column++, row, field.c_str());
        field.clear();
      } else {
        field += *c;
      }
    }
    AddStringToGrid(grid, column, row, field.c_str());
  }
  return true;
}

int LoadCSV_FromText(char* text, int length) {
  const int count = _CountLinesInText(text, length);
  char** lines = _BuildLineList(text, count, length);
  if (lines == nullptr) return -1;
  CsvTextOwner linesOwner{reinterpret_cast<char*>(lines)};
  const int index = DsGrid_Create(_GetNumEntriesInLine(lines[0]), count);
  if (index < 0) return -1;
  if (!_PopulateDSGrid(lines, count, 0, index)) {
    DsGrid_Destroy(index);
    return -1;
  }
  return index;
}

int LoadCSV(const char* name) {
  int length = 0;
  char* text = nullptr;
  if (LoadSave::SaveFileExists(name)) {
    text = LoadSave::ReadSaveFile(name, &length);
  } else if (LoadSave::BundleFileExists(name)) {
    text = LoadSave::ReadBundleFile(name, &length);
  }
  if (text == nullptr) return -1;
  CsvTextOwner owner{text};  // the reader put a NUL after the bytes
  return LoadCSV_FromText(text, length);
}
