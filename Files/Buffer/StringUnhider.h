// Unhides a short text hidden with a one-byte exclusive-or key.
//
// The result lives in one of four rotating 4096-byte buffers, so it stays valid
// until three further calls; texts longer than 4095 bytes are cut there.
#pragma once

constexpr unsigned char kStringHideKey = 0x5A;

char* DecodeString(const char* text);
