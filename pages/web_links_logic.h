// The web pages the action icons open: the episode guide, the IMDb title and
// person pages and the video search, with their base addresses (settings
// read when present, never added, so that tests and mirrors can point them
// elsewhere) and the search query built from a page's title line.
#pragma once

#include <wx/string.h>

// The base addresses, without a trailing "/": the settings "episodes",
// "imdb" and "videos", else the defaults below. A setting that is not an
// http or https address is ignored.
extern const char* const DefaultEpisodeGuideSite;
extern const char* const DefaultImdbSite;
extern const char* const DefaultVideoSearchSite;
wxString EpisodeGuideSite();
wxString ImdbSite();
wxString VideoSearchSite();

wxString EpisodeGuideAddress(const wxString& site, int showId);
wxString ImdbTitleAddress(const wxString& site, int imdbNumber);
wxString ImdbPersonAddress(const wxString& site, int imdbNumber);

// The part of a header's title line that is searched for. The movie page's
// line is cut at its first " [", else its first " <", else before its
// " (year)" or " (first-last)"; the person page's at its first " [".
wxString VideoSearchCut(const wxString& titleLine, bool moviePage);
// The query: the sort key of the cut (lower case, letters and digits, single
// spaces), each space "+", every other byte outside letters and digits of
// its UTF-8 form percent-encoded.
wxString VideoSearchQuery(const wxString& titleLine, bool moviePage);
// site + "/results?search_query=%22" + query + "%22".
wxString VideoSearchAddress(const wxString& site, const wxString& query);

// Percent-encodes text as UTF-8 for a query value: letters, digits and
// "-_.~" stay, a space becomes "+", everything else %XX.
wxString EncodeQueryValue(const wxString& text);
// Whether the text is an http or https address (the only ones opened).
bool IsWebAddress(const wxString& address);
