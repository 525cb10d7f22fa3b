// The device-bound map files: a map saved as its JSON text in Base64 behind
// this machine's signature (Files/IO/DeviceSignature.h), to a save-area file
// or into a buffer, and read back only where the signature matches. The text
// is not enciphered; the signature only binds it to the machine.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DataStructureHandles.h"
#include "Files/IO/DeviceSignature.h"
#include "Files/IO/LoadSave.h"
#include "Files/Json/JsonDataStructures.h"

namespace {

constexpr const char* kEmptyMapText = "{ }";

// Signature, then the Base64 of the map's JSON text with its zero byte.
std::string SecureMapText(int map) {
  char* json = nullptr;
  DSMapToJSON(map, &json);
  QJScopedBlock owner(&json);
  const char* text = json != nullptr ? json : kEmptyMapText;
  const size_t length = std::strlen(text) + 1;
  std::string encoded(base64_encoded_length(length) + 1, '\0');
  const int written =
      base64_encode(reinterpret_cast<const unsigned char*>(text), length, encoded.data(), encoded.size());
  encoded.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return BuildDsSecureSignature() + encoded;
}

// The map a Base64 payload makes, or -1 when it is no JSON object.
int MapFromPayload(const std::string& payload) {
  // Room for every byte the text could decode to, and the terminator.
  std::vector<unsigned char> decoded(payload.size() / 4 * 3 + 4, 0);
  base64_decode(payload.c_str(), decoded.size() - 1, decoded.data(), true);
  return JSONToDSMap(reinterpret_cast<const char*>(decoded.data()), -1);
}

// The map a signed text makes, or -1 when the signature is not this
// machine's or the payload is no JSON object.
int MapFromSecureBytes(const char* bytes, size_t length) {
  if (length < kDsSecureSignatureLength) return -1;
  char signature[kDsSecureSignatureLength + 1] = {};
  std::memcpy(signature, bytes, kDsSecureSignatureLength);
  if (!CheckDsSecureSignature(signature)) return -1;
  return MapFromPayload(std::string(bytes + kDsSecureSignatureLength, length - kDsSecureSignatureLength));
}

int MapIndexArgument(RValue* arguments) {
  return QJGetRef(arguments, 0, REFTYPE_DS_MAP, themaps.count, reinterpret_cast<void**>(themaps.items));
}

void SetMapResult(RValue& result, int map) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_DS_MAP, map);
}

void F_DsMapSecureSave(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetRealResult(result, 0);
  const int map = MapIndexArgument(arguments);
  const char* name = QJGetString(arguments, 1);
  const std::string text = SecureMapText(map);
  // File errors are the file layer's; scripts get 0 whatever happens.
  LoadSave::WriteFile(name, text.data(), static_cast<int>(text.size()));
}

void F_DsMapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetRealResult(result, 0);
  const int map = MapIndexArgument(arguments);
  const int buffer = QJGetInt32(arguments, 1);
  const QJRValue text(SecureMapText(map).c_str());
  SetRealResult(result, QJKZL_BUFFER_Write(buffer, eBuffer_Text, text));
}

void F_DsMapSecureLoad(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetMapResult(result, -1);
  const std::string path = LoadSave::GetSaveFileName(QJGetString(arguments, 0));
  // A missing file is a quiet -1: the file layer would report the failed read.
  if (path.empty() || !LoadSave::FileExistsAt(path)) return;
  int length = 0;
  char* bytes = LoadSave::ReadFile(path, &length);
  if (bytes == nullptr) return;
  const int map = MapFromSecureBytes(bytes, static_cast<size_t>(length));
  MemoryManager::Free(bytes);
  SetMapResult(result, map);
}

void F_DsMapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetMapResult(result, -1);
  const int handle =
      QJGetRef(arguments, 0, REFTYPE_BUFFER, BufferManager_GetBufferCount(), nullptr, true, true);
  IBuffer* buffer = GetIBuffer(handle);
  if (buffer == nullptr) return;
  // The signature at the position, then the rest of the buffer: reads that
  // stop at the buffer's end.
  char signature[kDsSecureSignatureLength + 1] = {};
  if (buffer->Read(signature, 1, kDsSecureSignatureLength) < kDsSecureSignatureLength) return;
  if (!CheckDsSecureSignature(signature)) return;
  std::string payload(static_cast<size_t>(buffer->BytesLeft()), '\0');
  payload.resize(buffer->Read(payload.data(), 1, payload.size()));
  SetMapResult(result, MapFromPayload(payload));
}

}  // namespace

void AddDsMapSecureFunctions() {
  Function_Add("ds_map_secure_save", F_DsMapSecureSave, 2, true);
  Function_Add("ds_map_secure_load", F_DsMapSecureLoad, 1, true);
  Function_Add("ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1, true);
  Function_Add("ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2, true);
}
