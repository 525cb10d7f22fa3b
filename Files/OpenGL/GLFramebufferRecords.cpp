/*
 * Keeps an entry for each framebuffer made here and outdates all records at once by moving a
 * generation counter, without walking the map. GLFramebufferRecords_Find empties an outdated
 * record before handing it out, so callers read and write through its result. The depth texture
 * pointer lies outside that record, and its functions search the map directly.
 */
#include "Files/OpenGL/GLFramebufferRecords.h"

#include <unordered_map>

namespace {

struct Entry {
  uint64_t generation = 0;
  FramebufferRecord record;
  const void* depthTexture = nullptr;  // not forgotten with the generation
};

struct Records {
  std::unordered_map<uint32_t, Entry> entries;
  // Moves on every freed name; an entry written under an older one is stale.
  uint64_t generation = 1;
  // The last framebuffer found, since a frame binds the same few over and over.
  uint32_t lastName = 0;
  // unordered_map keeps element addresses through a rehash, so only erasing or clearing can leave
  // this dangling; both are followed by ForgetLast.
  Entry* last = nullptr;
};
Records g_records;

void ForgetLast() {
  g_records.lastName = 0;
  g_records.last = nullptr;
}

}  // namespace

void GLFramebufferRecords_Made(uint32_t framebuffer) {
  if (framebuffer == 0) return;
  Entry& entry = g_records.entries[framebuffer];
  // A reused name may still have an old entry, whose depth texture must go as well.
  entry = Entry();
  entry.generation = g_records.generation;
  ForgetLast();
}

FramebufferRecord* GLFramebufferRecords_Find(uint32_t framebuffer) {
  Entry* entry = nullptr;
  if (g_records.last != nullptr && g_records.lastName == framebuffer) {
    entry = g_records.last;
  } else {
    const auto found = g_records.entries.find(framebuffer);
    if (found == g_records.entries.end()) return nullptr;
    entry = &found->second;
    g_records.lastName = framebuffer;
    g_records.last = entry;
  }
  // An entry stamped 5 is emptied and restamped 6 on the first find after a name was freed; later
  // finds return it as it is.
  if (entry->generation != g_records.generation) {
    entry->record = FramebufferRecord();
    entry->generation = g_records.generation;
  }
  return &entry->record;
}

void GLFramebufferRecords_AttachmentsChanged(uint32_t framebuffer) {
  if (FramebufferRecord* record = GLFramebufferRecords_Find(framebuffer)) record->status = 0;
}

void GLFramebufferRecords_NamesFreed() { ++g_records.generation; }

uint64_t GLFramebufferRecords_Generation() { return g_records.generation; }

void GLFramebufferRecords_Deleted(uint32_t framebuffer) {
  ++g_records.generation;
  g_records.entries.erase(framebuffer);
  ForgetLast();
}

void GLFramebufferRecords_DepthAttached(uint32_t framebuffer, const void* depthTexture) {
  const auto found = g_records.entries.find(framebuffer);
  if (found != g_records.entries.end()) found->second.depthTexture = depthTexture;
}

bool GLFramebufferRecords_HoldsDepth(uint32_t framebuffer, const void* depthTexture) {
  const auto found = g_records.entries.find(framebuffer);
  // Entries without a depth texture hold null, so a null query would match them without this test.
  return depthTexture != nullptr && found != g_records.entries.end() &&
         found->second.depthTexture == depthTexture;
}

void GLFramebufferRecords_DepthGone(const void* depthTexture) {
  for (auto& [name, entry] : g_records.entries) {
    if (entry.depthTexture == depthTexture) entry.depthTexture = nullptr;
  }
}

void GLFramebufferRecords_Reset() {
  g_records.entries.clear();
  // Moves on instead of returning to 1, so a generation remembered elsewhere cannot become current
  // again.
  ++g_records.generation;
  ForgetLast();
}
