// The person filter search and the person list as text.
#include "search/person_filter.h"

#include "app/collection.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/startup.h"
#include "search/result_sentence.h"

#include <array>

namespace {

// Calls f(person) along the name order, ending at a damaged link.
template <typename F>
void WalkNameOrder(F f)
{
    const int size = PersonOrderChains.GetSize();
    const int persons = PersonTable.GetSize();
    if (size == 0)
        return;
    // Row 0 heads the chain, so its link names the first person. The step count bounds the walk by
    // the table's size, so links that run in a circle cannot hold it forever.
    int p = col::Next(PersonOrderChains[0]);
    for (int steps = 0; InRange(p, size) && steps < size; ++steps) {
        // A chain row past the end of PersonTable is not handed to f, but its link is still
        // followed to reach the persons behind it.
        if (p < persons)
            f(p);
        p = col::Next(PersonOrderChains[p]);
    }
}

} // namespace

int PersonRating(int person)
{
    if (person <= 0 || person >= PersonRecordIndex.GetSize())
        return 0;
    const int record = col::RowId(PersonRecordIndex[person]);
    if (record <= 0 || record >= CollectionPersonCount)
        return 0;
    // The rating is the low three bits of the flag word: 13 gives 5, which RatingWords[4] names.
    return col::FlagWord(PersonRecord(record)) % 8;
}

// Dates compare as plain numbers because the year stands in the highest digits. For choice 2 on 1
// January 2026, e is 20160101, and births strictly between it and 20260101 pass; a choice one
// higher moves that window back ten years. A dead person or one without a birth date is in no
// band. Choice 0 passes nobody, so callers test for it first.
bool PersonAgePasses(int choice, int birthDate, int deathDate, int year, int month, int day)
{
    if (choice == 1)
        return deathDate != 0;
    if (choice < 2 || deathDate != 0 || birthDate == 0)
        return false;
    const int e = (year - 10 * (choice - 1)) * 10000 + month * 100 + day;
    return e < birthDate && birthDate < e + 100000;
}

bool PersonHasCredit(int person, int profession, int detail)
{
    if (person <= 0 || person >= PersonTable.GetSize())
        return false;
    const int credits = CreditTable.GetSize();
    const int chain = CreditChains.GetSize();
    // The person row gives the first credit, CreditChains the link from there to the same person's
    // next one. The step limit ends a chain that runs in a circle.
    int c = col::FirstCredit(PersonTable[person]);
    for (int steps = 0; InRange(c, credits) && steps < credits; ++steps) {
        c4_RowRef credit = CreditTable[c];
        if (col::Profession(credit) == profession && (detail <= 0 || col::ProfessionDetail(credit) == detail))
            return true;
        // A credit without a row in CreditChains has no link to read, so the chain ends there.
        if (c >= chain)
            break;
        c = col::NextCreditOfPerson(CreditChains[c]);
    }
    return false;
}

// Few persons: walk each one's credits. Many: one pass over the credits in
// stored order marks who has one, which reads the credit columns in sequence
// rather than jumping through them person by person.
std::vector<int> PersonsWithCredit(const std::vector<int>& persons, int profession, int detail, size_t walkLimit)
{
    std::vector<int> kept;
    if (persons.size() <= walkLimit) {
        for (int p : persons)
            if (PersonHasCredit(p, profession, detail))
                kept.push_back(p);
        return kept;
    }
    std::vector<char> credited(static_cast<size_t>(PersonTable.GetSize()), 0);
    const int credits = CreditTable.GetSize();
    for (int c = 1; c < credits; ++c) {
        c4_RowRef credit = CreditTable[c];
        if (col::Profession(credit) != profession || (detail > 0 && col::ProfessionDetail(credit) != detail))
            continue;
        const int p = col::PersonRef(credit);
        if (p > 0 && static_cast<size_t>(p) < credited.size())
            credited[static_cast<size_t>(p)] = 1;
    }
    // Testing the given list against the marks keeps the caller's order, such as that of the
    // rating groups.
    for (int p : persons)
        if (p > 0 && static_cast<size_t>(p) < credited.size() && credited[static_cast<size_t>(p)])
            kept.push_back(p);
    return kept;
}

