/*
 * Reads content tables and the table of translated texts into the manifest. ReadContentTable
 * builds a new table for each call, passing its columns through ReadColumn and the two rule
 * readers, while ReadStrings fills the single manifest.strings in place. Column rules are checked
 * against the column's kind, but the cells of content rows are stored unchecked against the
 * columns. Rows of the wrong shape are reported and dropped.
 */
#include "tools/gamemanifest/ReadTables.h"

#include "tools/gamemanifest/EntryReader.h"

namespace manifest {

namespace {

const char* const kColumnKinds[] = {"id",     "string",       "text",      "real",      "bool",    "enum",
                                    "sprite", "sprite-exact", "link",      "function",  "strings", "reals",
                                    "any",    "signed",       "attribute", "sprite-day"};

bool KnownKind(const std::string& kind) {
  // The match is exact and case sensitive, so a new cell kind must be added to the array above
  // before a column can use it.
  for (const char* k : kColumnKinds) {
    if (kind == k) return true;
  }
  return false;
}

// "linked_by_kind": {"kind_column": title, "linked_column": title,
// "values": [[kind, value], ...]}.
void ReadLinkedByKind(EntryReader& reader, ColumnSpec& column) {
  const JsonValue* rule = reader.Object("linked_by_kind");
  if (rule == nullptr) return;
  // The rule is still read after this report, so faults inside it come to light in the same run.
  if (column.kind != "link") reader.Fail("only a link column has \"linked_by_kind\"");
  EntryReader r = reader.Nested(*rule, "linked_by_kind");
  column.kindColumn = r.RequiredString("kind_column");
  column.linkedColumn = r.RequiredString("linked_column");
  if (const JsonValue* values = r.Array("values")) {
    for (const JsonValue& pair : values->items) {
      // The length is tested first so that a shorter array is never indexed. [3, 12] is stored as
      // kind 3 with linked value 12, and [3, "12"] is refused.
      if (pair.kind != JsonValue::Kind::Array || pair.items.size() != 2 ||
          pair.items[0].kind != JsonValue::Kind::Int || pair.items[1].kind != JsonValue::Kind::Int) {
        r.Fail("\"values\" must hold [kind, linked value] pairs of whole numbers");
        continue;
      }
      column.linkedByKind.emplace_back(pair.items[0].integer, pair.items[1].integer);
    }
  }
  r.Finish();
}

// "sign_by_kind": {"kind_column": title, "negative": [kind, ...]}.
void ReadSignByKind(EntryReader& reader, ColumnSpec& column) {
  const JsonValue* rule = reader.Object("sign_by_kind");
  if (rule == nullptr) return;
  if (column.kind != "real") reader.Fail("only a real column has \"sign_by_kind\"");
  EntryReader r = reader.Nested(*rule, "sign_by_kind");
  column.signByKind = true;
  // The same field serves linked_by_kind. The two rules demand different column kinds, so a column
  // without faults has at most one of them.
  column.kindColumn = r.RequiredString("kind_column");
  column.negativeKinds = r.Ints("negative", 0, 1000000);
  r.Finish();
}

// The kind must be read before the other keys, because the checks on table, keys, required_by and
// both rules depend on it.
void ReadColumn(EntryReader& reader, ColumnSpec& column) {
  column.title = reader.RequiredString("title");
  column.kind = reader.String("kind", "string");
  if (!KnownKind(column.kind)) reader.Fail("\"kind\" \"" + column.kind + "\" is not a cell kind");
  column.table = reader.String("table");
  if (column.kind == "link" && column.table.empty()) reader.Fail("a link column names its \"table\"");
  column.keys = reader.Strings("keys");
  if (column.kind == "function" && column.keys.empty()) reader.Fail("a function column lists its \"keys\"");
  // The fallback -1 lies below the accepted range, so it can stand for no maximum, while 0 is a
  // real limit.
  column.enumMax = reader.Int("max", -1, 0, 1000000);
  column.requiredBy = reader.Strings("required_by");
  if (!column.requiredBy.empty() && column.kind != "attribute" && column.kind != "link")
    reader.Fail("only an attribute or link column lists the functions that require it");
  ReadLinkedByKind(reader, column);
  ReadSignByKind(reader, column);
  reader.SkipNote();
}

}  // namespace

void ReadContentTable(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  EntryReader reader(top, file, "", problems);
  if (!reader.IsObject()) return;
  ContentTable table;
  table.file = file;
  table.name = reader.RequiredString("table");
  table.idPrefix = reader.String("id_prefix");
  if (const JsonValue* columns = reader.Array("columns")) {
    for (size_t i = 0; i < columns->items.size(); ++i) {
      EntryReader column = reader.Nested(columns->items[i], "columns[" + std::to_string(i) + "]");
      if (!column.IsObject()) continue;
      ColumnSpec spec;
      ReadColumn(column, spec);
      column.Finish();
      table.columns.push_back(spec);
    }
  }
  if (const JsonValue* rows = reader.Array("rows")) {
    for (size_t i = 0; i < rows->items.size(); ++i) {
      const JsonValue& row = rows->items[i];
      if (row.kind != JsonValue::Kind::Array) {
        // A row is a bare array with no reader of its own, so the fault goes straight to problems
        // with a label built here.
        problems.Add(file, "rows[" + std::to_string(i) + "]",
                     std::string("must be an array of cells, found ") + KindName(row.kind));
        continue;
      }
      // After a dropped row the later ones move up: if rows[1] is refused, rows[2] of the file
      // becomes table.rows[1].
      table.rows.push_back(row);
    }
  } else if (!reader.Has("rows")) {
    // Reached only if the key is absent. A value under rows that yields no list does not get this
    // message.
    reader.Fail("\"rows\" is missing");
  }
  reader.SkipNote();
  reader.Finish();
  manifest.content.push_back(std::move(table));
}

void ReadStrings(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  EntryReader reader(top, file, "", problems);
  if (!reader.IsObject()) return;
  StringsTable& strings = manifest.strings;
  strings.file = file;
  // The languages must be read before the rows, because their count sets the length each row must
  // have.
  strings.languages = reader.Strings("languages");
  if (strings.languages.empty()) reader.Fail("\"languages\" must list the language codes");
  if (const JsonValue* rows = reader.Array("rows")) {
    for (size_t i = 0; i < rows->items.size(); ++i) {
      const JsonValue& row = rows->items[i];
      const std::string entry = "rows[" + std::to_string(i) + "]";
      // The extra cell is the id, so two languages need rows of exactly three cells.
      if (row.kind != JsonValue::Kind::Array || row.items.size() != strings.languages.size() + 1) {
        problems.Add(
            file, entry,
            "must be [id, then one text per language (" + std::to_string(strings.languages.size()) + ")]");
        continue;
      }
      std::vector<std::string> cells;
      bool ok = true;
      for (const JsonValue& cell : row.items) {
        if (cell.kind != JsonValue::Kind::String) ok = false;
        // The text is copied even from a cell of the wrong kind, which does no harm because ok is
        // then false and the whole row is dropped.
        cells.push_back(cell.text);
      }
      // cells[0] exists here because the length check above demands at least one cell, even with
      // no languages listed. An empty translation passes, but an empty id does not.
      if (!ok || cells[0].empty()) {
        problems.Add(file, entry, "the id and every text must be strings, the id not empty");
        continue;
      }
      strings.rows.push_back(std::move(cells));
    }
  } else if (!reader.Has("rows")) {
    reader.Fail("\"rows\" is missing");
  }
  reader.SkipNote();
  reader.Finish();
}

}  // namespace manifest
