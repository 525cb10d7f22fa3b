// Dates under UTC and under a daylight-saving zone given as a POSIX rule
// (no zone files needed), their text forms under the C time locale, and
// values that cannot be broken down.
#include <climits>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Standard time is five hours behind UTC. Daylight time runs from the second Sunday of March to
// the first Sunday of November.
constexpr char kDaylightZone[] = "EST5EDT,M3.2.0,M11.1.0";

// Sets TZ and LC_TIME for the test and puts the process' back afterwards.
class Dates : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // The environment and locale strings are copied into members before anything changes, because
    // the setenv and setlocale calls that follow may invalidate the pointers returned here.
    const char* zone = std::getenv("TZ");
    m_hadZone = zone != nullptr;
    if (m_hadZone) m_zone = zone;
    m_timeLocale = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");
    UseZone("UTC");
    // 1 selects UTC and 0 local time.
    Call("date_set_timezone", {Number(1)});
  }
  void TearDown() override {
    // An unset TZ and an empty one mean different things to the C library, so a variable that was
    // absent is removed again and not set to "".
    if (m_hadZone) {
      setenv("TZ", m_zone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    std::setlocale(LC_TIME, m_timeLocale.c_str());
    BuiltinTest::TearDown();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library's zone data follows the changed variable only once tzset has run.
    tzset();
  }
  double Create(double year, double month, double day, double hour = 0, double minute = 0,
                double second = 0) {
    return Real("date_create_datetime", {year, month, day, hour, minute, second});
  }
  // year, month, day, hour, minute, second of a value as the getters give them.
  std::string Fields(double date) {
    // Each number is followed by a space, including the last, so expected strings end in one too.
    std::string out;
    for (const char* getter : {"date_get_year", "date_get_month", "date_get_day", "date_get_hour",
                               "date_get_minute", "date_get_second"}) {
      out += std::to_string(static_cast<long long>(Real(getter, {date}))) + " ";
    }
    return out;
  }

 private:
  bool m_hadZone = false;
  std::string m_zone;
  std::string m_timeLocale;
};

TEST_F(Dates, TheUnixEpochUnderUTC) {
  const double epoch = Create(1970, 1, 1);
  // A date value is (seconds since 1970 + 0.5) / 86400 + 25569, counted in days. The half second
  // puts it in the middle of its second.
  EXPECT_EQ(epoch, 25569 + 0.5 / 86400);
  EXPECT_EQ(Real("date_get_day_of_year", {epoch}), 1);
  EXPECT_EQ(Real("date_get_week", {epoch}), 0);
  EXPECT_EQ(Real("date_get_weekday", {epoch}), 4);
  EXPECT_EQ(Real("date_get_week", {Create(1970, 1, 7)}), 1);
  const double later = Create(1970, 1, 2, 3, 4, 5);
  // For 2 January 03:04:05 the hours are 24 + 3 = 27, the minutes 27 * 60 + 4 = 1624 and the
  // seconds 1624 * 60 + 5 = 97445.
  EXPECT_EQ(Real("date_get_hour_of_year", {later}), 27);
  EXPECT_EQ(Real("date_get_minute_of_year", {later}), 1624);
  EXPECT_EQ(Real("date_get_second_of_year", {later}), 97445);
  EXPECT_EQ(Real("date_get_day_of_year", {Create(2024, 12, 31)}), 366);
}

TEST_F(Dates, ShiftsNormaliseLikeTheConversion) {
  const double january31 = Create(2021, 1, 31, 12, 0, 0);
  // A shift changes one field and lets the overflow carry. One month after 31 January is 31
  // February, which in 2021 becomes 3 March; 721 minutes before noon is 23:59 on the previous day.
  // Days are therefore not clamped to the end of the month.
  const struct {
    const char* name;
    double amount;
    const char* fields;
  } cases[] = {
      {"date_inc_month", 1, "2021 3 3 12 0 0 "},      {"date_inc_month", 12, "2022 1 31 12 0 0 "},
      {"date_inc_month", -1, "2020 12 31 12 0 0 "},   {"date_inc_year", -1, "2020 1 31 12 0 0 "},
      {"date_inc_week", 1, "2021 2 7 12 0 0 "},       {"date_inc_day", -31, "2020 12 31 12 0 0 "},
      {"date_inc_hour", 12, "2021 2 1 0 0 0 "},       {"date_inc_minute", -721, "2021 1 30 23 59 0 "},
      {"date_inc_second", 86400, "2021 2 1 12 0 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fields(Real(c.name, {january31, c.amount})), c.fields);
  }
}

TEST_F(Dates, ValidityFollowsTheCalendar) {
  // Out-of-range fields are rejected here, not carried as in the shifts: month 13, hour 24 and
  // minute 60 are all invalid. Real dates before 1970 are invalid too, which is why 28 February
  // 1900 fails.
  const struct {
    double year, month, day, hour, minute, second;
    double valid;
  } cases[] = {
      {2024, 2, 29, 0, 0, 0, 1},  {2023, 2, 29, 0, 0, 0, 0},  {2000, 2, 29, 0, 0, 0, 1},
      {1900, 2, 28, 0, 0, 0, 0},  {1969, 6, 1, 0, 0, 0, 0},   {-5, 1, 1, 0, 0, 0, 0},
      {2021, 13, 1, 0, 0, 0, 0},  {2021, 4, 31, 0, 0, 0, 0},  {2021, 4, 30, 23, 59, 59, 1},
      {2021, 4, 30, 24, 0, 0, 0}, {2021, 4, 30, 0, 60, 0, 0}, {2021, 4, 30, 0, 0, -1, 0},
  };
  for (const auto& c : cases) {
    // The trace reads as a date, so 30 April 2021 shows as 20210430.
    SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
    EXPECT_EQ(Real("date_valid_datetime", {c.year, c.month, c.day, c.hour, c.minute, c.second}), c.valid);
  }
}

TEST_F(Dates, ComparisonsSpansAndTheOfFunctions) {
  const double morning = Create(2021, 5, 6, 10, 0, 0);
  const double night = Create(2021, 5, 6, 23, 0, 0);
  // The date comparison ignores the time of day, and the time comparison ignores the date.
  EXPECT_EQ(Real("date_compare_date", {morning, night}), 0);
  EXPECT_EQ(Real("date_compare_datetime", {morning, night}), -1);
  EXPECT_EQ(Real("date_compare_time", {night, morning}), 1);
  EXPECT_EQ(Real("date_compare_time", {morning, Create(1999, 1, 1, 10, 0, 0)}), 0);
  EXPECT_EQ(Real("date_day_span", {morning, night}), Real("date_day_span", {night, morning}));
  // The span is computed from fractions of a day, which are not exact, so a tolerance is needed.
  EXPECT_NEAR(Real("date_hour_span", {morning, night}), 13, 1e-9);
  const double timeOf = Real("date_time_of", {night});
  EXPECT_GT(timeOf, 25569);
  // The time of day is placed on 1 January 1970, so the value stays within day 25569.
  EXPECT_LT(timeOf, 25570);
  EXPECT_EQ(Fields(timeOf), "1970 1 1 23 0 0 ");
  EXPECT_EQ(Fields(Real("date_date_of", {night})), "2021 5 6 0 0 0 ");
  EXPECT_EQ(Real("date_days_in_month", {Create(2024, 2, 10)}), 29);
  // 2100 is divisible by 100 but not by 400, so it is not a leap year, while 2000 is.
  EXPECT_EQ(Real("date_days_in_year", {Create(2100, 1, 1)}), 365);
  EXPECT_EQ(Real("date_leap_year", {Create(2000, 1, 1)}), 1);
  EXPECT_EQ(Real("date_is_today", {Real("date_current_datetime", {})}), 1);
  EXPECT_EQ(Real("date_is_today", {morning}), 0);
  EXPECT_GE(CurrentTimeToTM().tm_year + 1900, 2024);
}

TEST_F(Dates, TheZoneSwitch) {
  EXPECT_EQ(Real("date_set_timezone", {5}), 0);
  EXPECT_EQ(Real("date_get_timezone", {}), 1);
  Call("date_set_timezone", {Number(0)});
  EXPECT_EQ(Real("date_get_timezone", {}), 0);
  EXPECT_TRUE(Date_IsLocalTime());
}

TEST_F(Dates, TextFormsUnderTheCTimeLocale) {
  const double date = Create(2021, 3, 4, 5, 6, 7);
  EXPECT_EQ(String("date_datetime_string", {date}), "Thu Mar  4 05:06:07 2021");
  EXPECT_EQ(String("date_date_string", {date}), "03/04/21");
  EXPECT_EQ(String("date_time_string", {date}), "05:06:07");
}

TEST_F(Dates, TheSecondBefore1970IsARealValueAndEarlyYearsClampTo1900) {
  const double lastSecond = Create(1969, 12, 31, 23, 59, 59);
  // This moment is -1 second from the epoch, the same number mktime returns on failure. It must
  // still come out as a date: (-1 + 0.5) / 86400 + 25569.
  EXPECT_EQ(lastSecond, 25569 - 0.5 / 86400);
  EXPECT_EQ(Fields(lastSecond), "1969 12 31 23 59 59 ");
  EXPECT_EQ(Fields(Create(1969, 12, 31, 23, 59, 58)), "1969 12 31 23 59 58 ");
  EXPECT_EQ(Create(1800, 6, 1), Create(1900, 6, 1));
  EXPECT_EQ(Fields(Real("date_inc_second", {Create(1970, 1, 1), -1})), "1969 12 31 23 59 59 ");
}

TEST_F(Dates, FieldsNoConversionCanHoldRaiseOrGiveMinusOne) {
  for (double month : {double(INT_MIN), double(INT_MAX)}) {
    SCOPED_TRACE(month);
    EXPECT_EQ(ErrorOf([&] { Create(INT_MAX, month, INT_MAX, INT_MAX, INT_MAX, INT_MAX); }),
              "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
  }
  const double date = Create(2021, 1, 1);
  // The creating call above raises an error for fields that cannot be converted, whereas the
  // shifts return -1 quietly.
  EXPECT_EQ(Real("date_inc_week", {date, INT_MAX}), -1);
  EXPECT_EQ(Real("date_inc_year", {date, INT_MAX}), -1);
  // Going back 2147483648 seconds is 24855 days, 3 hours, 14 minutes and 8 seconds, which still
  // gives a date that can be held.
  EXPECT_EQ(Real("date_inc_second", {date, INT_MIN}), Create(1952, 12, 13, 20, 45, 52));
}

TEST_F(Dates, ValuesThatCannotBeBrokenDown) {
  // 1e17 is finite, but as a number of days it lies in a year too large for the int that tm uses.
  for (double bad : {kNaN, kInf, -kInf, 1e300, -1e300, 1e17}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Real("date_get_year", {bad}), -1);
    EXPECT_EQ(Real("date_get_second_of_year", {bad}), -1);
    EXPECT_EQ(Real("date_inc_day", {bad, 1}), -1);
    EXPECT_EQ(Real("date_date_of", {bad}), -1);
    EXPECT_EQ(Real("date_time_of", {bad}), -1);
    EXPECT_EQ(String("date_datetime_string", {bad}), "invalid time");
    // These built-ins have no -1 answer for such a value: the month has 0 days and the year is
    // taken as an ordinary one of 365.
    EXPECT_EQ(Real("date_days_in_month", {bad}), 0);
    EXPECT_EQ(Real("date_days_in_year", {bad}), 365);
    EXPECT_EQ(Real("date_leap_year", {bad}), 0);
    EXPECT_EQ(Real("date_is_today", {bad}), 0);
    EXPECT_EQ(Real("date_compare_time", {bad, Create(2021, 1, 1)}), -1);
  }
}

TEST_F(Dates, LocalTimeInADaylightSavingZone) {
  UseZone(kDaylightZone);
  Call("date_set_timezone", {Number(0)});
  // The zone applies when a value is made from fields and again when fields are read from it.
  // Reading under the same zone gives the fields back; the switch to UTC below shows the offset.
  const double summer = Create(2021, 7, 4, 12, 30, 15);
  const double winter = Create(2021, 1, 4, 12, 30, 15);
  EXPECT_EQ(Fields(summer), "2021 7 4 12 30 15 ");
  EXPECT_EQ(Fields(winter), "2021 1 4 12 30 15 ");
  // Summer noon is 16:30 UTC (EDT, -4), winter noon 17:30 UTC (EST, -5).
  Call("date_set_timezone", {Number(1)});
  EXPECT_EQ(Real("date_get_hour", {summer}), 16);
  EXPECT_EQ(Real("date_get_hour", {winter}), 17);
  Call("date_set_timezone", {Number(0)});

  // 01:30 plus an hour is 02:30, which the spring change skips: the value is
  // whatever mktime makes of those fields.
  const double beforeChange = Create(2021, 3, 14, 1, 30, 0);
  // tm counts years from 1900 and months from 0, so 121 and 2 mean March 2021. A tm_isdst of -1
  // leaves it to mktime to decide whether daylight time applies.
  tm fields{};
  fields.tm_year = 121;
  fields.tm_mon = 2;
  fields.tm_mday = 14;
  fields.tm_hour = 2;
  fields.tm_min = 30;
  fields.tm_isdst = -1;
  const time_t normalised = mktime(&fields);
  const double expected = (static_cast<double>(normalised) + 0.5) / 86400 + 25569;
  EXPECT_EQ(Real("date_inc_hour", {beforeChange, 1}), expected);
  // mktime has rewritten fields with the hour it settled on, so this holds whichever side of the
  // gap the library chooses.
  EXPECT_EQ(Real("date_get_hour", {expected}), fields.tm_hour);
}

}  // namespace
