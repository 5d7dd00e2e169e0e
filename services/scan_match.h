// The disk scan's matching: a scanned name (a video file's name without its
// extension, or the name of the folder that holds a disc's files) turned
// into a movie of the movie database, or into none.
//
// The name is first normalised into an optional leading article and a key
// of lower-case words; the key is then walked word by word through the title
// word index (TitleWordIndex, TitleSuggestionWords, TitleWordRows), keeping
// the movies whose titles hold the words found so far as consecutive words;
// one movie is finally picked from those by how their titles begin, by a
// year written in the name, by further title words found in the name and by
// their IMDb votes.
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
    // numeral from II to VIII as its digit.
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
    // first word, once per posting (so a row may stand twice).
    std::vector<int> m_Candidates;
    // When m_Candidates holds every posting of one word (the name's first
    // word alone), that word's id, else 0; then whether each movie stands
    // once (the key had no other word) or once per posting.
    int m_AllPostingsOf = 0;
    bool m_OncePerMovie = false;
};

class ScanMatcher {
public:
    // Reads the movie database bound when it is first used.
    ScanMatcher();
    ~ScanMatcher();
    ScanMatcher(const ScanMatcher&) = delete;
    ScanMatcher& operator=(const ScanMatcher&) = delete;

    // The movie row the name stands for; 0 when none. Of the key and its
    // alternatives, the reading that leaves fewest of its words unmatched
    // is chosen; on a tie the first that gives a movie.
    int Match(const wxString& name);

    // The two stages of Match, public for the tests.
    ScannedWordPass WordPass(const std::string& key);
    int Choose(const ScannedNameKey& name, const ScannedWordPass& pass);

    // The (bucket, row) of an index word, compared with accents folded;
    // false when the index does not hold it.
    bool FindWord(const std::string& word, int& bucket, int& row);

private:
    // The candidates whose titles begin with the match, and those equal to
    // it with and without the article.
    struct SortedCandidates {
        std::vector<int> starts, exactWhole, exactBare;
    };
    int Choose(const ScannedNameKey& name, const ScannedWordPass& pass, const SortedCandidates& sorted);
    void AllPostings(ScannedWordPass& pass, int bucket, int row);

    // The movie a chosen one gives way to (one title of the index that
    // several entries share).
    int Preferred(int movie, const ScannedWordPass& pass);

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// One name matched by a matcher of its own (each call reads the index
// anew: a scan of many names keeps one ScanMatcher instead).
int MatchScannedName(const wxString& name);
