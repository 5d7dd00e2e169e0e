// The filmography orders: insertion of each credit into a chain, by the
// order's rule, with the credits of one movie kept together.
#include "pages/filmography_logic.h"

#include "app/movie_flags.h"
#include "app/records.h"
#include "app/collection.h"
#include "app/schema.h"
#include "app/textkeys.h"

namespace {

// Puts a person's credits into the order the filmography shows. PersonCredits follows the linked
// credit rows of the database, ReadFilmographyKeys loads the movie fields that the chosen order
// compares, and FilmographyOrder threads the credits into a linked list by insertion and returns
// their indexes. The key vector runs parallel to the credits, so one index means the same credit
// in both. Grouping by movie looks only at the preceding credit, so the credits of one movie must
// arrive next to one another.
enum { OrderTitle = 0, OrderYear = 1, OrderProfession = 5, OrderPopularity = 8, OrderRating = 9,
       OrderPersonal = 10 };

// The title rule: e's key sorts before x's title, or they are equal and x
// is older.
bool TitleBefore(const FilmographyKeys& e, const FilmographyKeys& x)
{
    const int c = latin1::CompareKeyToTitle(e.m_Key, x.m_Title);
    return c < 0 || (c == 0 && x.m_Year < e.m_Year);
}

bool Before(int order, const FilmographyKeys& e, const FilmographyKeys& x, const FilmographyCredit& ce,
            const FilmographyCredit& cx)
{
    switch (order) {
    case OrderTitle: return TitleBefore(e, x);
    case OrderProfession:
        // Profession and detail act as one number: profession 2 with detail 5 gives 2005 and goes
        // ahead of 3 with 0, which gives 3000. This holds while details stay below 1000.
        return cx.m_Profession * 1000 + cx.m_Detail > ce.m_Profession * 1000 + ce.m_Detail;
    case OrderPersonal: return x.m_Personal == 0 || x.m_Personal > e.m_Personal;
    default: {
        // Popularity: votes, then rating; IMDb rating (and any other
        // code): rating, then votes; then the title rule.
        const bool votesFirst = order == OrderPopularity;
        const int e1 = votesFirst ? e.m_Votes : e.m_Rating, x1 = votesFirst ? x.m_Votes : x.m_Rating;
        const int e2 = votesFirst ? e.m_Rating : e.m_Votes, x2 = votesFirst ? x.m_Rating : x.m_Votes;
        // Higher scores go first. By popularity, 500 votes rated 80 precede 500 votes rated 75,
        // because the votes tie and the rating decides.
        if (x1 != e1)
            return x1 < e1;
        if (x2 != e2)
            return x2 < e2;
        return e.m_Key.empty() || TitleBefore(e, x);
    }
    }
}

} // namespace

std::vector<int> FilmographyOrder(const std::vector<FilmographyCredit>& credits,
                                  const std::vector<FilmographyKeys>& keys, int order)
{
    const int count = (int)credits.size();
    std::vector<int> result;
    if (count == 0)
        return result;
    // Too few keys also give the database order, since the walk below would read past the end of
    // keys.
    if (order == OrderYear || (int)keys.size() < count) {
        for (int i = 0; i < count; ++i)
            result.push_back(i);
        return result;
    }
    // Element e (1 to count) is credit e - 1; next[0] is the head.
    std::vector<int> next(count + 1, 0);
    // Index 0 serves both as the head and as the end mark, so credit 1 alone already forms a
    // complete list.
    next[0] = 1;
    int last = 1; // the list's last element, for the unrated appends
    for (int e = 2; e <= count; ++e) {
        const FilmographyCredit& ce = credits[e - 1];
        const FilmographyKeys& ke = keys[e - 1];
        int prev = 0, x = next[0];
        // The credit before it is already linked, so this one goes right behind it without
        // comparing keys. Profession is left out because its key belongs to the credit, not to the
        // movie.
        if (order != OrderProfession && ce.m_Movie == credits[e - 2].m_Movie) {
            prev = e - 1;
            x = next[prev];
        } else if (order == OrderTitle && ke.m_Key.empty()) {
            // straight to the head
        } else if (order == OrderPersonal && ke.m_Personal == 0) {
            // Unrated credits go to the tail without a walk, which keeps them in database order.
            prev = last;
            x = 0;
        } else {
            // Stops at the first element the new credit must precede. By popularity, three movies
            // with 10, 30 and 20 votes link up as 2, 3, 1, which returns the indexes 1, 2, 0.
            while (x != 0 && !Before(order, ke, keys[x - 1], ce, credits[x - 1])) {
                prev = x;
                x = next[x];
            }
        }
        next[prev] = e;
        next[e] = x;
        if (x == 0)
            last = e;
    }
    result.reserve(count);
    for (int e = next[0]; e != 0 && (int)result.size() < count; e = next[e])
        result.push_back(e - 1);
    return result;
}

std::vector<FilmographyCredit> PersonCredits(int personRow)
{
    std::vector<FilmographyCredit> credits;
    if (!InRange(personRow, PersonTable.GetSize()))
        return credits;
    const int size = CreditTable.GetSize();
    const int chains = CreditChains.GetSize();
    int r = col::FirstCredit(PersonTable[personRow]);
    // The step count ends a chain that loops back on itself, and the range test ends one that
    // leaves the table.
    for (int steps = 0; InRange(r, size) && steps < size; ++steps) {
        c4_RowRef credit = CreditTable[r];
        FilmographyCredit c;
        c.m_Movie = col::Ref(credit);
        c.m_Profession = col::Profession(credit);
        c.m_Detail = col::ProfessionDetail(credit);
        credits.push_back(c);
        // The chain table can be shorter than the credit table; the credit just read is kept and
        // the walk ends.
        if (!InRange(r, chains))
            break;
        r = col::NextCreditOfPerson(CreditChains[r]);
    }
    return credits;
}

std::vector<FilmographyKeys> ReadFilmographyKeys(const std::vector<FilmographyCredit>& credits, int order)
{
    std::vector<FilmographyKeys> keys(credits.size());
    const int movies = MovieTable.GetSize();
    const bool titles = order == OrderTitle || (order != OrderYear && order != OrderProfession && order != OrderPersonal);
    const bool scores = titles && order != OrderTitle;
    for (size_t i = 0; i < credits.size(); ++i) {
        const int m = credits[i].m_Movie;
        // The credits of one movie share its keys.
        if (i > 0 && credits[i - 1].m_Movie == m) {
            keys[i] = keys[i - 1];
            continue;
        }
        // A movie outside the table keeps empty and zero keys, but still holds its place so that
        // the vectors stay parallel.
        if (!InRange(m, movies))
            continue;
        FilmographyKeys& k = keys[i];
        c4_RowRef movie = MovieTable[m];
        if (titles) {
            const char* title = col::Title(movie);
            k.m_Title = title ? title : "";
            k.m_Key = latin1::MakeSortKey(k.m_Title);
            k.m_Year = col::Year(movie);
        }
        if (scores) {
            k.m_Rating = col::Rating(movie);
            k.m_Votes = col::Votes(movie);
        }
        if (order == OrderPersonal)
            k.m_Personal = FlagRating(MovieFlagWord(m));
    }
    return keys;
}
