// The age and death sentence of the person page.
#include "pages/person_logic.h"

namespace {

// Turns stored dates into the sentence under a person's name. PersonDateText cuts a date into its
// parts and its text, giving gaps back as 1 so that differences can still be worked out.
// PersonSubtitle then gives an age when there is no death date, or else the time since death in
// years, falling back to smaller units. Today's date comes in as arguments, so nothing here reads
// the clock.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

wxString MonthName(int month)
{
    // Any month outside 1 to 11 takes the last entry, so the index stays inside the table.
    return kMonths[(month >= 1 && month <= 11) ? month - 1 : 11];
}

// "1 year", "2 years".
wxString Count(int n, const char* unit)
{
    return wxString::Format(n == 1 ? "%d %s" : "%d %ss", n, unit);
}

// Whether (month, day) comes later in the year than (toMonth, toDay).
bool Later(int month, int day, int toMonth, int toDay)
{
    return month > toMonth || (month == toMonth && day > toDay);
}

} // namespace

int DaysInMonth(int year, int month)
{
    switch (month) {
    // 2000 gives 29 days, 1900 only 28.
    case 2: return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

wxString PersonDateText(int date, int& year, int& month, int& day)
{
    // Padding to eight digits keeps the cuts in place for early years: 8500615 becomes "08500615",
    // year "0850".
    const wxString digits = wxString::Format("%08d", date);
    const wxString y = digits.Left(4);
    long m = 0, d = 0, yy = 0;
    digits.Mid(4, 2).ToLong(&m);
    digits.Right(2).ToLong(&d);
    y.ToLong(&yy);
    year = (int)yy;
    if (m == 0) {
        month = day = 1;
        return y;
    }
    month = (int)m;
    if (d == 0) {
        day = 1;
        return MonthName(month) + " " + y;
    }
    day = (int)d;
    return wxString::Format("%d ", day) + MonthName(month) + " " + y;
}

wxString PersonSubtitle(int birthDate, int deathDate, int ty, int tm, int td)
{
    if (birthDate == 0 && deathDate == 0)
        return wxString();
    int y1 = 0, m1 = 1, d1 = 1, y2 = 0, m2 = 1, d2 = 1;
    wxString birth, death;
    if (birthDate != 0)
        birth = PersonDateText(birthDate, y1, m1, d1);
    if (deathDate != 0)
        death = PersonDateText(deathDate, y2, m2, d2);

    if (deathDate == 0) {
        // One year comes off while this year's birthday is still ahead: born 15 Jun 1950, on 10
        // Jun 2020 the age is 70 - 1 = 69.
        const int age = ty - y1 - (Later(m1, d1, tm, td) ? 1 : 0);
        return Count(age, "year") + " old (" + birth + ")";
    }
    const int years = ty - y2 - (Later(m2, d2, tm, td) ? 1 : 0);
    const bool withBirth = birthDate != 0;
    const int ageAtDeath = y2 - y1 - (Later(m1, d1, m2, d2) ? 1 : 0);
    // Without a birth date y1 is still 0 and ageAtDeath means nothing, so it is left out of the
    // text.
    const wxString at = withBirth ? wxString::Format(" at %d", ageAtDeath) : wxString();
    if (years > 0)
        return "died " + Count(years, "year") + " ago" + at + " (" + (withBirth ? birth + " | " : wxString()) +
               death + ")";
    const wxString dates = " (" + (withBirth ? birth + " - " : wxString()) + death + ")";
    int months = tm - m2;
    if (months < 0)
        months += 12;
    if (d2 > td)
        --months;
    if (months > 0)
        return "died " + Count(months, "month") + " ago" + at + dates;
    int days = td - d2;
    if (m2 != tm)
        days += DaysInMonth(y2, m2);
    return "died " + Count(days, "day") + " ago" + at + dates;
}
