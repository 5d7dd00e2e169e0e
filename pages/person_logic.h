// The person page's sentence under the name: the age, or how long ago the
// person died and at what age, from the stored dates (yyyymmdd, a month or
// day of 0 not given, 0 no date) and today's date.
#pragma once

#include <wx/string.h>

// A stored date as the page shows it: the year alone when the month is
// missing, "Jun 1950" when the day is, else "15 Jun 1950". The parts come
// back with a missing month or day counted as 1.
wxString PersonDateText(int date, int& year, int& month, int& day);

// "%d years old (birth)", "died %d years ago at %d (birth | death)",
// "died %d months ago ...", "died %d days ago ..." (with the birth and
// death joined by " - " in the last two), the singular for 1; empty when
// neither date is given. today: year, month 1 to 12, day.
wxString PersonSubtitle(int birthDate, int deathDate, int todayYear, int todayMonth, int todayDay);

// Days of the month (1 to 12) in that year, by the Gregorian calendar.
int DaysInMonth(int year, int month);
