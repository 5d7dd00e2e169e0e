// The addresses of the icons' web pages and the video-search query.
#include "pages/web_links_logic.h"

#include <gtest/gtest.h>

namespace {

// Checks the addresses built for the web pages and the steps that make a search query from a title
// or a name. The text is first cut before its year, bracket or second title, then reduced to a
// sort key, then percent-encoded. The last test decides which addresses may be opened. It is all
// plain text work, so no page is fetched.
std::string S(const wxString& s) { return std::string(s.utf8_str()); }

TEST(WebLinksTest, fixed_paths_of_the_three_sites)
{
    // The numbers are padded with zeros to seven digits, so 34583 becomes 0034583 and 7 becomes
    // 0000007. The search query is put between %22, an encoded quotation mark, and must arrive
    // encoded already.
    EXPECT_EQ(S(EpisodeGuideAddress("https://guide.test", 1234)), "https://guide.test/show/1234/episode.html");
    EXPECT_EQ(S(ImdbTitleAddress("https://imdb.test", 34583)), "https://imdb.test/title/tt0034583/combined");
    EXPECT_EQ(S(ImdbPersonAddress("https://imdb.test", 7)), "https://imdb.test/name/nm0000007/filmotype");
    EXPECT_EQ(S(VideoSearchAddress("https://videos.test", "rear+window")),
              "https://videos.test/results?search_query=%22rear+window%22");
}

TEST(WebLinksTest, the_title_line_is_cut_before_its_extras)
{
    struct Row {
        const char* tag;
        const char* title;
        // Tells a title, which loses its year, from a person's name, which is cut at a bracket
        // only.
        bool movie;
        const char* cut;
    } rows[] = {
        {"year", "Vertigo (1958)", true, "Vertigo"},
        {"series years", "Breaking Bad (2008-2013)", true, "Breaking Bad"},
        {"second title", "Amelie <Le fabuleux destin> (2001)", true, "Amelie"},
        {"bracket wins wherever the angle stands", "Ran <A> [Kurosawa] (1985)", true, "Ran <A>"},
        {"bracket before the angle", "Ran [x] <A> (1985)", true, "Ran"},
        {"too short for its year", "(1)", true, ""},
        {"person whole", "Grace Kelly", false, "Grace Kelly"},
        {"person bracket", "John Smith [II]", false, "John Smith"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(S(VideoSearchCut(wxString::FromUTF8(r.title), r.movie)), r.cut) << r.tag;
}

TEST(WebLinksTest, the_query_is_the_sort_key_percent_encoded_as_utf8)
{
    // The year is cut first; the key then drops the "&" and the colon, and the blanks left become
    // plus signs.
    EXPECT_EQ(S(VideoSearchQuery("Casablanca (1942)", true)), "casablanca");
    EXPECT_EQ(S(VideoSearchQuery("John Smith [II]", false)), "john+smith");
    EXPECT_EQ(S(VideoSearchQuery("Tom & Jerry: The Movie (1992)", true)), "tom+jerry+the+movie");
    // Whatever the key keeps beyond ASCII goes out as UTF-8 escapes.
    EXPECT_EQ(S(EncodeQueryValue(wxString::FromUTF8("caf\xc3\xa9 & co=1"))), "caf%C3%A9+%26+co%3D1");
    EXPECT_EQ(S(EncodeQueryValue("a/b?c#d")), "a%2Fb%3Fc%23d");
}

TEST(WebLinksTest, only_http_and_https_addresses_open)
{
    // The scheme is matched in any letter case, while a blank or a line feed anywhere refuses the
    // whole address.
    EXPECT_TRUE(IsWebAddress("https://www.imdb.com/title/tt0000001/combined"));
    EXPECT_TRUE(IsWebAddress("HTTP://example.org/"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(IsWebAddress("--help"));
    EXPECT_FALSE(IsWebAddress("https://example.org/a b"));
    EXPECT_FALSE(IsWebAddress("https://example.org/\n--x"));
}

} // namespace
