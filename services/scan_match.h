// The disk scan's matching: a scanned name (a video file's name without its
// extension, or the name of the folder that holds a disc's files) turned
// into a movie of the movie database, or into none.
//
// A wrong match becomes an owned video of a movie the user does not have,
// while a name left unmatched is listed in the report for the user to deal
// with: so a movie is taken only when its title accounts for the whole name.
// The release tags that files carry (picture size, source, codec, audio,
// group, edition, box-set words, bracketed parts that hold a year, a group
// or a site) are cut first; every word left must then be a word of the
// title, its year (one off at most), a sequel number or an episode marker,
// and the words of the title before its subtitle must all be in the name.
// Of the titles that pass, the one the name fits best is taken (all its
// words in the name before any kind, then a film before a series, its year,
// fewest words of its own left out, the article), then the most voted; two
// that fit alike give none. A series is taken only for a name that names
// one of its episodes (not its title alone, nor a season), unless the name
// is a disc folder's.
//
// A name of one word and nothing else (no year, no release group, no disc
// folder; a quality or edit word such as "HD" or "final", in brackets or
// not, says nothing) is what people call their own clips ("wedding",
// "dog"): when that word is one of everyday speech, it gives a film only
// when the film is well known (its votes, or for a film without votes those
// of its director's other films), and is said to be such a word even when
// several films fit it alike. A box set, which no one movie stands for, is
// said to be one. A series episode spelled out
// ("Mad Men Season 1 Episode 4") is read as S01E04 is, unless a film's title
// holds those words.
//
// The candidates come from the title word index (TitleWordIndex,
// TitleSuggestionWords, TitleWordRows): the titles holding the name's words
// in sequence, and every title holding the name's rarest word.
//
// Everything here only reads the movie database, which nobody changes after
// it is bound, so a matcher may run on a worker thread; a ScanMatcher itself
// is not shared between threads (one per scan, or per thread). The caller
// records the result.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// A name as the matching sees it. Texts are ISO 8859-1 bytes, as the movie
// database keeps its words.
struct ScannedNameKey {
    // "" or the leading article's key followed by one blank: "the ", "l ".
    std::string m_Article;
    // Lower-case words joined by single blanks (MakeSortKey's form), the
    // article taken off, "&" read as "and", "½" as "1 2", a trailing roman
    // numeral from II to VIII as its digit ("½" glued to a digit stays, as
    // the titles keep "9½").
    std::string m_Key;
    // Other readings of the key, tried when the index does not hold all of
    // m_Key's words in sequence: the trailing number written the other way
    // (a roman numeral for its digit and back: "rocky ii" for "rocky 2"),
    // and "&" taken as the separator that titles stored with it have
    // ("fast furious" for "fast and furious").
    std::vector<std::string> m_Alternatives;
};

// Normalises a scanned name: the article, "&", "½", "æ", "spiderman", the
// "complete ..." and "best of ..." cuts and the trailing roman numeral, with
// the alternative readings. A letter followed by a combining accent counts
// as the accented letter, and "’" as "'".
ScannedNameKey NormaliseScannedName(const wxString& name);

// What the word pass found for a key.
struct ScannedWordPass {
    // The leading words of the key that the index holds in sequence, joined
    // by single blanks ("" when the first word is not in the index).
    std::string m_Matched;
    // How many words m_Matched holds.
    int m_MatchedWords = 0;
    // Movie rows whose titles hold m_Matched's words as consecutive words,
    // in posting order, each once; when the name's second word is not in
    // the index or follows the first in no title, every movie holding the
    // first word, once per posting (so a row may stand twice). A word stands
    // for every index word that folds to it ("deja" and "déjà").
    std::vector<int> m_Candidates;
};

// Where a scanned name comes from: a video file's name, or the name of the
// folder that holds a disc's files (which says by itself that the item is a
// bought disc, not a clip of one's own).
enum class ScannedNameSource { File, DiscFolder };

// Why a name gave no movie: the report lists it beside the file.
struct ScanMatchNote {
    wxString m_Reason; // "" when a movie was found
};

// The reasons a name gives no movie, in the report's words.
extern const char* const ScanNoTitleReason;      // no title fits the name
extern const char* const ScanTiedReason;         // several fit it alike
extern const char* const ScanEverydayWordReason; // one everyday word, no well-known film
extern const char* const ScanSeriesReason;       // a series without an episode
extern const char* const ScanBoxSetReason;       // a box set of several films
extern const char* const ScanDashReason;         // begins with a dash
extern const char* const ScanNoWordReason;       // no word at all
extern const char* const ScanProgramNameReason;  // "untitled", "output", "video"

struct ScannedNameReading; // a name as the check against a title reads it

class ScanMatcher {
public:
    // Reads the movie database bound when it is first used.
    ScanMatcher();
    ~ScanMatcher();
    ScanMatcher(const ScanMatcher&) = delete;
    ScanMatcher& operator=(const ScanMatcher&) = delete;

    // The movie row the name stands for; 0 when none, with the reason in
    // `note`.
    int Match(const wxString& name, ScanMatchNote* note = nullptr,
              ScannedNameSource source = ScannedNameSource::File);

    // The titles holding the key's words in sequence (public for the tests).
    ScannedWordPass WordPass(const std::string& key);

    // The (bucket, row) of an index word, compared with accents folded (the
    // first of them when several fold alike); false when the index does not
    // hold it.
    bool FindWord(const std::string& word, int& bucket, int& row);
    // Every row of the bucket whose word folds to the same text as `word`,
    // in the bucket's chain order.
    bool FindWordRows(const std::string& word, int& bucket, std::vector<int>& rows);

private:
    int BestMovie(const wxString& name, ScannedNameReading& reading);
    void AllPostings(ScannedWordPass& pass, int bucket, const std::vector<int>& rows);


    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// One name matched by a matcher of its own (each call reads the index
// anew: a scan of many names keeps one ScanMatcher instead).
int MatchScannedName(const wxString& name);
