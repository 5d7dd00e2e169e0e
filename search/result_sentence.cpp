// The result-count sentence.
#include "search/result_sentence.h"

#include "app/format.h"

// Indexed by rating minus 1. The filter choices for a single word are offset further: the person
// filter's start at 4, the movie filter's at 5.
const char* const RatingWords[7] = {"excellent", "very good", "good", "neutral", "bad", "very bad", "awful"};

wxString FormatResultCount(int n)
{
    const bool negative = n < 0;
    // Widened before negating, because the lowest int has no positive counterpart in an int.
    wxString digits = wxString::Format("%lld", negative ? -static_cast<long long>(n) : static_cast<long long>(n));
    wxString out;
    const int len = static_cast<int>(digits.length());
    for (int i = 0; i < len; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567
        // before the second and fifth digits, giving 1,234,567.
        if (i > 0 && (len - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

namespace {

const SentenceFilter& Filter(const std::map<int, SentenceFilter>& filters, int kind)
{
    // A kind that is not in the map reads as this default filter, so callers need no lookup test
    // and the map stays unchanged.
    static const SentenceFilter none;
    auto it = filters.find(kind);
    return it == filters.end() ? none : it->second;
}

bool IsSet(const std::map<int, SentenceFilter>& filters, int kind) { return Filter(filters, kind).m_Value != 0; }

wxString BaseNoun(const SentenceInput& in, int n)
{
    wxString noun;
    if (in.m_ListsMovies) {
        const int kind = Filter(in.m_MovieFilters, 8).m_Value;
        noun = kind == 0 ? "movie and series" : kind == 1 ? "movie" : "series";
    } else {
        noun = "person";
    }
    // A count of 0 keeps the singular, as in "There isn't any person". "movie and series" becomes
    // "movies and series", and "series" stays as it is.
    if (n > 1) {
        noun.Replace("person", "persons");
        noun.Replace("movie", "movies");
    }
    return noun;
}

wxString TextSearchSentence(const SentenceInput& in, int n, const wxString& N)
{
    const wxString count = FormatResultCount(n);
    if (!in.m_ChosenWords) {
        if (n == 0)
            return "There is no " + N + " at all";
        if (n == 1)
            return "There is 1 " + N;
        return "There are " + count + " " + N;
    }
    if (n == 1)
        return "1 " + N + " contains the string";
    return count + " " + N + " contain the string";
}

// Rewrites N in place, so the caller's noun ends up with the filters' wording but without the
// count. The steps wrap outwards from the profession to the age and then the rating.
wxString PersonFilterSentence(const SentenceInput& in, int n, wxString& N)
{
    const auto& f = in.m_PersonFilters;
    const wxString count = FormatResultCount(n);
    if (IsSet(f, 2)) {
        if (IsSet(f, 3)) {
            N = Filter(f, 3).m_Text;
        } else {
            // A profession names its persons itself: "actors", not "actor
            // persons".
            N = Filter(f, 2).m_Text;
        }
        // The plural goes inside a longer name, so "director of photography" becomes "directors of
        // photography". A name without "irector" takes an "s" at its end; leaving out the first
        // letter matches either case.
        if (n > 1 && N.Replace("irector", "irectors") == 0)
            N += "s";
    }
    if (IsSet(f, 1)) {
        const SentenceFilter& age = Filter(f, 1);
        if (age.m_Value == 1) {
            N = "deceased " + N;
        } else {
            // Cuts "< 20 years old" down to "20", from which the lower bound 10 is reckoned,
            // giving "between 10 and 20 years old".
            wxString years = age.m_Text.Mid(2);
            years.Replace(" years old", "");
            if (years == "10") {
                N += " younger than 10";
            } else {
                long upper = 0;
                years.ToLong(&upper);
                N += " between " + wxString::Format("%d", static_cast<int>(upper) - 10) + " and " + years +
                     " years old";
            }
        }
    }
    const int v = Filter(f, 4).m_Value;
    if (v >= 4 && v - 4 < 7) {
        N = wxString(RatingWords[v - 4]) + " " + N;
    } else if (v >= 1 && v <= 3) {
        N = "rated " + N;
        if (v == 2)
            N = "positively " + N;
        else if (v == 3)
            N = "negatively " + N;
    }
    // The count moves in behind the verb: with 12 found, "positively rated actors" becomes "You've
    // positively rated 12 actors". The copy keeps the count out of N.
    if (v >= 1 && v <= 3) {
        wxString s = N;
        if (n == 0) {
            s.Replace("rated", "rated any");
            return "You haven't " + s;
        }
        s.Replace("rated", "rated " + count);
        return "You've " + s;
    }
    if (n == 0)
        return "There isn't any " + N;
    if (n == 1)
        return "There is 1 " + N;
    return "There are " + count + " " + N;
}

wxString MovieFilterSentence(const SentenceInput& in, int n, wxString& N)
{
    const auto& f = in.m_MovieFilters;
    const wxString count = FormatResultCount(n);
    const int status = Filter(f, 6).m_Value;
    // V collects the phrase about videos, with a space at both ends so that it can stand between
    // verb and noun; D collects the details that follow "with". N grows on both sides, and a word
    // put in front later stands further left, so a rating word comes before the genres.
    wxString V, D;
    if (IsSet(f, 55))
        N += " from " + Filter(f, 55).m_Entry;
    if (IsSet(f, 56)) {
        wxString t = Filter(f, 56).m_Text;
        t.Replace("{ video file }", "video files");
        V = " " + t + " of ";
    } else if (status != 0) {
        V = " videos of ";
    }
    if (IsSet(f, 11)) {
        if (V.empty())
            V = " videos of ";
        V = " " + Filter(f, 11).m_Text + V;
    }
    const int mpaa = Filter(f, 12).m_Value;
    if (mpaa == 1)
        N = "unrated " + N;
    else if (mpaa >= 2)
        N = MpaaRatingText(mpaa - 1) + " " + N;
    const SentenceFilter& g1 = Filter(f, 53);
    const SentenceFilter& g2 = Filter(f, 54);
    if (g1.m_Value != 0) {
        wxString genres = g1.m_Entry;
        if (g2.m_Value != 0 && g2.m_Value != g1.m_Value)
            genres += "/" + g2.m_Entry;
        N = genres + " " + N;
    } else if (g2.m_Value != 0) {
        N = g2.m_Entry + " " + N;
    }
    if (IsSet(f, 10))
        N = Filter(f, 10).m_Entry + " " + N;
    if (IsSet(f, 9))
        N = Filter(f, 9).m_Entry + " " + N;
    if (IsSet(f, 7))
        N += " from " + Filter(f, 7).m_Entry;
    const int rating = Filter(f, 5).m_Value;
    if (rating >= 5 && rating - 5 < 7) {
        N = wxString(RatingWords[rating - 5]) + " " + N;
    } else if (rating == 1) {
        // Choices 2 to 4 are worded here only beside a status, whose sentence has its own verb.
        // Without one, "You've rated" at the end says it.
        N += " that you haven't seen yet";
    } else if (rating >= 2 && rating <= 4 && status != 0) {
        N += " that you've ";
        if (rating == 3)
            N += "positively ";
        else if (rating == 4)
            N += "negatively ";
        N += "rated";
    }
    struct Part {
        int kind;
        const char* after;
    };
    static const Part parts[] = {{62, " location"}, {59, ""},          {61, " edition"},      {51, " image"},
                                 {57, " language"}, {14, " release date"}, {13, " running time"}, {52, " sound"},
                                 {60, " studio"},   {58, " subtitle"}};
    for (const Part& part : parts) {
        if (!IsSet(f, part.kind))
            continue;
        const wxString& text = Filter(f, part.kind).m_Text;
        wxString item = ", " + text;
        if (part.kind == 61) {
            if (text.Right(8) != " edition")
                item += " edition";
        } else {
            item += part.after;
        }
        // Each part goes in front of the earlier ones, so the text runs in the reverse of the
        // table: subtitle first, location last.
        D = item + D;
    }
    if (!D.empty()) {
        D.Replace("{ ", "");
        D.Replace(" }", "");
        // Mid(1) drops the leading comma and keeps the space: ", stereo sound, French language"
        // becomes " with stereo sound, French language".
        N += " with" + D.Mid(1);
        if (V.empty())
            V = " videos of ";
    }

    if (in.m_VideosMode) {
        V.Replace(" of ", " available in stores ");
        if (status == 6)
            V += "of " + N + " that you wish";
        else if (N != "movies and series")
            V += "of " + N;
        if (n == 0)
            return "There isn't any" + V;
        return "There are " + count + V;
    }
    // Statuses 1 to 4 decide the sentence ahead of the rating, which by now is part of N.
    switch (status) {
    case 1:
        return n == 0 ? "You don't own any" + V + N : "You own" + V + count + " " + N;
    case 2:
        return n == 0 ? "You haven't loaned any" + V + N : "You loaned" + V + count + " " + N;
    case 3:
        return n == 0 ? "You don't wish any " + N : "You wish " + count + " " + N;
    case 4:
        return n == 0 ? "You haven't ordered any" + V + N : "You ordered" + V + count + " " + N;
    default:
        break;
    }
    if (rating < 2) {
        if (!V.empty()) {
            if (n == 0)
                return "There isn't any" + V + N;
            if (n == 1)
                return "There's 1" + V + N;
            return "There are" + V + count + " " + N;
        }
        if (n == 0)
            return "The encyclopedia has no " + N;
        if (n == 1)
            return "The encyclopedia has 1 " + N;
        return "The encyclopedia has " + count + " " + N;
    }
    wxString s = n == 0 ? "You haven't rated any " + N : "You've rated " + count + " " + N;
    if (rating == 3 || rating == 4) {
        // The first "rated" is the sentence's own verb, since N comes after it; an "unrated" in
        // the noun is left alone.
        const size_t at = s.find("rated");
        if (at != wxString::npos)
            s.replace(at, 5, rating == 3 ? "positively rated" : "negatively rated");
    }
    return s;
}

} // namespace

ResultSentence BuildResultSentence(const SentenceInput& in)
{
    ResultSentence r;
    const int n = in.m_VideosMode ? in.m_VideoCount : in.m_RowCount;
    r.m_Count = n;
    r.m_Noun = BaseNoun(in, n);
    if (in.m_TextSearch) {
        r.m_Sentence = TextSearchSentence(in, n, r.m_Noun);
        return r;
    }
    if (!in.m_ListsMovies) {
        r.m_Sentence = PersonFilterSentence(in, n, r.m_Noun);
        return r;
    }
    // The collection is asked only when the owned filter found nothing. If it owns nothing, or no
    // callback was given, the count becomes -1 and m_NothingOwned tells this case from a search
    // that merely found no match.
    if (n == 0 && Filter(in.m_MovieFilters, 6).m_Value == 1 &&
        !(in.m_CollectionOwnsAnything && in.m_CollectionOwnsAnything())) {
        r.m_Count = -1;
        r.m_Sentence = "You don't own any video at all";
        r.m_NothingOwned = true;
        return r;
    }
    r.m_Sentence = MovieFilterSentence(in, n, r.m_Noun);
    return r;
}

SentenceLines FitSentence(const wxString& sentence, int width, const std::function<int(const wxString&)>& measure10,
                          const std::function<int(const wxString&)>& measure8)
{
    SentenceLines l;
    l.m_Line1 = sentence;
    if (measure10(sentence) + 4 <= width)
        return l;
    l.m_Points = 8;
    if (measure8(sentence) + 4 <= width)
        return l;
    // Tries the spaces from the right, so the first line takes as many words as fit at the smaller
    // size. The second line is not measured, and without a fitting break the whole sentence stays
    // on the first. The test p > 0 keeps p - 1 from wrapping round.
    for (size_t p = sentence.rfind(' '); p != wxString::npos && p > 0; p = sentence.rfind(' ', p - 1)) {
        const wxString first = sentence.Left(p);
        if (measure8(first) + 4 <= width) {
            l.m_Line1 = first;
            l.m_Line2 = sentence.Mid(p + 1);
            return l;
        }
    }
    return l;
}
