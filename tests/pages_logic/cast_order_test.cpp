// The cast orders: Profession keeps the database order; Name and Personal
// Rating sort stably and keep a person's consecutive credits together.
#include "pages/cast_order_logic.h"

#include "tests/pages_logic/wx_print.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Persons 1 to 6; 7 has the same name as 2.
const std::map<int, wxString> kNames = {{1, "Welles, Orson"}, {2, "Cotten, Joseph"}, {3, "Comingore, Dorothy"},
                                        {4, "Moorehead, Agnes"}, {5, wxString(wxUniChar(0xC9)) + "lie, Paul"},
                                        {6, "Collins, Ray"}, {7, "Cotten, Joseph"}};

// Builds the lookups that OrderCastCredits calls for names and ratings. The ratings are captured
// by value because the lambda outlives the parameter. A person without a rating reads as 0, and a
// person missing from kNames makes at() throw.
CastOrderSource Source(std::map<int, int> ratings = {})
{
    CastOrderSource s;
    s.m_Name = [](int p) { return kNames.at(p); };
    s.m_Rating = [ratings](int p) {
        auto it = ratings.find(p);
        return it == ratings.end() ? 0 : it->second;
    };
    return s;
}

TEST(CastOrder, each_order_gives_its_sequence)
{
    struct Row {
        const char* tag;
        std::vector<int> persons;
        int order;
        std::map<int, int> ratings;
        std::vector<int> positions;
    };
    // Positions are indexes into persons, not person numbers. Order 5 is profession, 2 is name and
    // 10 is rating, where 1 is the best and 0 means unrated. With persons 1, 2, 3, 4 and ratings
    // 5, 1, 3 for the last three, person 3 at index 2 leads, then index 3, then index 1, and the
    // unrated index 0 closes: 2, 3, 1, 0.
    const Row rows[] = {
        {"no credits", {}, 2, {}, {}},
        {"profession is the database order, one person apart", {1, 2, 1, 3}, 5, {}, {0, 1, 2, 3}},
        {"name ascending, accents folded", {1, 2, 3, 5, 6}, 2, {}, {4, 2, 1, 3, 0}},
        {"a person credited twice in a row stays in one place", {1, 1, 2, 3}, 2, {}, {3, 2, 0, 1}},
        {"equal names keep the database order", {7, 1, 2}, 2, {}, {0, 2, 1}},
        {"rating from excellent to awful, the unrated last", {1, 2, 3, 4}, 10, {{2, 5}, {3, 1}, {4, 3}},
         {2, 3, 1, 0}},
        {"equal ratings keep the database order", {1, 2, 3}, 10, {{1, 3}, {2, 3}, {3, 1}}, {2, 0, 1}},
        {"no one rated keeps the database order", {4, 3, 2, 1}, 10, {}, {0, 1, 2, 3}},
        {"a person's credits stay together under rating", {1, 2, 2, 3}, 10, {{2, 2}, {3, 1}}, {3, 1, 2, 0}},
        {"an unknown code orders by rating", {1, 2}, 0, {{2, 4}}, {1, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(OrderCastCredits(r.persons, r.order, Source(r.ratings)), r.positions) << r.tag;
}

TEST(CastOrder, name_then_profession_then_name_gives_the_first_grid_again)
{
    const std::vector<int> persons = {1, 2, 3, 1, 4, 5, 6};
    const std::vector<int> byName = OrderCastCredits(persons, 2, Source());
    // Each call gets the same database list, not the previous result, so going back to profession
    // gives the identity sequence. Person 1 appears at indexes 0 and 3 and stays apart there.
    EXPECT_EQ(OrderCastCredits(persons, 5, Source()), std::vector<int>({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(OrderCastCredits(persons, 2, Source()), byName);
}

} // namespace
