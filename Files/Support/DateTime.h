// Dates as scripts hold them: one real, days since 30 December 1899 00:00
// UTC with the time of day as the fraction (day 25569 is 1 January 1970).
// Values are absolute moments; one switch decides whether they are taken
// apart and built in the local time zone or in UTC. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>

constexpr double kDateUnixEpochDay = 25569.0;
constexpr double kDateSecondsPerDay = 86400.0;

// The time-zone switch: true (the default) local time, false UTC.
void Date_SetLocalTime(bool local);
bool Date_IsLocalTime();
void Date_Reset();

// The value of Unix seconds t: (t + 0.5) / 86400 + 25569; the half second
// keeps the way back exact.
double Date_FromUnixSeconds(int64_t seconds);
// Unix seconds of a value, rounded down (so values before 1970 come back to
// the second they were made from). False when they do not fit a 64-bit
// integer (NaN, infinities, huge values).
bool Date_ToUnixSeconds(double value, int64_t* seconds);

// Breaks a value down under the switch. False when it cannot be (seconds out
// of range for the platform's conversion); out is then untouched.
bool Date_BreakDown(double value, tm* out);
// Builds a value from broken-down fields under the switch, normalising fields
// outside their ranges (month 12 is January of the next year). tm_isdst
// should be -1 to let the zone decide. False when the moment cannot be
// represented; a genuine 1969-12-31 23:59:59 UTC is not mistaken for that.
bool Date_Build(tm* fields, double* value);
// What a failed build leaves behind: the value of second -1. Callers that must
// tell failure apart check Date_Build's answer instead.
double Date_FailedBuildValue();

// The current Unix time broken down under the switch.
tm CurrentTimeToTM();
// Now, as a date value.
double Date_Now();

bool Date_IsLeapYear(int64_t year);
// Days in a month (0-11) of a year, leap-aware.
int Date_DaysInMonth(int month, int64_t year);
