#include "Files/Support/DateTime.h"

#include <cmath>

namespace {

constexpr bool kDefaultLocalTime = true;
bool g_bLocalTime = kDefaultLocalTime;

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Doubles at or beyond 2^63 in magnitude have no int64.
constexpr double kInt64Limit = 9223372036854775808.0;

}  // namespace

void Date_SetLocalTime(bool local) { g_bLocalTime = local; }
bool Date_IsLocalTime() { return g_bLocalTime; }
void Date_Reset() { g_bLocalTime = kDefaultLocalTime; }

double Date_FromUnixSeconds(int64_t seconds) {
  return (static_cast<double>(seconds) + 0.5) / kDateSecondsPerDay + kDateUnixEpochDay;
}

bool Date_ToUnixSeconds(double value, int64_t* seconds) {
  const double t = (value - kDateUnixEpochDay) * kDateSecondsPerDay;
  if (!(t > -kInt64Limit && t < kInt64Limit)) return false;
  // Down, not toward zero: a moment before 1970 is stored half a second past
  // its second, and truncating would land on the next one.
  *seconds = static_cast<int64_t>(std::floor(t));
  return true;
}

bool Date_BreakDown(double value, tm* out) {
  int64_t seconds = 0;
  if (!Date_ToUnixSeconds(value, &seconds)) return false;
  const time_t t = static_cast<time_t>(seconds);
  tm fields{};
  if (g_bLocalTime) {
    // localtime_r, unlike localtime, need not look at TZ again.
    tzset();
    if (localtime_r(&t, &fields) == nullptr) return false;
  } else {
    if (gmtime_r(&t, &fields) == nullptr) return false;
  }
  *out = fields;
  return true;
}

bool Date_Build(tm* fields, double* value) {
  // Both conversions answer -1 for failure and for the second before 1970;
  // only a successful one fills in the weekday, so a weekday left at -1 tells
  // them apart.
  fields->tm_wday = -1;
  const time_t t = g_bLocalTime ? mktime(fields) : timegm(fields);
  if (t == static_cast<time_t>(-1) && fields->tm_wday == -1) return false;
  *value = Date_FromUnixSeconds(static_cast<int64_t>(t));
  return true;
}

double Date_FailedBuildValue() { return Date_FromUnixSeconds(-1); }

tm CurrentTimeToTM() {
  tm fields{};
  Date_BreakDown(Date_Now(), &fields);
  return fields;
}

double Date_Now() { return Date_FromUnixSeconds(static_cast<int64_t>(time(nullptr))); }

bool Date_IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Date_DaysInMonth(int month, int64_t year) {
  if (month < 0 || month > 11) return 0;
  return month == 1 && Date_IsLeapYear(year) ? 29 : kMonthDays[month];
}
