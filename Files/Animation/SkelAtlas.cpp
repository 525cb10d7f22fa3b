// Atlas text reader. The text is read line by line: a blank line ends a page;
// the first line after it names the next page; "key: values" lines belong to
// the page until its first region name (a line without ':'), then to that
// region. Values are comma-separated; numbers that do not read are 0.
#include "Files/Animation/SkelAtlas.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace skel {
namespace {

constexpr int kMaxValues = 4;
// Atlas pages and regions are positioned in pixels; anything beyond this is
// damaged text and would only overflow the sums below.
constexpr int kMaxCoordinate = 1 << 24;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int ToInt(std::string_view s) {
  s = Trim(s);
  int value = 0;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}

struct Entry {
  std::string_view key;
  std::string_view values[kMaxValues];
  int count = 0;
};

// Splits "key: a, b, c"; false for a line without ':'.
bool ReadEntry(std::string_view line, Entry& entry) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  entry.key = Trim(line.substr(0, colon));
  std::string_view rest = line.substr(colon + 1);
  entry.count = 0;
  while (entry.count < kMaxValues) {
    const size_t comma = rest.find(',');
    entry.values[entry.count++] = Trim(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return true;
}

int Value(const Entry& entry, int i) { return i < entry.count ? ToInt(entry.values[i]) : 0; }

void ReadPageEntry(AtlasPage& page, const Entry& entry) {
  if (entry.key == "size") {
    page.width = std::max(0, Value(entry, 0));
    page.height = std::max(0, Value(entry, 1));
  } else if (entry.key == "pma") {
    page.premultiplied = entry.count > 0 && entry.values[0] == "true";
  }
  // format, filter and repeat choose texture settings the runner sets itself.
}

struct RegionSeen {
  bool original = false;
};

void ReadRegionEntry(AtlasRegion& region, RegionSeen& seen, const Entry& entry) {
  if (entry.key == "bounds") {
    region.x = Value(entry, 0);
    region.y = Value(entry, 1);
    region.width = std::max(0, Value(entry, 2));
    region.height = std::max(0, Value(entry, 3));
  } else if (entry.key == "xy") {
    region.x = Value(entry, 0);
    region.y = Value(entry, 1);
  } else if (entry.key == "size") {
    region.width = std::max(0, Value(entry, 0));
    region.height = std::max(0, Value(entry, 1));
  } else if (entry.key == "offsets") {
    region.offsetX = float(Value(entry, 0));
    region.offsetY = float(Value(entry, 1));
    region.originalWidth = std::max(0, Value(entry, 2));
    region.originalHeight = std::max(0, Value(entry, 3));
    seen.original = true;
  } else if (entry.key == "offset") {
    region.offsetX = float(Value(entry, 0));
    region.offsetY = float(Value(entry, 1));
  } else if (entry.key == "orig") {
    region.originalWidth = std::max(0, Value(entry, 0));
    region.originalHeight = std::max(0, Value(entry, 1));
    seen.original = true;
  } else if (entry.key == "rotate") {
    const std::string_view v = entry.count > 0 ? entry.values[0] : std::string_view();
    if (v == "true")
      region.degrees = 90;
    else if (v == "false")
      region.degrees = 0;
    else
      region.degrees = Value(entry, 0) == 90 ? 90 : 0;  // only quarter turns are stored
  } else if (entry.key == "index") {
    region.index = Value(entry, 0);
  }
}

}  // namespace

void AtlasRegion_UpdateUVs(AtlasRegion& region) {
  const AtlasPage* page = region.page;
  if (page == nullptr || page->width <= 0 || page->height <= 0) {
    region.u = region.v = region.u2 = region.v2 = 0;
    return;
  }
  const float iw = 1.0f / float(page->width), ih = 1.0f / float(page->height);
  const int w = region.degrees == 90 ? region.height : region.width;
  const int h = region.degrees == 90 ? region.width : region.height;
  region.u = float(region.x) * iw;
  region.v = float(region.y) * ih;
  region.u2 = float(region.x + w) * iw;
  region.v2 = float(region.y + h) * ih;
}

Atlas::~Atlas() {
  for (auto& page : m_pages)
    if (m_host != nullptr) m_host->DisposePage(*this, *page);
}

AtlasPage* Atlas::AddPage(std::unique_ptr<AtlasPage> page) {
  page->index = int(m_pages.size());
  m_pages.push_back(std::move(page));
  return m_pages.back().get();
}

AtlasRegion* Atlas::AddRegion(std::unique_ptr<AtlasRegion> region) {
  m_regions.push_back(std::move(region));
  return m_regions.back().get();
}

const AtlasRegion* Atlas::FindRegion(const std::string& name) const {
  for (const auto& region : m_regions)
    if (region->name == name) return region.get();
  return nullptr;
}

std::unique_ptr<Atlas> Atlas::Parse(const char* text, size_t length, const std::string& directory,
                                    AtlasHost* host, void* rendererObject) {
  auto atlas = std::make_unique<Atlas>();
  atlas->rendererObject = rendererObject;
  std::string_view rest(text != nullptr ? text : "", text != nullptr ? length : 0);
  AtlasPage* page = nullptr;
  AtlasRegion* region = nullptr;
  std::vector<RegionSeen> seen;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) {
      page = nullptr;
      region = nullptr;
      continue;
    }
    Entry entry;
    const bool isEntry = ReadEntry(line, entry);
    if (page == nullptr) {
      if (isEntry) continue;  // header lines above the first page name
      auto fresh = std::make_unique<AtlasPage>();
      fresh->name = std::string(line);
      page = atlas->AddPage(std::move(fresh));
      continue;
    }
    if (!isEntry) {
      auto fresh = std::make_unique<AtlasRegion>();
      fresh->name = std::string(line);
      fresh->page = page;
      region = atlas->AddRegion(std::move(fresh));
      seen.emplace_back();
      continue;
    }
    if (region == nullptr)
      ReadPageEntry(*page, entry);
    else
      ReadRegionEntry(*region, seen.back(), entry);
  }
  // Pages are handed to the host once their headers are read, and only then
  // are texture coordinates computed: the host may give a page its real size.
  atlas->m_host = host;
  for (auto& made : atlas->m_pages) {
    const std::string path = directory + made->name;
    if (host != nullptr) host->CreatePage(*atlas, *made, path);
  }
  for (size_t i = 0; i < atlas->m_regions.size(); ++i) {
    AtlasRegion& r = *atlas->m_regions[i];
    if (!seen[i].original) {
      r.originalWidth = r.width;
      r.originalHeight = r.height;
    }
    AtlasRegion_UpdateUVs(r);
  }
  return atlas;
}

}  // namespace skel
