// The list's text form: tag 303, the count, then one value record per element.
#include "Files/Code/QJMemory.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsText.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr int kListTagBase = 300;

}  // namespace

void CDS_List::WriteToString(const char*& out) const {
  CStream stream;
  stream.WriteInteger(kListTagBase + 3);
  stream.WriteInteger(m_count);
  ForEach([&stream](const RValue& value) { WriteValue(stream, value); });
  out = DsText_Render(stream);
}

// All records are read into values before Clear runs, which is what leaves the list intact when
// one is refused.
bool CDS_List::ReadFromString(const char* text, bool oldFormat) {
  CStream stream;
  stream.ConvertFromString(text);
  const int layout = DsText_LayoutOfTag(stream.ReadInteger(), kListTagBase);
  if (layout < 0) return false;
  const int count = stream.ReadInteger();
  DsReadValues values;
  if (!values.Read(stream, oldFormat ? DS_LAYOUT_TEXTS : layout, count)) return false;
  Clear();
  // Clear has left number 0 in the old slots, so fitting the capacity exactly to count, even
  // downwards, loses nothing that needs a release.
  GrowTo(count);
  for (int i = 0; i < count; ++i) Store(&m_items[i], &values[i]);
  m_count = count;
  return true;
}
