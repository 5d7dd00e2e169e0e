// Display formatting: dates, prices, ratings, numbers and escapes, from tables
// of real inputs.
#include "app/format.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Feeds fixed inputs to the formatting functions and compares the results with literal strings or
// with what wxString::Format writes. A date is one integer, year * 372 + month * 31 + day with the
// month counted from 0; the first two tests read such values and build them. The others cover
// rating texts, numbers, cents, the choice between two shop prices and two escapes that work in
// place. No test shares state with another.
TEST(FormatDate, days_months_and_the_stored_thirty_first)
{
    struct Row { const char* tag; int value; const char* text; };
    const Row rows[] = {
        {"ordinary day", 2010 * 372 + 5 * 31 + 5, "JUN 5, 2010"},
        {"first of january", 2010 * 372 + 1, "JAN 1, 2010"},
        {"thirtieth of december", 2010 * 372 + 11 * 31 + 30, "DEC 30, 2010"},
        {"day zero of june is may 31", 2010 * 372 + 5 * 31, "MAY 31, 2010"},
        {"day zero of january is dec 31 of the year before", 2011 * 372, "DEC 31, 2010"},
        {"no date", 0, ""},
        {"never written", -40, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FormatDate(r.value), r.text) << r.tag;
}

TEST(FormatDate, thirty_first_reads_back_as_day_zero_of_next_month)
{
    // Day 31 of month 4 gives 4 * 31 + 31 = 5 * 31, so May 31 and day zero of June are the same
    // integer.
    EXPECT_EQ(MakeDateValue(2010, 4, 31), 2010 * 372 + 5 * 31);
    EXPECT_EQ(FormatDate(MakeDateValue(2010, 4, 31)), "MAY 31, 2010");
    // December is month 11, and 11 * 31 + 31 = 372 carries into the year: the value equals 2011 *
    // 372, so the year has to step back together with the month.
    EXPECT_EQ(FormatDate(MakeDateValue(2010, 11, 31)), "DEC 31, 2010");
}

TEST(FormatNumbers, mpaa_texts_unknown_numbers_and_cents)
{
    const char* mpaa[] = {"X-rated", "G-rated", "PG", "PG-13", "NC-17", "R-rated", "X-rated"};
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(MpaaRatingText(code), mpaa[code]) << "code " << code;
    EXPECT_EQ(MpaaRatingText(-1), "X-rated");
    // Zero is the unknown number; negative values are printed as they are.
    EXPECT_EQ(FormatNumberOrUnknown(0), "????");
    EXPECT_EQ(FormatNumberOrUnknown(-3), "-3");
    EXPECT_EQ(FormatNumberOrUnknown(1234567), "1234567");
    EXPECT_EQ(FormatCents(5), "$0.05");
    EXPECT_EQ(FormatCents(1299), "$12.99");
    EXPECT_EQ(FormatCents(100), "$1.00");
}

TEST(FormatNumbers, decimals_are_written_as_printf_writes_them)
{
    // INT_MIN is among the inputs because its negation does not fit in an int.
    for (int n : {0, 1, -1, 7, 42, 1999, 1234567, 12345678, -1234567, INT_MAX, INT_MIN}) {
        EXPECT_EQ(FormatNumberOrUnknown(n), n == 0 ? wxString("????") : wxString::Format("%d", n)) << n;
        for (int width : {1, 7, 9}) {
            wxString text = "x";
            AppendDecimal(text, n, width);
            // The width counts the minus sign, so -1 in width 7 is "-000001", and a longer number
            // is written whole. The leading x shows that the digits are appended.
            EXPECT_EQ(text, "x" + wxString::Format("%0*d", width, n)) << n << " in " << width;
        }
    }
}

TEST(FormatNumbers, lower_positive_shop_price_wins)
{
    // Zero or less counts as no price: it loses to any positive one, and two such prices give 0.
    EXPECT_EQ(BestOfShops(0, 1500), 1500);
    EXPECT_EQ(BestOfShops(1500, 0), 1500);
    EXPECT_EQ(BestOfShops(1500, 1200), 1200);
    EXPECT_EQ(BestOfShops(1200, 1500), 1200);
    EXPECT_EQ(BestOfShops(0, 0), 0);
    EXPECT_EQ(BestOfShops(-5, 0), 0);
}

TEST(Escapes, query_text_and_ampersand)
{
    struct Row { const char* in; const char* query; const char* xml; };
    const Row rows[] = {
        {"a b&c=d", "a+b%26c%3Dd", "a b&amp;c=d"},
        {"50%", "50%", "50%"},
        {"A & B && C", "A+%26+B+%26%26+C", "A &amp; B &amp;&amp; C"},
        {"?#+", "?#+", "?#+"},
        {"", "", ""},
    };
    for (const auto& r : rows) {
        wxString q = r.in, x = r.in;
        EscapeQueryText(q);
        EscapeAmpersand(x);
        EXPECT_EQ(q, r.query) << r.in;
        EXPECT_EQ(x, r.xml) << r.in;
    }
    wxString accented = wxString::FromUTF8("caf\xc3\xa9 au lait");
    EscapeQueryText(accented);
    EXPECT_EQ(accented, wxString::FromUTF8("caf\xc3\xa9+au+lait"));
}

} // namespace
