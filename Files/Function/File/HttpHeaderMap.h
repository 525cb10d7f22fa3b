// The request headers "http_request" builds from a script's ds_map: one
// "key: value\r\n" line per entry in the map's iteration order, with the
// body length settled by a "Content-Length" entry.
#pragma once

#include <cstdint>
#include <string>

class CDS_Map;

struct HttpHeaderMapText {
  std::string text;
  int64_t bodyLength = -1;  // -1: unknown
  bool ownCookies = false;  // a "Cookie" entry; the client keeps no cookies of its own anyway
};

// `knownLength` is the body's length, -1 when unknown. A "Content-Length"
// entry (any letter case) holding a non-negative integer sets the length,
// never above a known one; its line carries the final length (0 without a
// body), so the server never waits for bytes that will not come. Null map:
// empty text. The caller holds the DsMutex.
HttpHeaderMapText HttpHeaderMap_ToText(const CDS_Map* map, int64_t knownLength, bool hasBody);
