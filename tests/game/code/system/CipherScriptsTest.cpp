// The cipher scripts through their global names: hex_to_dec_fast, the four
// content-file functions and the two encrypted-ini functions, on files in the
// world's save area. The bytes they write are compared with the cipher
// library's, which its own suite checks against the reference script.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/cipher/CipherFile.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Builtin;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;
namespace fs = std::filesystem;

// Both keys are 30 characters long and differ, so a file written under one can be read under the
// other to show what a wrong key gives.
constexpr char kKey[] = "abcdefghijABCDEFGHIJ0123456789";
constexpr char kOtherKey[] = "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0";

// The scripts take names relative to the save area, while the tests look at the same files from
// outside and need the full path.
std::string Saved(const std::string& name) { return game_world::WorldFolder() + "/save/" + name; }

// A file that can't be opened reads as an empty vector, the same as a file of length zero, so a
// comparison with an encoded text also fails when the file is missing.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The parent folders are made first because an output stream does not create them. An empty vector
// still leaves a file of length zero, which one test needs.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Letters that barely compress, so a text of n letters makes a stream of
// about three quarters of n.
std::string Letters(size_t count, unsigned seed) {
  // With 62 possible letters each one carries just under 6 bits, which is why an 8-bit letter
  // shrinks to about three quarters. The generator is seeded, so a given seed gives the same text
  // on every run.
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(seed);
  std::string text;
  for (size_t i = 0; i < count; ++i) text += letters[random() % letters.size()];
  return text;
}

// A value that is not a string becomes "?", which no test expects, so a wrong kind shows up as a
// failed comparison.
std::string Text(const QJRValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "?";
}

class CipherScripts : public game_world::GameCodeTest {};

// The lower-case letters a to f count as 3 to 8 and the upper-case ones as 10 to 15. So "ff" is 8
// * 16 + 8 = 136 where "FF" is 255, and "ab" is 3 * 16 + 4 = 52.
TEST_F(CipherScripts, HexToDecFastReadsLowerCaseDigestLettersAsThreeToEight) {
  const struct {
    const char* hex;
    double value;
  } cases[] = {{"ff", 136}, {"FF", 255}, {"09", 9}, {"ab", 52}, {"c5", 85}, {"99", 153}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const QJRValue value = Call("hex_to_dec_fast", {c.hex});
    // The kind is checked apart from the number, because asReal would give the same number for a
    // real.
    EXPECT_EQ(value.Kind(), VALUE_INT64);
    EXPECT_EQ(value.asReal(), c.value);
  }
}

TEST_F(CipherScripts, TextsRoundTripExactlyAndTheFileIsTheLibrarysBytes) {
  const struct {
    const char* name;
    std::string text;
    // The least size of the written file, which proves that the long texts really pass 5000 and
    // 10000 bytes: 7000 letters make about 5250 and 14000 about 10500. Zero means no demand.
    size_t minimumStream;
  } cases[] = {{"short", "[[\"AR000\",\"Espada\",true,1.5]]", 0},
               {"over5000", Letters(7000, 1), 5001},
               {"over10000", Letters(14000, 2), 10001},
               {"unicode", "Ação \xF0\x9F\x8E\xB4 NÃO SE APLICA", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string("cifra/") + c.name + ".zklemt";
    EXPECT_EQ(Call("json_criptografar", {c.text.c_str(), kKey, file.c_str()}), 1.0);
    const std::vector<uint8_t> bytes = Bytes(Saved(file));
    // Comparing whole files works because the same key and text give the same bytes each time.
    EXPECT_EQ(bytes, game_cipher::EncodeFile(kKey, c.text));
    EXPECT_GE(bytes.size(), c.minimumStream);
    EXPECT_EQ(Text(Call("json_descriptografar", {kKey, file.c_str()})), c.text);
    // A write goes to the name with ".tmp" added and is then renamed, so nothing may remain under
    // that name after a success.
    EXPECT_FALSE(fs::exists(Saved(file + ".tmp")));
  }
}

TEST_F(CipherScripts, AnotherKeyAMissingFileOrDamageGiveErroAndAnEmptyTable) {
  EXPECT_EQ(Call("json_criptografar", {"[1,2]", kOtherKey, "cifra/other.zklemt"}), 1.0);
  std::vector<uint8_t> truncated = game_cipher::EncodeFile(kKey, "[1,2,3]");
  // One byte short is enough for the whole text to be refused; no partial text comes back.
  truncated.pop_back();
  Write(Saved("cifra/truncated.zklemt"), truncated);
  Write(Saved("cifra/empty.zklemt"), {});
  const char* const files[] = {"cifra/other.zklemt", "cifra/truncated.zklemt", "cifra/empty.zklemt",
                               "cifra/none.zklemt"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Text(Call("json_descriptografar", {kKey, file})), "erro");
    ::setenv("RUNNER_CONTENT_KEY", kKey, 1);
    // This script takes no key argument, so the key it uses is swapped through the environment for
    // this one call and put back at once for the calls that follow.
    const QJRValue table = Call("array_from_json_file_carregar", {file});
    ::setenv("RUNNER_CONTENT_KEY", game_world::kTestContentKey, 1);
    EXPECT_EQ(Show(table), "[]");
    // A new array each time, never one shared between callers.
    EXPECT_NE(table.pRefArray, Call("array_from_json_file_carregar", {file}).pRefArray);
  }
}

