// Small questions the runner asks the platform: language and region, the OS
// version, a device identifier, the network state, the displays, and the
// machine description of GetOSSpecificJSON. On Linux they are answered from
// the locale environment, uname, /etc/machine-id, getifaddrs, /proc and SDL.
#pragma once

#include <string>

// The first two letters of the language of LC_ALL, else LC_MESSAGES, else
// LANG ("pt" for "pt_BR.UTF-8"); "en" for "C", "POSIX" or nothing. Computed
// once and kept.
std::string GetLanguageString();
// The country of the same setting ("BR"), "" when it names none. Kept too.
std::string GetRegionString();
// Forgets the kept language and region (tests).
void SystemInfo_ResetLocaleCache();

// The kernel version as (major << 24) + ((minor << 12) & 0xFFF000) + (patch & 0xFFF).
double GetVersionM();

// 40 lower-case hex digits: the SHA-1 of the machine id, else of the first
// non-loopback hardware address written "%02X:%02X:%02X:%02X:%02X:%02X",
// else of the empty text.
std::string GetUDID();
// Where the machine id is read from (tests); empty goes back to /etc/machine-id.
void SystemInfo_SetMachineIdPath(const std::string& path);

// True when an interface other than loopback is up and running with an
// address; a direct link without a router counts.
bool GetIsNetworkConnected(bool ignored = false);

// The display's dots per inch of the runner's window (0 with no window), the
// main display's refresh rate (0 when unknown), and the monitors as
// "<count>" followed by ",(<bits per sample>, <dpi x>, <dpi y>, <width>, <height>)"
// per display. SDL's video subsystem must be open for any of them to answer.
float GetDPIX();
float GetDPIY();
float GetCurrentDisplayFrequency();
std::string GetMonitorInfo();

// JSON members (each followed by a comma) describing the machine: processor,
// processor counts, memory, machine name, monitors and the GL strings.
std::string GetOSSpecificJSON();
