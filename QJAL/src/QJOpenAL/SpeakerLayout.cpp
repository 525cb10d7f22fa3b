/*
 * Overrides the angles of chosen speakers from a text of name and angle pairs, then puts the
 * speaker list in angle order. ApplySpeakerLayout copies the text into a local buffer and cuts it
 * at the commas, and ApplyItem splits each piece in place, finds the channel by name and stores
 * the angle in radians. A bad item is skipped and the rest still apply. Sorting comes last,
 * because each item finds its speaker by channel and may move it anywhere in the order.
 */
#include "QJAL/src/QJOpenAL/SpeakerLayout.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"

namespace {

int SpeakerFromName(const char* name) {
  static const struct {
    const char* shortName;
    const char* longName;
    int channel;
  } kNames[] = {
      {"fl", "front-left", FRONT_LEFT},     {"fr", "front-right", FRONT_RIGHT},
      {"fc", "front-center", FRONT_CENTER}, {"bl", "back-left", BACK_LEFT},
      {"br", "back-right", BACK_RIGHT},     {"bc", "back-center", BACK_CENTER},
      {"sl", "side-left", SIDE_LEFT},       {"sr", "side-right", SIDE_RIGHT},
  };
  for (const auto& entry : kNames) {
    // The comparison is exact, so upper case names are not recognised.
    if (std::strcmp(name, entry.shortName) == 0 || std::strcmp(name, entry.longName) == 0)
      return entry.channel;
  }
  return -1;
}

void ApplyItem(char* item, float* angles, const int* channels, int count) {
  char* eq = std::strchr(item, '=');
  // An item without an equals sign, or with nothing before it, is dropped without a warning.
  if (!eq || eq == item) return;
  *eq = '\0';
  char* nameEnd = eq;
  while (nameEnd > item && std::isspace(static_cast<unsigned char>(nameEnd[-1]))) *--nameEnd = '\0';
  const char* value = eq + 1;
  while (std::isspace(static_cast<unsigned char>(*value))) ++value;

  int channel = SpeakerFromName(item);
  if (channel < 0) {
    qjal::log::print(QJAL_LOG_WARNING, "Unknown speaker for %s: \"%s\"\n", "layout", item);
    return;
  }
  // Whole degrees only: "30.5" reads as 30, and a value that does not start with a number reads as
  // 0, which is in range and is applied.
  long angle = std::strtol(value, nullptr, 10);
  for (int i = 0; i < count; ++i) {
    // A known speaker that is not in this device's list matches no entry and changes nothing.
    if (channels[i] != channel) continue;
    if (angle >= -180 && angle <= 180) {
      // For example, -90 degrees is stored as about -1.571.
      angles[i] = static_cast<float>(angle) * static_cast<float>(M_PI / 180.0);
    } else {
      qjal::log::print(QJAL_LOG_WARNING, "Invalid angle for speaker \"%s\": %ld\n", item, angle);
    }
    break;
  }
}

}  // namespace

void ApplySpeakerLayout(const char* layout, float* angles, int* channels, int count) {
  char buffer[256];
  // Text past 255 characters is cut off. strncpy writes no terminator when it fills its limit,
  // hence the next line.
  std::strncpy(buffer, layout ? layout : "", sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  if (buffer[0] == '\0') return;

  char* cursor = buffer;
  while (cursor && *cursor) {
    char* comma = std::strchr(cursor, ',');
    if (comma) *comma = '\0';
    ApplyItem(cursor, angles, channels, count);
    if (!comma) break;
    cursor = comma + 1;
    while (*cursor && (std::isspace(static_cast<unsigned char>(*cursor)) || *cursor == ',')) ++cursor;
  }

  // Selection sort: the first smallest of the rest, moved only when strictly smaller.
  for (int i = 0; i < count - 1; ++i) {
    int min = i;
    for (int j = i + 1; j < count; ++j) {
      if (angles[j] < angles[min]) min = j;
    }
    if (min != i) {
      std::swap(angles[i], angles[min]);
      std::swap(channels[i], channels[min]);
    }
  }
}
