// The order of a person's filmography: the person's credits (one per movie
// and profession, in the database's order, a movie's credits next to one
// another) put in the order of the filmography's sort box. Every order but
// Profession keeps the consecutive credits of one movie together in their
// database order; ties keep the database order.
#pragma once

#include <string>
#include <vector>

// One credit of the person.
struct FilmographyCredit {
    int m_Movie = 0;      // MovieTable row
    int m_Profession = 0;
    int m_Detail = 0;
};

// The keys the orders read for a credit's movie.
struct FilmographyKeys {
    std::string m_Title; // the stored Title (Latin-1)
    std::string m_Key;   // its sort key
    int m_Year = 0;
    int m_Rating = 0;    // IMDb rating times ten
    int m_Votes = 0;
    int m_Personal = 0;  // the rating bits of the movie's record, 0 none
};

// The credits' indexes in the order (SortOrder: 0 Title, 1 Year, which is
// the database order, 5 Profession, 8 IMDb Popularity, 9 IMDb Rating and any
// other code, 10 Personal Rating). keys[i] belongs to credits[i].
std::vector<int> FilmographyOrder(const std::vector<FilmographyCredit>& credits,
                                  const std::vector<FilmographyKeys>& keys, int order);

// The credits of a person from the database (FirstCredit, then
// NextCreditOfPerson), a damaged chain ending the walk.
std::vector<FilmographyCredit> PersonCredits(int personRow);
// The keys of the credits' movies from MovieTable and the collection (only
// those the order reads: the title for orders 0, 8 and 9, the ratings and
// votes for 8 and 9, the personal rating for 10).
std::vector<FilmographyKeys> ReadFilmographyKeys(const std::vector<FilmographyCredit>& credits, int order);
