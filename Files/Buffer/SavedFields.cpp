#include "Files/Buffer/SavedFields.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"

namespace saved_fields {

bool GetText(IBuffer* buffer, char** out) {
  char* text = buffer->ReadString();
  if (text == nullptr) return false;
  // The mark a missing text is written as: the one character 4.
  if (std::strcmp(text, "\x04") == 0) {
    qj_free(text);
    text = nullptr;
  }
  *out = text;
  return true;
}

}  // namespace saved_fields