TEST_F(CipherScripts, ContentFilesHoldTablesUnderTheContentKey) {
  const QJRValue table =
      Array({Array({"AR000", "Espada", true, 1.5}), Array({"AR001", Array({"a", "b"}), 0.0})});
  // The writer answers undefined, not the 1 of json_criptografar, so success has to be seen from
  // the file itself.
  EXPECT_EQ(Call("array_to_json_file_salvar", {table, "cifra/ARMAS.zklemt"}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Show(Call("array_from_json_file_carregar", {"cifra/ARMAS.zklemt"})),
            "[[\"AR000\", \"Espada\", 1, 1.5], [\"AR001\", [\"a\", \"b\"], 0]]");
  std::string text;
  // Decoding with the library directly pins the key: a writer and a reader that shared some other
  // key would still pass the round trip above.
  EXPECT_TRUE(game_cipher::DecodeFile(game_world::kTestContentKey, Bytes(Saved("cifra/ARMAS.zklemt")), text));
}

TEST_F(CipherScripts, TextThatIsNotJsonRaisesTheParseError) {
  // The text is enciphered under the right key, so deciphering succeeds and the failure comes from
  // the parser. That raises an error, unlike a damaged file, which gives an empty table.
  Call("json_criptografar", {"not json", game_world::kTestContentKey, "cifra/bad.zklemt"});
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(ErrorOf("array_from_json_file_carregar", {"cifra/bad.zklemt"}).rfind("JSON parse error : ", 0),
            0u);
}

TEST_F(CipherScripts, AnEmptyTextWritesTheStreamOfNoBytesAndReadsBackEmpty) {
  EXPECT_EQ(Call("json_criptografar", {"", kKey, "cifra/nothing.zklemt"}), 1.0);
  EXPECT_EQ(Bytes(Saved("cifra/nothing.zklemt")), game_cipher::EncodeFile(kKey, ""));
  // An enciphered empty text reads back as "", whereas a file of length zero reads as "erro"; a
  // caller can tell the two apart.
  EXPECT_EQ(Text(Call("json_descriptografar", {kKey, "cifra/nothing.zklemt"})), "");
}

// The write has two stages, the temporary file and the rename, and a folder blocks each in turn.
// Both failures must answer 0.
TEST_F(CipherScripts, AFailedWriteAnswersZeroAndLeavesTheOldFileWhole) {
  EXPECT_EQ(Call("json_criptografar", {"[\"old\"]", kKey, "cifra/kept.zklemt"}), 1.0);
  const std::vector<uint8_t> old = Bytes(Saved("cifra/kept.zklemt"));
  // A folder where the new file would be written first.
  fs::create_directories(Saved("cifra/kept.zklemt.tmp"));
  {
    runner_test::ConsoleCapture console;
    EXPECT_EQ(Call("json_criptografar", {"[\"new\"]", kKey, "cifra/kept.zklemt"}), 0.0);
  }
  EXPECT_EQ(Bytes(Saved("cifra/kept.zklemt")), old);
  // The blocking folder is removed so that it can't affect what follows.
  fs::remove_all(Saved("cifra/kept.zklemt.tmp"));
  // A folder in the target's place: written beside it, not renamed over it.
  fs::create_directories(Saved("cifra/folder.zklemt"));
  EXPECT_EQ(Call("json_criptografar", {"[1]", kKey, "cifra/folder.zklemt"}), 0.0);
  // When the rename fails, the temporary file that was already written must be cleaned up.
  EXPECT_FALSE(fs::exists(Saved("cifra/folder.zklemt.tmp")));
}

TEST_F(CipherScripts, IniFilesRoundTripAndAMissingFileOpensEmpty) {
  EXPECT_EQ(Call("ini_open_encrypted_zlib", {"cifra/save.zklemt", kKey}), 1.0);
  // The default coming back shows that an ini is open and holds no such key.
  EXPECT_EQ(Text(Builtin("ini_read_string", {"jogo", "nome", "nenhum"})), "nenhum");
  Builtin("ini_write_string", {"jogo", "nome", "Quibb"});
  Builtin("ini_write_real", {"jogo", "nivel", 3.0});
  EXPECT_EQ(Call("ini_close_encrypted_zlib", {"cifra/save.zklemt", kKey}), 1.0);
  EXPECT_EQ(Call("ini_open_encrypted_zlib", {"cifra/save.zklemt", kKey}), 1.0);
  EXPECT_EQ(Text(Builtin("ini_read_string", {"jogo", "nome", ""})), "Quibb");
  EXPECT_EQ(Builtin("ini_read_real", {"jogo", "nivel", 0.0}), 3.0);
  // Closing returns the text of the open ini. Nothing was written to it since it was opened, so it
  // must equal what the file deciphers to.
  const std::string text = Text(Builtin("ini_close"));
  std::string stored;
  ASSERT_TRUE(game_cipher::DecodeFile(kKey, Bytes(Saved("cifra/save.zklemt")), stored));
  EXPECT_EQ(stored, text);
}

TEST_F(CipherScripts, IniUnderAnotherKeyOpensEmptyAndAnswersZero) {
  Builtin("ini_open_from_string", {"[a]\nb=\"1\"\n"});
  EXPECT_EQ(Call("ini_close_encrypted_zlib", {"cifra/locked.zklemt", kKey}), 1.0);
  const std::vector<uint8_t> written = Bytes(Saved("cifra/locked.zklemt"));
  {
    runner_test::ConsoleCapture console;
    // Unlike a missing file, which opens empty and answers 1, a file that can't be deciphered
    // opens empty and answers 0.
    EXPECT_EQ(Call("ini_open_encrypted_zlib", {"cifra/locked.zklemt", kOtherKey}), 0.0);
    EXPECT_TRUE(console.Has("inflate failed with error:")) << console.Text();
  }
  EXPECT_EQ(Text(Builtin("ini_read_string", {"a", "b", "vazio"})), "vazio");
  // The plain close is used here because the encrypted one would write the empty ini to a file.
  EXPECT_EQ(Text(Builtin("ini_close")), "");
  EXPECT_EQ(Bytes(Saved("cifra/locked.zklemt")), written);
  // An empty ini closes to the stream of no bytes and opens again.
  Builtin("ini_open_from_string", {""});
  EXPECT_EQ(Call("ini_close_encrypted_zlib", {"cifra/blank.zklemt", kKey}), 1.0);
  EXPECT_EQ(Call("ini_open_encrypted_zlib", {"cifra/blank.zklemt", kKey}), 1.0);
  EXPECT_EQ(Text(Builtin("ini_close")), "");
}

}  // namespace
