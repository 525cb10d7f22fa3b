// The grid's text form: tag 603, width, height, then the cells column by
// column (for x, for y). A grid without cells writes the tag and its two
// dimensions only.
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsSlots.h"
#include "Files/DataStructures/DsText.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr int kGridTagBase = 600;

}  // namespace

void CDS_Grid::WriteToString(const char*& out) const {
  CStream stream;
  stream.WriteInteger(kGridTagBase + 3);
  stream.WriteInteger(m_width);
  stream.WriteInteger(m_height);
  if (m_cells != nullptr) {
    for (int x = 0; x < m_width; ++x) {
      for (int y = 0; y < m_height; ++y) WriteValue(stream, Cell(x, y));
    }
  }
  out = DsText_Render(stream);
}

bool CDS_Grid::ReadFromString(const char* text, bool oldFormat) {
  CStream stream;
  stream.ConvertFromString(text);
  const int layout = DsText_LayoutOfTag(stream.ReadInteger(), kGridTagBase);
  if (layout < 0) return false;
  const int width = stream.ReadInteger();
  const int height = stream.ReadInteger();
  const int64_t count = width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
  // Every record takes bytes: a size the text cannot hold is refused before
  // anything is allocated for it.
  if (!DsText_CountFits(stream, count)) return false;
  DsReadValues values;
  if (!values.Read(stream, oldFormat ? DS_LAYOUT_TEXTS : layout, static_cast<int>(count))) return false;
  if (!SetSize(width, height)) return false;
  int next = 0;
  for (int x = 0; x < m_width && m_cells != nullptr; ++x) {
    for (int y = 0; y < m_height; ++y) Set(x, y, &values[next++]);
  }
  return true;
}
