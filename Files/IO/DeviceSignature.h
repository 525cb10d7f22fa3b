// A signature that binds saved data to this machine: 80 lowercase hex
// characters derived from the device identifier (SystemInfo.h). It is
// computed on every use and never stored; the same machine always gets the
// same text, another machine a different one. It does not encipher anything.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kDsSecureSignatureLength = 80;

// The identifier's character at this position (modulo its length) chooses
// where a three-digit code is spliced in; the code is the character found
// there mixed with one of two masks by the parity of that place. Changing
// any of the three makes every saved file unreadable.
constexpr size_t kSplitSourcePosition = 5;
constexpr unsigned kEvenPositionMask = 0x5A;
constexpr unsigned kOddPositionMask = 0xA7;

// The signature of this machine (GetUDID).
std::string BuildDsSecureSignature();
// The signature of a given device identifier.
std::string BuildDsSecureSignatureFor(const std::string& deviceId);
// Whether text starts with this machine's signature: ten groups of eight
// characters, each compare stopping at a zero byte, so a shorter text fails.
// text must hold 80 bytes or end with a zero byte before them.
bool CheckDsSecureSignature(const char* text);
