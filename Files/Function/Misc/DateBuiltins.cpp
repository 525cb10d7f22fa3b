/*
 * Implements the script date functions on doubles that count days, as the span factors show: 24
 * for hours, 1440 for minutes. Getters break a date into tm fields through Get; Shift and Rebuild
 * also change fields and build a new value through BuildOrFail; spans and comparisons work on
 * plain numbers. Those three helpers answer -1 when a date cannot be converted, whereas
 * date_create_datetime raises a script error. The time-zone mode is kept by the DateTime support
 * code, not here, so it outlasts the call that sets it.
 */
#include "Files/Function/Misc/DateBuiltins.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Support/DateTime.h"

namespace {

constexpr int kStringBufferSize = 1024;
constexpr int kDaysPerWeek = 7;

// A field changed by a script amount, or false when it leaves the range of
// the platform's field (the conversion would then see a wrapped number).
bool Shifted(int field, int64_t change, int* out) {
  // The sum is made in 64 bits so that 2147483647 + 1 can be seen to leave the int range instead
  // of overflowing. The output is written only on success, and may be the very field that was
  // passed in, since that one arrives by value.
  const int64_t changed = static_cast<int64_t>(field) + change;
  if (changed < INT_MIN || changed > INT_MAX) return false;
  *out = static_cast<int>(changed);
  return true;
}

double Compare(double a, double b) {
  // Equality is exact, with no tolerance for rounding. A NaN is neither equal nor less, so it ends
  // up as 1.
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// Builds the value of broken-down fields, or -1 when they name no moment the
// platform can represent.
double BuildOrFail(tm* fields) {
  // In the C library's convention a negative tm_isdst means that daylight saving is unknown. The
  // flag from the breakdown belongs to the old moment and may not fit the changed fields.
  fields->tm_isdst = -1;
  double value = -1;
  if (!Date_Build(fields, &value)) return -1;
  return value;
}

// Day of the year from 1, from the broken-down fields and the leap rule of
// their year; 0 before year 0.
int DayOfYear(const tm& fields) {
  // tm_year counts from 1900; widening first keeps the addition from overflowing for a very large
  // year.
  const int64_t year = static_cast<int64_t>(fields.tm_year) + 1900;
  if (year < 0) return 0;
  int days = fields.tm_mday;
  // Adds the full months before the current one, with tm_mon counted from 0. For 10 March 2024,
  // tm_mon is 2, so January and February are added: 10 + 31 + 29 = 70. The limit of 12 keeps the
  // month passed on within 0 to 11.
  for (int month = 0; month < fields.tm_mon && month < 12; ++month) days += Date_DaysInMonth(month, year);
  return days;
}

// Seconds since the start of the year; 0 before year 0.
int SecondOfYear(const tm& fields) {
  const int day = DayOfYear(fields);
  // DayOfYear gives 0 before year 0, and without this exit the formula below would start from
  // minus one day.
  if (day == 0) return 0;
  // Days count from 1, so one is taken off: 2 January 01:00:05 gives 86400 + 3600 + 5 = 90005.
  // Even a full leap year, 31622400 seconds, fits an int.
  return (day - 1) * 86400 + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

// The date argument broken down; false when it cannot be.
bool BreakDownArgument(RValue* arguments, int index, tm* fields) {
  return Date_BreakDown(QJGetReal(arguments, index), fields);
}

void F_DateCurrentDateTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, Date_Now());
}

void F_DateCreateDateTime(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const int32_t year = QJGetInt32(arguments, 0);
  const int32_t month = QJGetInt32(arguments, 1);
  tm fields{};
  // tm_year counts from 1900, so 2024 becomes 124. Years below 1900 are taken as 1900, which also
  // keeps the subtraction from overflowing for the smallest integers.
  fields.tm_year = year < 1900 ? 0 : year - 1900;
  fields.tm_mday = QJGetInt32(arguments, 2);
  fields.tm_hour = QJGetInt32(arguments, 3);
  fields.tm_min = QJGetInt32(arguments, 4);
  fields.tm_sec = QJGetInt32(arguments, 5);
  fields.tm_isdst = -1;
  double value = 0;
  // Scripts count months from 1 and tm from 0. Shifted guards the one case where subtracting 1
  // would wrap, and Date_Build runs only if it succeeds. On failure the result is left unwritten.
  if (!Shifted(month, -1, &fields.tm_mon) || !Date_Build(&fields, &value)) {
    QJError("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    return;
  }
  SetRealResult(result, value);
}

void F_DateValidDateTime(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const int32_t year = QJGetInt32(arguments, 0);
  const int32_t month = QJGetInt32(arguments, 1);
  const int32_t day = QJGetInt32(arguments, 2);
  const int32_t hour = QJGetInt32(arguments, 3);
  const int32_t minute = QJGetInt32(arguments, 4);
  const int32_t second = QJGetInt32(arguments, 5);
  // The checks run left to right, so Date_DaysInMonth is asked only about a month already known to
  // be 1 to 12, passed on as 0 to 11. The day limit depends on the year through February. Second
  // 60 is refused.
  const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 &&
                     day <= Date_DaysInMonth(month - 1, year) && hour >= 0 && hour <= 23 && minute >= 0 &&
                     minute <= 59 && second >= 0 && second <= 59;
  SetRealResult(result, valid ? 1 : 0);
}

// Breaks the date down, moves one field by amount x step and builds it again;
// -1 when either way fails.
void Shift(RValue& result, RValue* arguments, int tm::*field, int64_t step) {
  // The field is chosen by a pointer to member, which lets one body serve all the date_inc
  // functions. A negative amount moves the date back.
  const double date = QJGetReal(arguments, 0);
  const int32_t amount = QJGetInt32(arguments, 1);
  // Set in advance, so that both early returns below leave -1 as the answer.
  SetRealResult(result, -1);
  tm fields{};
  if (!Date_BreakDown(date, &fields)) return;
  // The step is 64 bits wide, so the product cannot overflow: the largest amount times 7 is about
  // 15 billion, which Shifted then rejects.
  if (!Shifted(fields.*field, step * amount, &(fields.*field))) return;
  SetRealResult(result, BuildOrFail(&fields));
}

void F_DateIncYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Shift(result, arguments, &tm::tm_year, 1);
}
void F_DateIncMonth(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Nothing is carried into the year here: December (11) plus 2 hands Date_Build a month of 13 as
  // it stands.
  Shift(result, arguments, &tm::tm_mon, 1);
}
void F_DateIncWeek(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Weeks are moved as days: two weeks from the 25th make tm_mday 25 + 14 = 39, passed to
  // Date_Build in that form.
  Shift(result, arguments, &tm::tm_mday, kDaysPerWeek);
}
void F_DateIncDay(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Shift(result, arguments, &tm::tm_mday, 1);
}
void F_DateIncHour(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Shift(result, arguments, &tm::tm_hour, 1);
}
void F_DateIncMinute(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Shift(result, arguments, &tm::tm_min, 1);
}
void F_DateIncSecond(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Shift(result, arguments, &tm::tm_sec, 1);
}

// A getter: the date broken down and one number taken from it; -1 when it
// cannot be broken down.
template <typename Take>
void Get(RValue& result, RValue* arguments, Take take) {
  // The take function is called only with fields that were really broken down. Its number, int or
  // int64_t, is widened to the double that scripts receive.
  tm fields{};
  if (!BreakDownArgument(arguments, 0, &fields)) {
    SetRealResult(result, -1);
    return;
  }
  SetRealResult(result, static_cast<double>(take(fields)));
}

void F_DateGetYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Widened before the addition for the same reason as in DayOfYear.
  Get(result, arguments, [](const tm& f) { return static_cast<int64_t>(f.tm_year) + 1900; });
}
void F_DateGetMonth(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Turns the month counted from 0 into the 1 to 12 that date_create_datetime expects.
  Get(result, arguments, [](const tm& f) { return f.tm_mon + 1; });
}
void F_DateGetWeek(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The integer division drops the remainder, so 1 to 6 January are week 0, 7 January starts week
  // 1, and 31 December is week 52.
  Get(result, arguments, [](const tm& f) { return DayOfYear(f) / kDaysPerWeek; });
}
void F_DateGetDay(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return f.tm_mday; });
}
void F_DateGetHour(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return f.tm_hour; });
}
void F_DateGetMinute(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return f.tm_min; });
}
void F_DateGetSecond(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return f.tm_sec; });
}
void F_DateGetWeekday(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Follows the C library, where Sunday is 0 and Saturday is 6; unlike the month, it is not moved
  // to start at 1.
  Get(result, arguments, [](const tm& f) { return f.tm_wday; });
}
void F_DateGetDayOfYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return DayOfYear(f); });
}
void F_DateGetHourOfYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Complete hours since the year began, counted from 0: 1 January 05:30 is 19800 seconds and
  // gives 5.
  Get(result, arguments, [](const tm& f) { return SecondOfYear(f) / 3600; });
}
void F_DateGetMinuteOfYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return SecondOfYear(f) / 60; });
}
void F_DateGetSecondOfYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Get(result, arguments, [](const tm& f) { return SecondOfYear(f); });
}

