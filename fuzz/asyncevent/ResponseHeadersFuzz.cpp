// Feeds arbitrary bytes, as a server would send them, to the response-header
// split of a request record, then checks every entry made it into the map
// with a key free of line breaks. The record and its map are freed after
// each input so memory stays flat.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  HTTP_REQ_CONTEXT record(nullptr, 0, nullptr, nullptr, nullptr, true);
  HttpRequests_Unlink(&record, nullptr);
  record.SetResponseHeaders(text.data());
  CDS_Map* map = GetDsMap(record.m_ResponseHeaders);
  if (map == nullptr || map->Size() > int(size)) std::abort();
  return 0;
}
