// Device-bound map files: the exact stored form, the signature against an
// independent digest, refusal on another machine or altered bytes, and the
// buffer forms.
#include <openssl/sha.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/IO/DeviceSignature.h"
#include "Files/IO/SystemInfo.h"
#include "Files/Json/JsonDataStructures.h"
#include "tests/Files/Function/Buffers/BufferTestSupport.h"

namespace {

using V = QJRValue;

// The type is checked for failed loads as well: they answer a map reference with index -1, not
// undefined.
int MapIndex(const QJRValue& value) {
  EXPECT_EQ(RefTypeOf(value.v64), uint32_t(REFTYPE_DS_MAP));
  return RefIndexOf(value.v64);
}

std::string Sha1Hex(const std::string& text) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  // The digested text includes its terminating zero byte.
  SHA1(reinterpret_cast<const unsigned char*>(text.c_str()), text.size() + 1, digest);
  // Each snprintf writes two digits and a zero that the next round overwrites; the last zero needs
  // the extra byte.
  char hex[2 * SHA_DIGEST_LENGTH + 1];
  for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

// The machine's identity comes from a file in the test's own directory, so signatures do not
// depend on the computer running the tests, and a test can change machines halfway through.
class DsMapSecure : public BufferBuiltins {
 protected:
  void SetUp() override {
    BufferBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitDataStructuresFunctions, "ds_map_create");
    DataStructures_Reset();
    DataStructures_Init();
    UseMachine("first machine");
  }
  void TearDown() override {
    SystemInfo_SetMachineIdPath("");
    DataStructures_Reset();
    BufferBuiltins::TearDown();
  }
  void UseMachine(const std::string& id) {
    // The temporary stream closes at the end of this statement, so the new id is on disk before
    // the path is set.
    std::ofstream(root_ / "machine-id") << id << "\n";
    SystemInfo_SetMachineIdPath((root_ / "machine-id").string());
  }
  // Bytes are read unconverted, since the tests compare and cut the stored form by exact position.
  std::string SavedFile(const std::string& name) const {
    std::ifstream file(root_ / "save" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void PutSaveFile(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "save" / name, std::ios::binary) << bytes;
  }
  static QJRValue NewMap() { return CallBuiltin("ds_map_create", {}); }
  static std::string Json(int map) {
    // The encoder's text has to be released with QJFree, so it is copied first; a null result
    // becomes a visible marker.
    char* text = JsonEncodeDsMap(map, false);
    const std::string copy = text != nullptr ? text : "(none)";
    QJFree(text);
    return copy;
  }
};

TEST_F(DsMapSecure, TheSignatureInterleavesTwoDigestsByEights) {
  const std::string id = GetUDID();
  ASSERT_EQ(id.size(), 40u);
  // The id chooses its own split point: if the character there is '7', its code 55 gives 55 % 40 =
  // 15, an odd position, which selects the odd mask.
  const size_t split = static_cast<unsigned char>(id[kSplitSourcePosition % id.size()]) % id.size();
  const unsigned mask = split % 2 == 0 ? kEvenPositionMask : kOddPositionMask;
  char code[8];
  // The code is padded to three digits, so 9 is written as 009; the padding changes both digests.
  std::snprintf(code, sizeof code, "%03u", static_cast<unsigned char>(id[split]) ^ mask);
  const std::string a = Sha1Hex(id.substr(0, split) + code + id.substr(split));
  const std::string b = Sha1Hex(code);
  std::string expected;
  // Five rounds of 8 characters from each digest use up both 40-character digests and give the 80
  // characters that the other tests cut at.
  for (int i = 0; i < 5; ++i) expected += a.substr(8 * i, 8) + b.substr(8 * i, 8);
  EXPECT_EQ(BuildDsSecureSignature(), expected);
  EXPECT_TRUE(CheckDsSecureSignature(expected.c_str()));
  EXPECT_FALSE(CheckDsSecureSignature(expected.substr(0, 79).c_str()));
  UseMachine("second machine");
  EXPECT_NE(BuildDsSecureSignature(), expected);
}

TEST_F(DsMapSecure, SavedFilesHoldTheSignatureAndTheBase64OfTheTextWithItsZero) {
  const QJRValue empty = NewMap();
  EXPECT_EQ(CallBuiltin("ds_map_secure_save", {empty, V("empty.dat")}).val, 0);
  // "{ }" and its zero byte.
  EXPECT_EQ(SavedFile("empty.dat"), BuildDsSecureSignature() + "eyB9AA==");

  const QJRValue map = NewMap();
  CallBuiltin("ds_map_add", {map, V("a"), V(1.0)});
  CallBuiltin("ds_map_add", {map, V("name"), V("x/y")});
  // A nested list makes the round trip cover more than flat values.
  const QJRValue list = CallBuiltin("ds_list_create", {});
  CallBuiltin("ds_list_add", {list, V(2.0), V("z")});
  CallBuiltin("ds_map_add_list", {map, V("l"), list});
  CallBuiltin("ds_map_secure_save", {map, V("map.dat")});
  const QJRValue loaded = CallBuiltin("ds_map_secure_load", {V("map.dat")});
  // Loading builds a new map and does not refill the saved one, so the contents are compared
  // through their JSON text.
  EXPECT_NE(MapIndex(loaded), MapIndex(map));
  EXPECT_EQ(Json(MapIndex(loaded)), Json(MapIndex(map)));
}

TEST_F(DsMapSecure, FilesFromElsewhereOrDamagedLoadAsNoMap) {
  const QJRValue map = NewMap();
  CallBuiltin("ds_map_add", {map, V("k"), V(3.0)});
  CallBuiltin("ds_map_secure_save", {map, V("good.dat")});
  const std::string good = SavedFile("good.dat");
  std::string changed = good;
  // Picking between two letters guarantees that the first signature character really changes.
  changed[0] = changed[0] == 'a' ? 'b' : 'a';
  PutSaveFile("changed.dat", changed);
  PutSaveFile("short.dat", good.substr(0, 79));
  // Here the signature is intact and the payload is not, as '!' is outside the base64 alphabet, so
  // the refusal has to come from a later step than for the other files.
  PutSaveFile("junk.dat", good.substr(0, 80) + "!!!!");
  int maxIndex = 0, slots = 0;
  // The count is taken after the source map exists and compared at the end, so a refused load that
  // left a map behind would show.
  const int before = CountDsMapEntries(maxIndex, slots);
  for (const char* name : {"changed.dat", "short.dat", "missing.dat", "junk.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MapIndex(CallBuiltin("ds_map_secure_load", {V(name)})), -1);
  }
  // The file that was saved correctly is refused once the id differs, although its bytes are
  // untouched.
  UseMachine("another machine");
  EXPECT_EQ(MapIndex(CallBuiltin("ds_map_secure_load", {V("good.dat")})), -1);
  EXPECT_EQ(CountDsMapEntries(maxIndex, slots), before);
  EXPECT_EQ(console_.text, "");  // no message on any of them
}

TEST_F(DsMapSecure, BufferFormsReadFromThePositionAndStayInsideTheBuffer) {
  const QJRValue map = NewMap();
  CallBuiltin("ds_map_add", {map, V("b"), V("buffered")});
  const int buffer = CreateBuffer(1, eBuffer_Format_Grow, 1);
  // The text takes 6 bytes, so the save starts at position 6, and the seek below returns there
  // before loading.
  CallBuiltin("buffer_write", {Buf(buffer), V(double(eBuffer_Text)), V("prefix")});
  const double written = CallBuiltin("ds_map_secure_save_buffer", {map, V(double(buffer))}).val;
  EXPECT_EQ(written, 0);
  CallBuiltin("buffer_seek", {Buf(buffer), V(0.0), V(6.0)});
  const QJRValue loaded = CallBuiltin("ds_map_secure_load_buffer", {Buf(buffer)});
  ASSERT_GE(MapIndex(loaded), 0);
  EXPECT_EQ(Json(MapIndex(loaded)), Json(MapIndex(map)));

  // At the start the prefix is no signature; past the end nothing is read.
  CallBuiltin("buffer_seek", {Buf(buffer), V(0.0), V(0.0)});
  EXPECT_EQ(MapIndex(CallBuiltin("ds_map_secure_load_buffer", {Buf(buffer)})), -1);
  // Just 20 bytes remain from here, fewer than the 80 of a signature.
  CallBuiltin("buffer_seek", {Buf(buffer), V(0.0), V(double(GetIBuffer(buffer)->Size() - 20))});
  EXPECT_EQ(MapIndex(CallBuiltin("ds_map_secure_load_buffer", {Buf(buffer)})), -1);
  // An index with no buffer is treated differently by the two forms: loading answers -1 quietly,
  // while saving raises an error.
  EXPECT_EQ(MapIndex(CallBuiltin("ds_map_secure_load_buffer", {Buf(buffer + 7)})), -1);
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("ds_map_secure_save_buffer", {map, V(double(buffer + 7))});
            }),
            "Illegal Buffer Index " + std::to_string(buffer + 7));
}

}  // namespace