// A span: the distance of the raw values times a factor.
void Span(RValue& result, RValue* arguments, double factor) {
  // The first argument is read in a statement of its own because C++ does not fix the order in
  // which the operands of a subtraction are evaluated.
  const double a = QJGetReal(arguments, 0);
  // The absolute value makes the order of the two dates irrelevant, and fractions are kept: 1.5
  // days with factor 24 give 36.
  SetRealResult(result, std::fabs(a - QJGetReal(arguments, 1)) * factor);
}

void F_DateYearSpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // With this factor 730.5 days come out as 2, up to rounding; calendar years and leap days are
  // not looked at.
  Span(result, arguments, 0.0027378507871321013);
}
void F_DateMonthSpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Also an average and not a calendar count: 365.25 days come out as 12, so 31 days give about
  // 1.02.
  Span(result, arguments, 0.03285420944558522);
}
void F_DateWeekSpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double a = QJGetReal(arguments, 0);
  // Divides as a double, so 10.5 days are 1.5 weeks.
  SetRealResult(result, std::fabs(a - QJGetReal(arguments, 1)) / kDaysPerWeek);
}
void F_DateDaySpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double a = QJGetReal(arguments, 0);
  const double b = QJGetReal(arguments, 1);
  // The raw distance is already in days, so no factor is needed.
  SetRealResult(result, a > b ? a - b : b - a);
}
void F_DateHourSpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Span(result, arguments, 24);
}
void F_DateMinuteSpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Span(result, arguments, 1440);
}
void F_DateSecondSpan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  Span(result, arguments, kDateSecondsPerDay);
}

