// The movie page's texts.
#include "pages/movie_texts_logic.h"

#include "app/format.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "search/result_sentence.h"

// Builds the movie page's texts: title line, IMDb rating and popularity, attributes, and
// description with awards. Most functions work on plain values passed in; MovieAttributeLine reads
// the movie's row and its vocabulary tables, then leaves the joining to AttributeLine.
// MovieRowToShow settles which row the page shows.
const char* const PlainImdbToolTip = "click to view the IMDb page";

wxString MovieTitleLine(const wxString& storedTitle, const wxString& secondTitle, bool series, int year, int endYear)
{
    wxString line = DisplayTitle(storedTitle);
    if (!secondTitle.empty())
        line += " <" + secondTitle + ">";
    line += " (" + FormatNumberOrUnknown(year);
    if (series)
        line += "-" + FormatNumberOrUnknown(endYear);
    return line + ")";
}

// Ratings are in tenths and each bound is exclusive: 59, shown as 5.9, is "neutral", and 60 is
// "good".
const char* ImdbRatingWord(int rating)
{
    if (rating < 30)
        return "awful";
    if (rating < 40)
        return "very bad";
    if (rating < 50)
        return "bad";
    if (rating < 60)
        return "neutral";
    if (rating < 70)
        return "good";
    if (rating < 80)
        return "very good";
    return "excellent";
}

const char* PopularityWord(int popularity)
{
    if (popularity < 15)
        return "obscure";
    if (popularity < 30)
        return "little known";
    if (popularity < 55)
        return "fairly popular";
    if (popularity < 70)
        return "very popular";
    return "blockbuster";
}

ImdbTexts MakeImdbTexts(int rating, int votes, int popularity)
{
    ImdbTexts t;
    // A rating of 0 fills the tooltip alone; the other texts stay empty.
    if (rating == 0) {
        t.m_ToolTip = PlainImdbToolTip;
        return t;
    }
    // The bracket stays open here and the tooltip closes it: 73 gives "7.3 / 10 (very good".
    t.m_Rating = wxString::Format("%d.%d / 10 (", rating / 10, rating % 10) + ImdbRatingWord(rating);
    // Every three digits are grouped (1,234,567), not only the last three.
    t.m_Votes = FormatResultCount(votes);
    // The percent sign is appended outside Format, where it would be read as the start of a
    // conversion.
    t.m_Popularity = wxString::Format("%d", popularity) + "% popular (" + PopularityWord(popularity);
    t.m_ToolTip = t.m_Votes + " votes = " + t.m_Popularity + ")\r\naverage rating = " + t.m_Rating +
                  ")\r\n(click to view the IMDb page)";
    return t;
}

wxString AttributeLine(int silentBw, int mpaa, int genreBits, const std::function<wxString(int row)>& genreText,
                       const std::vector<wxString>& countries)
{
    std::vector<wxString> pieces;
    if (silentBw == 1)
        pieces.push_back("silent");
    else if (silentBw == 2)
        pieces.push_back("b&w");
    else if (silentBw == 3)
        pieces.push_back("silent | b&w");
    if (mpaa > 0)
        pieces.push_back(MpaaRatingText(mpaa));
    if (genreBits > 0) {
        wxString genres;
        // Bits 2 and 3 together become one phrase, written at bit 2 and skipped at bit 3, so a
        // value of 12 yields a single entry.
        const bool family = (genreBits & 4) && (genreBits & 8);
        for (int k = 0; k < 18; ++k) {
            if (!(genreBits & (1 << k)))
                continue;
            if (family && k == 2)
                genres += "children/family audience, ";
            else if (!(family && k == 3))
                genres += genreText(k + 1) + ", ";
        }
        if (genres.EndsWith(", "))
            genres.RemoveLast(2);
        // A lone genre without a text leaves nothing once its separator is removed, and then adds
        // no piece.
        if (!genres.empty())
            pieces.push_back(genres);
    }
    if (!countries.empty()) {
        wxString joined;
        for (size_t i = 0; i < countries.size(); ++i)
            joined += (i ? ", " : "") + countries[i];
        pieces.push_back(joined);
    }
    wxString line;
    for (size_t i = 0; i < pieces.size(); ++i)
        line += (i ? " | " : "") + pieces[i];
    return line;
}

namespace {
wxString VocabularyText(const c4_View& view, int row)
{
    // A row outside the table gives an empty text instead of a read past its end.
    return InRange(row, view.GetSize()) ? latin1::ToWx(col::Text(view[row])) : wxString();
}
} // namespace

wxString MovieAttributeLine(int movieRow)
{
    if (!InRange(movieRow, MovieTable.GetSize()))
        return wxString();
    c4_RowRef movie = MovieTable[movieRow];
    std::vector<wxString> countries;
    for (int c : DecodeIdList(std::string(col::Countries(movie))))
        countries.push_back(VocabularyText(CountryTable, c));
    return AttributeLine(col::SilentBw(movie), col::Mpaa(movie), col::Genres(movie),
                         [](int row) { return VocabularyText(GenreTable, row); }, countries);
}

wxString DescriptionWithAwards(const wxString& description, const wxString& awards)
{
    if (awards.empty())
        return description;
    if (description.empty())
        return "- AWARDS -\n\n" + awards;
    return "- AWARDS -\n\n" + awards + "\n\n- - - - - - -\n\n" + description;
}

int MovieRowToShow(int row, int movieCount)
{
    // With 100 movies row 99 is kept and row 100 gives way to the fallback, which is clamped too
    // because a small table may not reach that far.
    if (row > movieCount - 1)
        row = kFallbackMovieRow;
    return ClampStoredRow(row, movieCount);
}
