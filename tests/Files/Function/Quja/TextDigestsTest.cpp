// Base64 and MD5/SHA-1 of texts and files through the registry: the bytes
// each built-in feeds in, the 16-bit form, and where files are read from.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Files/Function/Quja/TextDigests.h"
#include "Files/IO/LoadSave.h"
#include "Files/Support/MD5.h"
#include "tests/Files/Function/Math/StringTestSupport.h"
#include "tests/common/TempFileAreas.h"

namespace {

namespace fs = std::filesystem;
using V = QJRValue;

// Runs the registered Base64, MD5 and SHA-1 built-ins by name and compares their answers with
// fixed texts, with published digests or with a digest that MD5Of works out directly. Each test
// gets fresh temporary file areas, created after the base set-up and removed before the base
// tear-down. The file test writes into the bundle and save folders under that root and then passes
// names relative to them, so the answer shows which copy was read.
class TextDigests : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitTextDigestFunctions, "md5_file");
    areas_.emplace("text_digests");
  }
  void TearDown() override {
    areas_.reset();
    StringBuiltins::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // built-in opens the file. Parent folders are not created here and must already exist.
  void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::optional<TempFileAreas> areas_;
};

// Takes the length from the string and not from a terminator, so inputs with zero bytes inside, as
// the 16-bit form has, are digested whole.
std::string MD5Of(const std::string& bytes) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<unsigned>(bytes.size()));
  MD5Final(&context);
  std::string hex;
  // Two hex digits and the terminating zero; the %02x keeps small bytes two wide, so 0x0A gives
  // "0a".
  char pair[3];
  for (unsigned char byte : context.digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

TEST_F(TextDigests, Base64EncodesAndStopsDecodingOutsideTheAlphabet) {
  // The encoded lengths cover two, one and no padding signs. Decoding ends at "-" or "_", keeping
  // the "foo" already produced, and accepts missing padding. A lone "Z" carries only 6 bits, too
  // few for a byte, so the answer is empty.
  ExpectCases({
      {"base64_encode", {V("")}, V("")},
      {"base64_encode", {V("f")}, V("Zg==")},
      {"base64_encode", {V("fo")}, V("Zm8=")},
      {"base64_encode", {V("foobar")}, V("Zm9vYmFy")},
      {"base64_encode", {V(1.5)}, V("MS41MA==")},  // the text "1.50"
      {"base64_decode", {V("Zm9vYmFy")}, V("foobar")},
      {"base64_decode", {V("Zm9v-YmFy")}, V("foo")},
      {"base64_decode", {V("Zm9v_YmFy")}, V("foo")},
      {"base64_decode", {V("Zg==")}, V("f")},
      {"base64_decode", {V("Zm8")}, V("fo")},
      {"base64_decode", {V("YQBi")}, V("a")},  // "a", a zero byte, "b"
      {"base64_decode", {V("")}, V("")},
      {"base64_decode", {V("Z")}, V("")},
  });
}

TEST_F(TextDigests, PublishedVectorsThroughTheBuiltins) {
  // The 80-digit text is longer than one 64-byte block. The 56-byte SHA-1 text fits in a block,
  // but the padding and 8-byte length after it do not, which forces a second one.
  ExpectCases({
      {"md5_string_utf8", {V("")}, V("d41d8cd98f00b204e9800998ecf8427e")},
      {"md5_string_utf8", {V("abc")}, V("900150983cd24fb0d6963f7d28e17f72")},
      {"md5_string_utf8", {V("message digest")}, V("f96b697d7cb7938d525a2f31aaf161d0")},
      {"md5_string_utf8",
       {V("12345678901234567890123456789012345678901234567890123456789012345678901234567890")},
       V("57edf4a22be3c955ac49da2e2107b67a")},
      {"sha1_string_utf8", {V("")}, V("da39a3ee5e6b4b0d3255bfef95601890afd80709")},
      {"sha1_string_utf8", {V("abc")}, V("a9993e364706816aba3e25717850c26c9cd0d89d")},
      {"sha1_string_utf8",
       {V("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")},
       V("84983e441c3bd26ebaae4aa1f95129e5e54670f1")},
  });
}

TEST_F(TextDigests, UnicodeDigestsReadTheSixteenBitForm) {
  // Each character becomes two bytes, low byte first, with no terminator: "abc" is 6 bytes. The
  // explicit length keeps std::string from stopping at the first zero.
  EXPECT_EQ(Text(CallBuiltin("md5_string_unicode", {V("abc")})), MD5Of(std::string("a\0b\0c\0", 6)));
  EXPECT_EQ(Text(CallBuiltin("md5_string_unicode", {V("é")})), MD5Of(std::string("\xE9\0", 2)));
  EXPECT_EQ(Text(CallBuiltin("md5_string_unicode", {V("")})), MD5Of(""));
  // U+1F600 gives the units F600 then 0001, the same as the two code points
  // U+F600 and U+0001 (not a surrogate pair).
  const V high("\xF0\x9F\x98\x80");
  const V pair("\xEF\x98\x80\x01");
  EXPECT_EQ(Text(CallBuiltin("md5_string_unicode", {high})), Text(CallBuiltin("md5_string_unicode", {pair})));
  EXPECT_EQ(Text(CallBuiltin("sha1_string_unicode", {high})),
            Text(CallBuiltin("sha1_string_unicode", {pair})));
  // F600 is fed in as 00 F6 and 0001 as 01 00, which pins the unit order as well as the byte
  // order.
  EXPECT_EQ(Text(CallBuiltin("md5_string_unicode", {high})), MD5Of(std::string("\x00\xF6\x01\x00", 4)));
  // One unit for "a" and two for the code point above FFFF.
  EXPECT_EQ(CountNum16BitChars("a\xF0\x9F\x98\x80"), 3);
}

TEST_F(TextDigests, FilesPreferTheSaveAreaAndAnswerEmptyWhenUnreadable) {
  // The two copies differ, so the digest of "abc" can only come from the save area. The file
  // secret.txt exists but lies outside both folders, so its empty answer is a refusal and not a
  // missing file.
  Put(areas_->Root() / "bundle" / "both.txt", "bundle");
  Put(areas_->Root() / "save" / "both.txt", "abc");
  Put(areas_->Root() / "bundle" / "only.txt", "abc");
  Put(areas_->Root() / "secret.txt", "abc");
  ExpectCases({
      {"sha1_file", {V("both.txt")}, V("a9993e364706816aba3e25717850c26c9cd0d89d")},
      {"md5_file", {V("both.txt")}, V("900150983cd24fb0d6963f7d28e17f72")},
      {"md5_file", {V("only.txt")}, V("900150983cd24fb0d6963f7d28e17f72")},
      {"md5_file", {V("missing.txt")}, V("")},
      {"sha1_file",
       {V("../bundle/only.txt")},
       V("a9993e364706816aba3e25717850c26c9cd0d89d")},  // stays inside
      {"sha1_file", {V("../secret.txt")}, V("")},
  });
  // Names that would resolve past the path limit are refused, not cut short.
  fs::path deep = areas_->Root() / "save";
  std::string name;
  for (int i = 0; i < 12; ++i) {
    // Twelve parts of 200 letters with their slashes make 2412 characters, and "f.txt" brings the
    // name to 2417. The file really is created, so the empty answer below cannot come from its
    // absence.
    const std::string part(200, static_cast<char>('a' + i));
    deep /= part;
    name += part + "/";
  }
  fs::create_directories(deep);
  Put(deep / "f.txt", "abc");
  name += "f.txt";
  ASSERT_GT(name.size(), 2048u);
  EXPECT_EQ(Text(CallBuiltin("md5_file", {V(name.c_str())})), "");
  // A save-area file that cannot be read (too large to hold whole here)
  // answers "" rather than the bundle's copy, and raises nothing.
  Put(areas_->Root() / "bundle" / "huge.bin", "abc");
  // The file has to exist before resize_file can stretch it; 0x80000000 is one more than a signed
  // 32-bit length can hold.
  Put(areas_->Root() / "save" / "huge.bin", "");
  fs::resize_file(areas_->Root() / "save" / "huge.bin", 0x80000000ull);  // sparse: takes no room
  // The inner check looks at the answer and the outer one at the error text, so both must be
  // empty.
  EXPECT_EQ(ErrorOf([] { EXPECT_EQ(Text(CallBuiltin("md5_file", {V("huge.bin")})), ""); }), "");
}

}  // namespace