void F_DateCompareDateTime(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double a = QJGetReal(arguments, 0);
  SetRealResult(result, Compare(a, QJGetReal(arguments, 1)));
}

void F_DateCompareDate(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Both values go through QJGetInt32 and the time of day takes no part as such. No date is broken
  // down, so the time-zone mode is not consulted here either.
  const int32_t a = QJGetInt32(arguments, 0);
  SetRealResult(result, Compare(a, QJGetInt32(arguments, 1)));
}

// Seconds into the day; a date that cannot be broken down sorts before every
// time of day.
int SecondOfDay(RValue* arguments, int index) {
  tm fields{};
  // Real times run from 0 to 86399, which leaves -1 free to mark the failure.
  if (!BreakDownArgument(arguments, index, &fields)) return -1;
  return fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

void F_DateCompareTime(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int a = SecondOfDay(arguments, 0);
  // Only the time of day counts, so 08:00 on two different days compares as 0. Two dates that both
  // fail are -1 each and also compare as equal.
  SetRealResult(result, Compare(a, SecondOfDay(arguments, 1)));
}

// Breaks the date down, lets change set some fields and builds it again; -1
// when either way fails.
template <typename Change>
void Rebuild(RValue& result, RValue* arguments, Change change) {
  tm fields{};
  if (!BreakDownArgument(arguments, 0, &fields)) {
    SetRealResult(result, -1);
    return;
  }
  // The change works on the broken-down copy; BuildOrFail then resets the daylight-saving flag, so
  // a change function need not touch it.
  change(fields);
  SetRealResult(result, BuildOrFail(&fields));
}

void F_DateDateOf(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Midnight is set in the broken-down fields and not by cutting off the fraction of the value, so
  // it is midnight in whatever zone the breakdown used.
  Rebuild(result, arguments, [](tm& f) { f.tm_hour = f.tm_min = f.tm_sec = 0; });
}

void F_DateTimeOf(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // 1 January 1970, a Thursday.
  Rebuild(result, arguments, [](tm& f) {
    // The hour, minute and second are left untouched, as they are the part to keep. tm_mon counts
    // from 0 and tm_year from 1900, hence 0 and 70.
    f.tm_mday = 1;
    f.tm_mon = 0;
    f.tm_year = 70;
    f.tm_wday = 4;
    f.tm_yday = 0;
  });
}

// The date formatted with one strftime conversion, or "invalid time".
void Format(RValue& result, RValue* arguments, const char* conversion) {
  tm fields{};
  char text[kStringBufferSize] = "invalid time";
  // If the breakdown fails, strftime is not called and the preset text stays. If strftime returns
  // 0, the buffer contents are unspecified by the C standard, so the text is made empty.
  if (BreakDownArgument(arguments, 0, &fields) && strftime(text, sizeof text, conversion, &fields) == 0)
    text[0] = 0;
  FREE_RValue(&result);
  QJCreateString(&result, text);
}

void F_DateDateTimeString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // The three conversions used by these string functions follow the C locale settings, so the text
  // is for display and its layout is not fixed.
  Format(result, arguments, "%c");
}
void F_DateDateString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Format(result, arguments, "%x");
}
void F_DateTimeString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Format(result, arguments, "%X");
}

