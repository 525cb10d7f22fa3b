// Saving buffer ranges to files and loading files into buffers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/LoadSave.h"

namespace {

bool IsRemotePath(const char* path) {
  return std::strncmp(path, "http://", 7) == 0 || std::strncmp(path, "https://", 8) == 0;
}

// The whole file from the save area when it is there, else from the bundle.
char* ReadFromSaveOrBundle(const char* path, int* length) {
  if (LoadSave::SaveFileExists(path)) return LoadSave::ReadSaveFile(path, length);
  if (LoadSave::BundleFileExists(path)) return LoadSave::ReadBundleFile(path, length);
  return nullptr;
}

// A file shorter than the record keeps zeros in the trailing words rather
// than reading past its end; magic and version must be there.
bool ParseHeader(const unsigned char* bytes, int64_t length, BufferFileHeader& header) {
  if (length < 8) return false;
  uint32_t words[2];
  std::memcpy(words, bytes, sizeof words);
  if (words[0] != kBufferFileMagic || words[1] != 1) return false;
  BufferFileHeader parsed{};
  std::memcpy(&parsed, bytes, static_cast<size_t>(std::min<int64_t>(length, sizeof parsed)));
  header = parsed;
  return true;
}

}  // namespace

bool IBuffer::Save(const char* path, int offset, int size) {
  if (path == nullptr) return false;
  if (m_pData == nullptr || !UsedRange(offset, size)) return LoadSave::WriteFile(path, "", 0);
  return LoadSave::WriteFile(path, reinterpret_cast<const char*>(m_pData + offset), size);
}

bool IBuffer::SaveToFileInMemory(char** outData, int* outLength, int offset, int size, bool circular) {
  if (outData == nullptr || outLength == nullptr) return false;
  std::vector<unsigned char> bytes;
  if (circular) {
    if (m_Size > 0 && m_pData != nullptr) {
      int64_t at = ((static_cast<int64_t>(offset) % m_Size) + m_Size) % m_Size;
      const int64_t total = size < 0 ? m_Size : size;
      bytes.resize(static_cast<size_t>(total));
      for (int64_t done = 0; done < total;) {
        const int64_t piece = std::min<int64_t>(total - done, m_Size - at);
        std::memcpy(bytes.data() + done, m_pData + at, static_cast<size_t>(piece));
        done += piece;
        at = 0;
      }
    }
  } else if (m_pData != nullptr && UsedRange(offset, size) && size > 0) {
    bytes.assign(m_pData + offset, m_pData + offset + size);
  }
  auto* block = static_cast<char*>(MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, false));
  if (block == nullptr) return false;
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  *outData = block;
  *outLength = static_cast<int>(bytes.size());
  return true;
}

bool IBuffer::Load(const char* path, int srcOffset, int size, int dstOffset) {
  if (path == nullptr || IsRemotePath(path)) return false;
  int length = 0;
  char* file = ReadFromSaveOrBundle(path, &length);
  if (file == nullptr) return false;
  LoadFromFileInMemory(file, length, srcOffset, size, dstOffset);
  MemoryManager::Free(file);
  return true;  // also when the file was empty and nothing was copied
}

bool IBuffer::LoadFromFileInMemory(const char* data, int length, int srcOffset, int size, int dstOffset) {
  if (data == nullptr) return false;
  const bool mayGrow = m_Type == eBuffer_Format_Grow || m_Size == 0;
  CopyMemoryToBuffer(this, reinterpret_cast<const unsigned char*>(data), length, srcOffset, size, dstOffset,
                     mayGrow, m_Type == eBuffer_Format_Wrap, false);
  return true;
}

bool IBuffer::GetBufferFileHeader(const char* path, BufferFileHeader& header) {
  if (path == nullptr || IsRemotePath(path)) return false;
  int length = 0;
  char* file = ReadFromSaveOrBundle(path, &length);
  if (file == nullptr) return false;
  const bool ok = ParseHeader(reinterpret_cast<const unsigned char*>(file), length, header);
  MemoryManager::Free(file);
  return ok;
}

bool IBuffer::GetBufferFileHeaderFromBase64(const char* text, BufferFileHeader& header) {
  if (text == nullptr) return false;
  // The decoded bytes land in a zero-filled block of the length rule's size,
  // which is what gets checked.
  std::vector<unsigned char> block((3 * std::strlen(text)) / 4 + 4, 0);
  base64_decode(text, block.size(), block.data(), false);
  return ParseHeader(block.data(), static_cast<int64_t>(block.size()), header);
}
