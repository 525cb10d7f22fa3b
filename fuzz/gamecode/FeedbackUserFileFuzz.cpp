// The feedback form opened over a "feedback_user.ini" of any bytes: its
// Create reads the player's e-mail, Discord and name from the file into
// three single-line fields and makes the empty message field. Create raises
// no script error; the form is open (in_ridizado_get) with a 40-character id
// and its four fields, each text within its field's length limit with the
// cursor inside it, the message field empty and the only one focused; the
// file is read, never written. Closing the form leaves no field behind and
// in_ridizado_get false.
//
// Input: the bytes of "feedback_user.ini".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/gamecode/FeedbackFormWorld.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

using namespace fuzz_feedback;
using namespace feedback_form;

constexpr char kUserFileIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QJRValue Member(CInstance* instance, QJMemberName& name) {
  return QJMemberGet(AsObject(instance), name.Id());
}

std::string FileBytes() {
  std::ifstream in(UserFile(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckField(CInstance* form, QJMemberName& name, double maxLength, bool message) {
  CInstance* field = CInstance::Find(Member(form, name).asInt32());
  if (field == nullptr || Gone(field)) Fail("a field of the form is missing");
  const text_field::Field view(field);
  const QJRValue text = view.Get(text_field::kText);
  if (text.Kind() != VALUE_STRING) Fail("a field's text is no string");
  const double length = Builtin("string_length", {text}).asReal();
  if (length > maxLength) Fail("a field's text is longer than its limit");
  const double cursor = view.Get(text_field::kCursorPosition).asReal();
  if (!(cursor >= 1 && cursor <= length + 1)) Fail("a field's cursor left its text");
  if (message && length != 0) Fail("the message field is not empty");
  if (view.Is(text_field::kEnabled) != message) Fail("the focus is not on the message field alone");
}

void CheckOpen(CInstance* form) {
  if (form == nullptr || Gone(form)) Fail("the form was not made");
  if (!InRidizadoGet()) Fail("in_ridizado_get is false with the form open");
  const QJRValue id = Member(form, kFeedbackId);
  const char* text = id.Kind() == VALUE_STRING ? RValue_StringText(&id) : nullptr;
  if (text == nullptr || std::strlen(text) != 40 || std::strspn(text, kUserFileIdAlphabet) != 40)
    Fail("the feedback id is not 40 letters and digits");
  if (Count(text_field::kFieldObject) != 4) Fail("the form has not four fields");
  CheckField(form, kInstEmail, 100, false);
  CheckField(form, kInstDiscord, 50, false);
  CheckField(form, kInstNome, 40, false);
  CheckField(form, kInstFeedback, 1000, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = StartWorld("fuzz_feedback_user_file");
  if (!ready) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(UserFile(), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
  try {
    CheckOpen(OpenForm());
    CloseAll();
  } catch (const QJKZLException& error) {
    Fail(std::string(error.message()).c_str());  // Create raises nothing on any file
  }
  if (InRidizadoGet()) Fail("in_ridizado_get stayed true after the form closed");
  if (Count(text_field::kFieldObject) != 0 || Count(kFormObject) != 0) Fail("the form left instances behind");
  if (FileBytes() != bytes) Fail("opening the form changed the player's file");
  SweepUnreachableForTest();
  return 0;
}
