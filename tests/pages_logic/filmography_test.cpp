// The filmography orders as a table: one small filmography, every order.
#include "pages/filmography_logic.h"

#include "app/textkeys.h"

#include <gtest/gtest.h>

namespace {

struct Film {
    const char* name;  // the tag in the expected orders
    int movie;
    const char* title;
    int year, rating, votes, personal, profession, detail;
};

// Database order: a movie's credits come together (Vertigo twice: director,
// then producer).
const Film kFilms[] = {
    {"vertigo-dir", 1, "Vertigo", 1958, 83, 300000, 2, 1, 0},
    {"vertigo-prod", 1, "Vertigo", 1958, 83, 300000, 2, 3, 0},
    {"psycho", 2, "Psycho", 1960, 85, 500000, 0, 1, 0},
    {"birds", 3, "Birds, (The)", 1963, 77, 150000, 5, 2, 4},
    {"psycho98", 4, "Psycho", 1998, 46, 40000, 0, 2, 1},
    {"rope", 5, "Rope", 1948, 80, 150000, 2, 1, 0},
    {"untitled", 6, "...", 1950, 80, 150000, 0, 2, 0},
};

std::vector<std::string> Order(int order, const std::vector<Film>& films)
{
    std::vector<FilmographyCredit> credits;
    std::vector<FilmographyKeys> keys;
    for (const Film& f : films) {
        credits.push_back({f.movie, f.profession, f.detail});
        FilmographyKeys k;
        k.m_Title = f.title;
        k.m_Key = latin1::MakeSortKey(k.m_Title);
        k.m_Year = f.year;
        k.m_Rating = f.rating;
        k.m_Votes = f.votes;
        k.m_Personal = f.personal;
        keys.push_back(k);
    }
    std::vector<std::string> names;
    for (int i : FilmographyOrder(credits, keys, order))
        names.push_back(films[i].name);
    return names;
}

using Names = std::vector<std::string>;

TEST(FilmographyTest, every_order_of_one_filmography)
{
    const std::vector<Film> films(std::begin(kFilms), std::end(kFilms));
    struct Row {
        const char* tag;
        int order;
        Names expected;
    } rows[] = {
        {"year keeps the database order", 1,
         {"vertigo-dir", "vertigo-prod", "psycho", "birds", "psycho98", "rope", "untitled"}},
        // An empty key goes first; equal titles newest first.
        {"title", 0, {"untitled", "birds", "psycho98", "psycho", "rope", "vertigo-dir", "vertigo-prod"}},
        // By profession and detail; the two Vertigo credits part.
        {"profession", 5, {"vertigo-dir", "psycho", "rope", "untitled", "psycho98", "birds", "vertigo-prod"}},
        // Votes first; equal votes and rating: the empty key first, then by title.
        {"popularity", 8, {"psycho", "vertigo-dir", "vertigo-prod", "untitled", "rope", "birds", "psycho98"}},
        {"imdb rating", 9, {"psycho", "vertigo-dir", "vertigo-prod", "untitled", "rope", "birds", "psycho98"}},
        // Best first, ties in database order, unrated last in database order.
        {"personal", 10, {"vertigo-dir", "vertigo-prod", "rope", "birds", "psycho", "psycho98", "untitled"}},
        {"any other code orders as the imdb rating", 42,
         {"psycho", "vertigo-dir", "vertigo-prod", "untitled", "rope", "birds", "psycho98"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Order(r.order, films), r.expected) << r.tag;
}

TEST(FilmographyTest, rating_before_votes_and_an_unrated_filmography_keeps_its_order)
{
    const std::vector<Film> films = {
        {"many-votes", 1, "A", 2000, 60, 9000, 0, 1, 0},
        {"high-rating", 2, "B", 2000, 90, 10, 0, 1, 0},
        {"same-b", 3, "B", 2005, 90, 10, 0, 1, 0},
    };
    EXPECT_EQ(Order(9, films), (Names{"same-b", "high-rating", "many-votes"}));
    EXPECT_EQ(Order(8, films), (Names{"many-votes", "same-b", "high-rating"}));
    EXPECT_EQ(Order(10, films), (Names{"many-votes", "high-rating", "same-b"}));
}

TEST(FilmographyTest, empty_and_single_filmographies)
{
    EXPECT_TRUE(Order(0, {}).empty());
    const std::vector<Film> one = {{"only", 1, "Solo", 2000, 1, 1, 0, 1, 0}};
    for (int order : {0, 1, 5, 8, 9, 10})
        EXPECT_EQ(Order(order, one), (Names{"only"})) << order;
}

} // namespace
