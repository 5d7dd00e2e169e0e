// Addresses of the outside web pages and the video-search query.
#include "pages/web_links_logic.h"

#include "app/settings.h"
#include "app/textkeys.h"

// Builds the outside web addresses and the search text as plain strings and opens nothing itself.
// Each base address comes from a setting when that holds a usable http or https address, else from
// its default, and is passed to the address builders as an argument. A search runs from the title
// line through the cut, the sort key and the encoding, and its result goes into the search
// address.
const char* const DefaultEpisodeGuideSite = "https://www.tv.com";
const char* const DefaultImdbSite = "https://www.imdb.com";
const char* const DefaultVideoSearchSite = "https://www.youtube.com";

namespace {

wxString Site(const char* key, const char* fallback)
{
    wxString site = ReadOptionalTextSetting(key, fallback);
    if (!IsWebAddress(site))
        site = fallback;
    // The builders add paths that start with "/", so a slash left here would double it.
    while (site.EndsWith("/"))
        site.RemoveLast();
    return site;
}

} // namespace

bool IsWebAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    const bool scheme = lower.StartsWith("http://") || lower.StartsWith("https://");
    if (!scheme)
        return false;
    // No control characters or blanks: the address is one argument as it is.
    for (wxUniChar c : address)
        if (c.GetValue() <= 0x20 || c.GetValue() == 0x7F)
            return false;
    return true;
}

wxString EpisodeGuideSite() { return Site("episodes", DefaultEpisodeGuideSite); }
wxString ImdbSite() { return Site("imdb", DefaultImdbSite); }
wxString VideoSearchSite() { return Site("videos", DefaultVideoSearchSite); }

wxString EpisodeGuideAddress(const wxString& site, int showId)
{
    return site + wxString::Format("/show/%d/episode.html", showId);
}

wxString ImdbTitleAddress(const wxString& site, int imdbNumber)
{
    // Pads to seven digits: 1234 gives "tt0001234", while a longer number keeps all its digits.
    return site + wxString::Format("/title/tt%07d/combined", imdbNumber);
}

wxString ImdbPersonAddress(const wxString& site, int imdbNumber)
{
    return site + wxString::Format("/name/nm%07d/filmotype", imdbNumber);
}

wxString VideoSearchCut(const wxString& title, bool moviePage)
{
    const int len = (int)title.length();
    int cut = title.Find(" [");
    if (!moviePage)
        return cut == wxNOT_FOUND ? title : title.Left(cut);
    if (cut == wxNOT_FOUND)
        cut = title.Find(" <");
    if (cut == wxNOT_FOUND) {
        // "Title (1999)" has 12 characters with "(" at 6, so the cut is 5. "Show (1999-2005)" has
        // none at 10, so 16 - 12 cuts at 4.
        if (len >= 6 && title[len - 6] == '(')
            cut = len - 7;
        else
            cut = len - 12;
    }
    if (cut < 0)
        cut = 0;
    return title.Left(cut);
}

wxString EncodeQueryValue(const wxString& text)
{
    wxString out;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        // Unsigned, so that bytes from 0x80 up format as two digits: "é" gives "%C3%A9".
        const unsigned char c = (unsigned char)utf8.data()[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += (char)c;
        else if (c == ' ')
            out += '+';
        else
            out += wxString::Format("%%%02X", c);
    }
    return out;
}

wxString VideoSearchQuery(const wxString& title, bool moviePage)
{
    return EncodeQueryValue(MakeSortKey(VideoSearchCut(title, moviePage)));
}

wxString VideoSearchAddress(const wxString& site, const wxString& query)
{
    // The query must be encoded already; %22 is the quote mark around it.
    return site + "/results?search_query=%22" + query + "%22";
}