void F_DateDaysInMonth(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  tm fields{};
  const bool known = BreakDownArgument(arguments, 0, &fields);
  // tm_mon already counts from 0, as Date_DaysInMonth expects. A date that cannot be broken down
  // gives 0, not the -1 of the getters.
  SetRealResult(result,
                known ? Date_DaysInMonth(fields.tm_mon, static_cast<int64_t>(fields.tm_year) + 1900) : 0);
}

void F_DateDaysInYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  tm fields{};
  // The leap rule is consulted only after a successful breakdown, so a date that fails is reported
  // as an ordinary year of 365 days.
  const bool leap = BreakDownArgument(arguments, 0, &fields) &&
                    Date_IsLeapYear(static_cast<int64_t>(fields.tm_year) + 1900);
  SetRealResult(result, leap ? 366 : 365);
}

void F_DateLeapYear(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  tm fields{};
  const bool leap = BreakDownArgument(arguments, 0, &fields) &&
                    Date_IsLeapYear(static_cast<int64_t>(fields.tm_year) + 1900);
  SetRealResult(result, leap ? 1 : 0);
}

void F_DateIsToday(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  tm fields{};
  const bool known = BreakDownArgument(arguments, 0, &fields);
  const tm now = CurrentTimeToTM();
  // The day of the year together with the year settles the day. The zeroed fields of a failed
  // breakdown are never compared, because known is tested first.
  const bool today =
      known && fields.tm_year == now.tm_year && fields.tm_mon == now.tm_mon && fields.tm_yday == now.tm_yday;
  SetRealResult(result, today ? 1 : 0);
}

