/*
 * Turns zenity's exit status and printed text into a ZenityReply. Each parser goes through
 * ConfirmedLines, which settles cancels and failures itself and otherwise hands back the output
 * without its final newline. The parser then checks the number of lines and copies the fields out
 * of that view. OneLine does this for both the text panel and the file chooser, whose path gets
 * one more test afterwards.
 */
#include "desktop/ZenityOutput.h"

#include <cstdint>

namespace {

constexpr int kStatusConfirmed = 0;
constexpr int kStatusCancelled = 1;

// A new reply already stands at Failed, so only the error has to be set; text and password stay
// empty.
ZenityReply Failure(std::string error) {
  ZenityReply reply;
  reply.error = std::move(error);
  return reply;
}

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF,
// so the runner's text walkers never step over the end of an answer.
bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = uint8_t(text[i]);
    size_t length = 0;
    uint32_t codepoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codepoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codepoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codepoint = lead & 0x07;
    } else {
      return false;
    }
    // Tested before the following bytes are read: a text ending in E2 82 announces three bytes but
    // has two left, and is refused here.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = uint8_t(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      codepoint = (codepoint << 6) | (next & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, which
    // is below 0x80 for two bytes, so it is refused as overlong.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codepoint < kSmallest[length] || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// The status decides first; a confirmed answer's lines (the final newline
// zenity always prints removed) must be clean text.
bool ConfirmedLines(int exitStatus, std::string_view output, ZenityReply& reply, std::string_view& lines) {
  // On false the reply is complete and lines is left unset, so callers return the reply at once.
  if (exitStatus == kStatusCancelled) {
    reply.answer = ZenityAnswer::Cancelled;
    return false;
  }
  if (exitStatus != kStatusConfirmed) {
    reply = Failure("zenity ended with status " + std::to_string(exitStatus));
    return false;
  }
  if (output.size() > kZenityOutputLimit) {
    reply = Failure("zenity printed more than an answer can hold");
    return false;
  }
  // An empty entry still arrives as a lone newline, so no output at all is a failure and not an
  // empty answer.
  if (output.empty() || output.back() != '\n') {
    reply = Failure("zenity's answer is not a whole line");
    return false;
  }
  lines = output.substr(0, output.size() - 1);
  if (lines.find('\0') != std::string_view::npos || !ValidUtf8(lines)) {
    reply = Failure("zenity's answer is not UTF-8 text");
    return false;
  }
  return true;
}

ZenityReply OneLine(int exitStatus, std::string_view output, const char* severalLines) {
  ZenityReply reply;
  std::string_view lines;
  if (!ConfirmedLines(exitStatus, output, reply, lines)) return reply;
  // The last newline is already gone, so one found here means a second line: "a\n\n" is refused,
  // "a\n" gives "a".
  if (lines.find('\n') != std::string_view::npos) return Failure(severalLines);
  reply.answer = ZenityAnswer::Confirmed;
  reply.text = lines;
  return reply;
}

}  // namespace

ZenityReply Zenity_ParseEntry(int exitStatus, std::string_view output) {
  return OneLine(exitStatus, output, "zenity's entry answer has several lines");
}

ZenityReply Zenity_ParseLogin(int exitStatus, std::string_view output) {
  ZenityReply reply;
  std::string_view lines;
  if (!ConfirmedLines(exitStatus, output, reply, lines)) return reply;
  // "ann\npw\n" arrives as "ann\npw" and splits at 3. "ann\n\n" is accepted with an empty
  // password.
  const size_t split = lines.find('\n');
  if (split == std::string_view::npos) return Failure("zenity's login answer has no password line");
  const std::string_view password = lines.substr(split + 1);
  if (password.find('\n') != std::string_view::npos) return Failure("zenity's login answer has extra lines");
  reply.answer = ZenityAnswer::Confirmed;
  reply.text = lines.substr(0, split);
  reply.password = password;
  return reply;
}

ZenityReply Zenity_ParsePath(int exitStatus, std::string_view output) {
  ZenityReply reply = OneLine(exitStatus, output, "zenity chose more than one file");
  // Only a confirmed answer is tested, so a cancel or an earlier error passes through unchanged.
  // The empty test must come before front().
  if (reply.answer == ZenityAnswer::Confirmed && (reply.text.empty() || reply.text.front() != '/'))
    return Failure("zenity's file answer is not an absolute path");
  return reply;
}