void PersonFilterSearch::Run(const PersonFilterValues& v, bool force)
{
    m_CandidatesRebuilt = false;
    m_NarrowingReused = false;
    // Without force, a list in hand stands even if the values differ. After InvalidateCandidates
    // the code is kPersonListNone, so the search goes on.
    if (!force && m_ListCode != kPersonListNone)
        return;

    int code, value;
    // One filter builds the candidates, chosen in the order rating, profession, age, and Narrow
    // applies the others. With a rating and an age set, the rating builds the list and the age
    // thins it.
    if (v.m_Rating != 0) {
        code = kPersonListRated;
        value = v.m_Rating;
    } else if (v.m_Profession != 0) {
        code = kPersonListProfession;
        value = v.m_Profession;
    } else if (v.m_Age != 0) {
        code = kPersonListAge;
        value = v.m_Age;
    } else {
        code = kPersonListWhole;
        value = -1;
    }
    // An age list depends on the day as well.
    const int date = v.m_Year * 10000 + v.m_Month * 100 + v.m_Day;
    const bool dateChanged = date != m_NarrowedDate;
    const bool kept = code != kPersonListWhole && code == m_ListCode && value == m_ListValue &&
                      (code != kPersonListAge || !dateChanged);
    if (dateChanged)
        m_NarrowedAge = -1; // an age step of another day is not reused
    if (!kept && code != kPersonListWhole) {
        m_Candidates.clear();
        m_CandidatesRebuilt = true;
        if (code == kPersonListRated) {
            // Grouped from "excellent" to "awful", in name order within a
            // group. The person values are the range choices themselves.
            SetRatingRange(value);
            std::array<std::vector<int>, 8> groups;
            WalkNameOrder([&](int p) {
                const int r = PersonRating(p);
                if (RatingRangeLow < r && r < RatingRangeHigh)
                    groups[static_cast<size_t>(r)].push_back(p);
            });
            // Group 0, the unrated, is left out whatever the range lets in.
            for (size_t r = 1; r < groups.size(); ++r)
                m_Candidates.insert(m_Candidates.end(), groups[r].begin(), groups[r].end());
        } else if (code == kPersonListProfession) {
            // The filter value is the profession's row plus 1. A profession beyond the lists
            // leaves the candidates empty, so nobody is found.
            if (value - 1 < ProfessionPersonLists.GetSize()) {
                c4_View list = col::Block(ProfessionPersonLists[value - 1]);
                const int n = list.GetSize();
                const int persons = PersonTable.GetSize();
                m_Candidates.reserve(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    const int p = col::RowId(list[i]);
                    if (p > 0 && p < persons)
                        m_Candidates.push_back(p);
                }
            }
        } else {
            WalkNameOrder([&](int p) {
                c4_RowRef person = PersonTable[p];
                if (PersonAgePasses(value, col::BirthDate(person), col::DeathDate(person), v.m_Year, v.m_Month,
                                    v.m_Day))
                    m_Candidates.push_back(p);
            });
        }
        m_NarrowedAge = m_NarrowedProfession = m_NarrowedDetail = -1;
    }
    m_ListCode = code;
    m_ListValue = value;
    m_NarrowedDate = date;

    // The whole list is not copied: m_Found is emptied and the flag stands for the result. A later
    // filter choice has another list code and so rebuilds its candidates.
    m_FoundIsWholeList = code == kPersonListWhole;
    if (m_FoundIsWholeList) {
        m_Found.clear();
        return;
    }
    Narrow(v);
}

void PersonFilterSearch::Narrow(const PersonFilterValues& v)
{
    if (!m_CandidatesRebuilt && v.m_Age == m_NarrowedAge && v.m_Profession == m_NarrowedProfession &&
        v.m_Detail == m_NarrowedDetail) {
        m_NarrowingReused = true;
        return;
    }
    // Starting from the full candidates lets a loosened filter bring persons back.
    m_Found = m_Candidates;
    auto keep = [&](auto test) {
        std::vector<int> kept;
        kept.reserve(m_Found.size());
        for (int p : m_Found)
            if (test(p))
                kept.push_back(p);
        m_Found.swap(kept);
    };
    if (v.m_Age != 0 && m_ListCode != kPersonListAge) {
        keep([&](int p) {
            c4_RowRef person = PersonTable[p];
            return PersonAgePasses(v.m_Age, col::BirthDate(person), col::DeathDate(person), v.m_Year, v.m_Month,
                                   v.m_Day);
        });
    }
    if (v.m_Profession != 0 && m_ListCode != kPersonListProfession)
        m_Found = PersonsWithCredit(m_Found, v.m_Profession - 1, 0);
    // The detail is checked even when the profession built the list, since that list was made
    // without regard to it.
    if (v.m_Detail != 0)
        m_Found = PersonsWithCredit(m_Found, v.m_Profession - 1, v.m_Detail);
    m_NarrowedAge = v.m_Age;
    m_NarrowedProfession = v.m_Profession;
    m_NarrowedDetail = v.m_Detail;
}

wxString BuildPersonListText(const wxString& sentence, int count, const std::function<wxString(int)>& nameAt,
                             const std::function<int(int)>& ratingAt, bool byRating)
{
    wxString out = sentence + "\n";
    if (!byRating && count > 0)
        out << "\n";
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        if (byRating) {
            // Ratings start at 1, words at 0. A heading is written where the word changes, so the
            // persons must come grouped: ratings 1, 1, 3 give "excellent" over two names and
            // "good" over one. Rating 0 becomes -1 and gets no heading.
            const int word = ratingAt(i) - 1;
            if (word != previous && word >= 0 && word < 7)
                out << "\n" << RatingWords[word] << "\n";
            previous = word;
            out << "   ";
        }
        out << nameAt(i) << "\n";
    }
    // Drops the last line feed, which exists even for an empty list because the sentence is
    // followed by one.
    out.RemoveLast();
    return out;
}
