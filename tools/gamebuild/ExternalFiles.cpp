/*
 * Turns content tables and the strings table into JSON text by building an array value and
 * serialising it with indent 0; the caller does the writing.
 */
#include "tools/gamebuild/ExternalFiles.h"

namespace gamebuild {

using manifest::JsonValue;

std::string ContentTableJson(const manifest::ContentTable& table) {
  return manifest::WriteJson(JsonValue::Array(table.rows), 0);
}

std::string StringsArrayJson(const manifest::StringsTable& strings) {
  JsonValue rows = JsonValue::Array();
  JsonValue header = JsonValue::Array({JsonValue::String("ID")});
  for (const std::string& language : strings.languages) header.items.push_back(JsonValue::String(language));
  rows.items.push_back(header);
  // Cells are copied as they stand, so a row shorter than the header stays short.
  for (const std::vector<std::string>& row : strings.rows) {
    JsonValue cells = JsonValue::Array();
    for (const std::string& cell : row) cells.items.push_back(JsonValue::String(cell));
    rows.items.push_back(cells);
  }
  return manifest::WriteJson(rows, 0);
}

}  // namespace gamebuild
