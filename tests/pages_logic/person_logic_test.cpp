// The person page's age and death sentence.
#include "pages/person_logic.h"

#include <gtest/gtest.h>

namespace {

// Feeds dates and a given "today" to PersonSubtitle and compares the whole sentence, then checks
// DaysInMonth on its own. Today is passed in rather than read from the clock, so the expected ages
// stay true whenever the test runs. The table walks from years to months to days, with the
// singular forms and partly known dates between them.
TEST(PersonLogicTest, subtitle_from_the_dates_and_today)
{
    struct Row {
        const char* tag;
        // Dates are packed as year, month and day digits: 19500600 has no day, 19500000 has
        // neither month nor day, and 0 is no date.
        int birth, death, ty, tm, td;
        const char* text;
    } rows[] = {
        {"day before the birthday", 19500615, 0, 2011, 6, 14, "60 years old (15 Jun 1950)"},
        {"on the birthday", 19500615, 0, 2011, 6, 15, "61 years old (15 Jun 1950)"},
        {"year alone counts as 1 January", 19500000, 0, 2011, 1, 1, "61 years old (1950)"},
        {"month and year", 19500600, 0, 2011, 6, 1, "61 years old (Jun 1950)"},
        {"one year, singular", 20100301, 0, 2011, 3, 1, "1 year old (1 Mar 2010)"},
        {"no dates", 0, 0, 2011, 3, 1, ""},
        {"died today", 0, 20110315, 2011, 3, 15, "died 0 days ago (15 Mar 2011)"},
        {"days across the year", 0, 20101220, 2011, 1, 15, "died 26 days ago (20 Dec 2010)"},
        {"days in the month", 0, 20110301, 2011, 3, 15, "died 14 days ago (1 Mar 2011)"},
        {"one month, singular", 0, 20110201, 2011, 3, 1, "died 1 month ago (1 Feb 2011)"},
        {"February of a leap year has 29 days", 0, 20120220, 2012, 3, 5, "died 14 days ago (20 Feb 2012)"},
        {"February of a common year has 28", 0, 20110220, 2011, 3, 5, "died 13 days ago (20 Feb 2011)"},
        {"one day, singular", 0, 20110314, 2011, 3, 15, "died 1 day ago (14 Mar 2011)"},
        {"age at death and years", 19200510, 19800509, 2011, 6, 1,
         "died 31 years ago at 59 (10 May 1920 | 9 May 1980)"},
        {"months with birth", 19200510, 20110101, 2011, 6, 1, "died 5 months ago at 90 (10 May 1920 - 1 Jan 2011)"},
        {"days with birth", 19200510, 20110520, 2011, 6, 1, "died 12 days ago at 91 (10 May 1920 - 20 May 2011)"},
    };
    // From 20 Dec to 15 Jan is 31 - 20 + 15 = 26 days. Born 10 May 1920 and dead on 9 May 1980 is
    // one day short of 60, hence 59.
    for (const Row& r : rows)
        EXPECT_EQ(std::string(PersonSubtitle(r.birth, r.death, r.ty, r.tm, r.td).utf8_str()), r.text) << r.tag;
}

TEST(PersonLogicTest, month_lengths_follow_the_calendar)
{
    // 2000 divides by 400 and is a leap year; 1900 divides by 100 but not by 400 and is not.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 11), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

} // namespace
