// The person filter search without its window: rating, age, profession and
// profession detail, over the open movie database's persons and the
// collection's person records; and the person list as text.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

struct PersonFilterValues {
    int m_Rating = 0;     // 1 rated, 2 positively, 3 negatively, 4 to 10 one rating word
    int m_Age = 0;        // 1 deceased, 2 "< 10 years old" ... 12 "< 110 years old"
    int m_Profession = 0; // ProfessionTable row + 1
    int m_Detail = 0;     // the profession's detail row
    // Today's local date, for the age bands.
    int m_Year = 2026, m_Month = 1, m_Day = 1;
};

// Candidate lists (PersonFilterSearch::m_ListCode).
enum PersonListCode {
    kPersonListNone = -1,
    kPersonListRated = 0,
    kPersonListAge = 1,
    kPersonListProfession = 2,
    kPersonListWhole = 3,
};

class PersonFilterSearch {
public:
    // Runs the search. With force false and a candidate list in hand the
    // last result stands. Afterwards m_Found holds the result, or, when
    // m_FoundIsWholeList, the result is every person in name order (the
    // grid binds that list itself; its pass may still be filling it).
    void Run(const PersonFilterValues& values, bool force);

    // The next search builds its candidates again (a rating changed).
    void InvalidateCandidates() { m_ListCode = kPersonListNone; }

    int m_ListCode = kPersonListNone;
    int m_ListValue = -1;
    std::vector<int> m_Candidates;
    std::vector<int> m_Found;
    bool m_FoundIsWholeList = false;
    bool m_CandidatesRebuilt = false; // the last run built its candidates
    bool m_NarrowingReused = false;   // the last run reused its narrowed result

private:
    void Narrow(const PersonFilterValues& v);

    // What the last narrowing was made of, so that a repeat reuses it.
    int m_NarrowedAge = -1, m_NarrowedProfession = -1, m_NarrowedDetail = -1;
    int m_NarrowedDate = -1;
};

// Whether a person of those dates (year x 10000 + month x 100 + day, 0 not
// given) passes the age choice on that day.
bool PersonAgePasses(int choice, int birthDate, int deathDate, int year, int month, int day);

// Whether the person has a credit of that profession row (and, when detail
// is above 0, of that detail as well).
bool PersonHasCredit(int person, int profession, int detail);

// The persons of the list, in order, that have such a credit. Lists longer
// than walkLimit are checked by one pass over all credits.
std::vector<int> PersonsWithCredit(const std::vector<int>& persons, int profession, int detail,
                                   size_t walkLimit = 20000);

// The rating of a person's collection record (0 to 7), 0 without one.
int PersonRating(int person);

// The person list as text: the sentence, an empty line, then the names,
// indented under their rating words when `byRating`; no line feed at the
// end. ratingAt gives the rating (1 to 7) of the person at an index.
wxString BuildPersonListText(const wxString& sentence, int count, const std::function<wxString(int)>& nameAt,
                             const std::function<int(int)>& ratingAt, bool byRating);