void F_DateSetTimezone(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // 0 selects local time and any other number the other mode, which date_get_timezone reports as
  // 1.
  Date_SetLocalTime(QJGetInt32(arguments, 0) == 0);
  SetRealResult(result, 0);
}

void F_DateGetTimezone(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, Date_IsLocalTime() ? 0 : 1);
}

}  // namespace

// Compiled code and saved method indices rely on the registry order, so inserting or moving a line
// here shifts the functions after it. The number is the argument count and matches the
// PaddedArguments size in the handler; the two with 0 read no arguments.
void AddDateFunctions() {
  Function_Add("date_current_datetime", F_DateCurrentDateTime, 0, true);
  Function_Add("date_create_datetime", F_DateCreateDateTime, 6, true);
  Function_Add("date_valid_datetime", F_DateValidDateTime, 6, true);
  Function_Add("date_inc_year", F_DateIncYear, 2, true);
  Function_Add("date_inc_month", F_DateIncMonth, 2, true);
  Function_Add("date_inc_week", F_DateIncWeek, 2, true);
  Function_Add("date_inc_day", F_DateIncDay, 2, true);
  Function_Add("date_inc_hour", F_DateIncHour, 2, true);
  Function_Add("date_inc_minute", F_DateIncMinute, 2, true);
  Function_Add("date_inc_second", F_DateIncSecond, 2, true);
  Function_Add("date_get_year", F_DateGetYear, 1, true);
  Function_Add("date_get_month", F_DateGetMonth, 1, true);
  Function_Add("date_get_week", F_DateGetWeek, 1, true);
  Function_Add("date_get_day", F_DateGetDay, 1, true);
  Function_Add("date_get_hour", F_DateGetHour, 1, true);
  Function_Add("date_get_minute", F_DateGetMinute, 1, true);
  Function_Add("date_get_second", F_DateGetSecond, 1, true);
  Function_Add("date_get_weekday", F_DateGetWeekday, 1, true);
  Function_Add("date_get_day_of_year", F_DateGetDayOfYear, 1, true);
  Function_Add("date_get_hour_of_year", F_DateGetHourOfYear, 1, true);
  Function_Add("date_get_minute_of_year", F_DateGetMinuteOfYear, 1, true);
  Function_Add("date_get_second_of_year", F_DateGetSecondOfYear, 1, true);
  Function_Add("date_year_span", F_DateYearSpan, 2, true);
  Function_Add("date_month_span", F_DateMonthSpan, 2, true);
  Function_Add("date_week_span", F_DateWeekSpan, 2, true);
  Function_Add("date_day_span", F_DateDaySpan, 2, true);
  Function_Add("date_hour_span", F_DateHourSpan, 2, true);
  Function_Add("date_minute_span", F_DateMinuteSpan, 2, true);
  Function_Add("date_second_span", F_DateSecondSpan, 2, true);
  Function_Add("date_compare_datetime", F_DateCompareDateTime, 2, true);
  Function_Add("date_compare_date", F_DateCompareDate, 2, true);
  Function_Add("date_compare_time", F_DateCompareTime, 2, true);
  Function_Add("date_date_of", F_DateDateOf, 1, true);
  Function_Add("date_time_of", F_DateTimeOf, 1, true);
  Function_Add("date_datetime_string", F_DateDateTimeString, 1, true);
  Function_Add("date_date_string", F_DateDateString, 1, true);
  Function_Add("date_time_string", F_DateTimeString, 1, true);
  Function_Add("date_days_in_month", F_DateDaysInMonth, 1, true);
  Function_Add("date_days_in_year", F_DateDaysInYear, 1, true);
  Function_Add("date_leap_year", F_DateLeapYear, 1, true);
  Function_Add("date_is_today", F_DateIsToday, 1, true);
  Function_Add("date_set_timezone", F_DateSetTimezone, 1, true);
  Function_Add("date_get_timezone", F_DateGetTimezone, 0, true);
}
