/*
 * Turns script texts and files into base64 or into MD5 and SHA-1 hex strings. The md5 and sha1
 * built-ins are thin wrappers that pass MD5_Hex or SHA1_Hex to one of three helpers, which differ
 * only in the bytes they hash: the text as stored, its 16-bit units, or a file's contents. The
 * 16-bit path depends on CountNum16BitChars and ConvertQJWCharToUint16 agreeing on how many units
 * each character takes.
 */
#include "Files/Function/Quja/TextDigests.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/IO/LoadSave.h"
#include "Files/Support/MD5.h"
#include "Files/Support/SHA1.h"
#include "Files/Support/UTF8.h"

namespace {

using DigestOf = std::string (*)(const unsigned char*, size_t);

// Hashes the text's bytes as they are stored, without the ending zero.
void DigestText(RValue& result, int argumentCount, RValue* given, DigestOf digest) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  SetStringResult(result, digest(reinterpret_cast<const unsigned char*>(text), std::strlen(text)));
}

// The same text gives another digest here than in DigestText: "A" is hashed as the two bytes 41 00
// instead of the single byte 41.
void DigestUnicode(RValue& result, int argumentCount, RValue* given, DigestOf digest) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  // The extra unit is for the zero that ConvertQJWCharToUint16 writes at the end; without it that
  // write would land past the vector.
  std::vector<uint16_t> units(static_cast<size_t>(CountNum16BitChars(text)) + 1);
  ConvertQJWCharToUint16(text, 0, units.data());
  // Little-endian bytes, the ending zero unit left out.
  std::vector<unsigned char> bytes;
  bytes.reserve(2 * (units.size() - 1));
  // Stops before the ending zero. An empty text has just that one unit, so no bytes are added and
  // the digest is that of empty input.
  for (size_t i = 0; i + 1 < units.size(); ++i) {
    bytes.push_back(static_cast<unsigned char>(units[i] & 0xFF));
    bytes.push_back(static_cast<unsigned char>(units[i] >> 8));
  }
  SetStringResult(result, digest(bytes.data(), bytes.size()));
}

// The digest of a file, the save area's copy first, then the bundle's; ""
// when neither exists or the one found cannot be read.
void DigestFile(RValue& result, int argumentCount, RValue* given, DigestOf digest) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char* name = QJGetString(arguments, 0);
  int length = 0;
  char* bytes = nullptr;
  // If the save area has the file but reading it fails, the bundle is not tried.
  if (LoadSave::SaveFileExists(name)) {
    bytes = LoadSave::ReadSaveFile(name, &length);
  } else if (LoadSave::BundleFileExists(name)) {
    bytes = LoadSave::ReadBundleFile(name, &length);
  }
  // Null covers both a missing file and a failed read, so scripts cannot tell the two apart.
  if (bytes == nullptr) {
    SetStringResult(result, "", 0);
    return;
  }
  const std::string hex = digest(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
  // The hex string holds its own characters, so the file's buffer can go before the result is set.
  MemoryManager::Free(bytes);
  SetStringResult(result, hex);
}

}  // namespace

// Gives the units ConvertQJWCharToUint16 will write, without its ending zero: a letter followed by
// a character above U+FFFF counts 1 + 2 = 3. Both functions must keep the same 0xFFFF test, or the
// buffer sized from this count would not fit.
int CountNum16BitChars(const char* text) {
  int count = 0;
  while (*text != 0) count += utf8_extract_char(&text) > 0xFFFF ? 2 : 1;
  return count;
}

// The caller provides room for the counted units plus one for the ending zero; nothing here checks
// the space. The int parameter is ignored.
void ConvertQJWCharToUint16(const char* text, int, uint16_t* units) {
  while (*text != 0) {
    const uint32_t codepoint = utf8_extract_char(&text);
    *units++ = static_cast<uint16_t>(codepoint & 0xFFFF);
    if (codepoint > 0xFFFF) *units++ = static_cast<uint16_t>(codepoint >> 16);
  }
  *units = 0;
}

void F_Base64Encode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  const size_t length = std::strlen(text);
  // One byte more than the encoded length, leaving room for a terminator. The result takes its
  // length from what base64_encode reports, and zero or a negative report gives an empty string.
  std::string out(base64_encoded_length(length) + 1, '\0');
  const int written =
      base64_encode(reinterpret_cast<const unsigned char*>(text), length, out.data(), out.size());
  SetStringResult(result, out.data(), written > 0 ? static_cast<size_t>(written) : 0);
}

void F_Base64Decode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const char* text = QJGetString(arguments, 0);
  // Four characters decode to at most three bytes, and 4 more are added as slack: 8 characters
  // give 3 * 8 / 4 + 4 = 10 for at most 6 decoded bytes. An empty text still gets a buffer of 4.
  std::vector<unsigned char> out(3 * std::strlen(text) / 4 + 4, 0);
  const int written = base64_decode(text, out.size(), out.data(), true);
  // Read as a text: a zero byte among the decoded bytes ends it.
  SetStringResult(result, reinterpret_cast<const char*>(out.data()),
                  written > 0 ? static_cast<size_t>(written) : 0);
}

void F_MD5StringUTF8(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  DigestText(result, argumentCount, arguments, MD5_Hex);
}

void F_MD5StringUnicode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  DigestUnicode(result, argumentCount, arguments, MD5_Hex);
}

void F_MD5File(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  DigestFile(result, argumentCount, arguments, MD5_Hex);
}

void F_SHA1StringUTF8(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  DigestText(result, argumentCount, arguments, SHA1_Hex);
}

void F_SHA1StringUnicode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  DigestUnicode(result, argumentCount, arguments, SHA1_Hex);
}

void F_SHA1File(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  DigestFile(result, argumentCount, arguments, SHA1_Hex);
}

// Registers the same eight names and handlers that the platform group lists in its own table, each
// taking one argument.
void InitTextDigestFunctions() {
  Function_Add("base64_encode", F_Base64Encode, 1, true);
  Function_Add("base64_decode", F_Base64Decode, 1, true);
  Function_Add("md5_string_utf8", F_MD5StringUTF8, 1, true);
  Function_Add("md5_string_unicode", F_MD5StringUnicode, 1, true);
  Function_Add("md5_file", F_MD5File, 1, true);
  Function_Add("sha1_string_utf8", F_SHA1StringUTF8, 1, true);
  Function_Add("sha1_string_unicode", F_SHA1StringUnicode, 1, true);
  Function_Add("sha1_file", F_SHA1File, 1, true);
}
