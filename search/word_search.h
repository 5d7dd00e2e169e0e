// The title and name word search, apart from any window: the levels of
// chosen words over the word index of the movie database, the suggestions of
// each level, the matching of typed text, the choice of a word and the
// taking back of words. The search box (CInput), its suggestion list
// (CInputPopdown) and the result grid show what this computes; the main
// window's type-ahead drives it.
//
// Levels: the level is the number of chosen words. Level 0 suggests every
// word of the first typed character's bucket and shows the whole list;
// level 1 shows the items whose text holds the first chosen word and
// suggests the words that follow it; each further level narrows the items to
// those holding the chosen words in sequence. Every level keeps its lists
// until it is reached again by a choice, so taking a word back only binds
// the lists of the lower level.
//
// Threads: the level-0 suggestion list is a row list (app/row_list.h) that a
// suggestion pass fills on a worker while the GUI thread reads it. Readers
// here never read past its published count: a match that needs rows not yet
// published is left pending (MatchResult::Pending) and resumed by
// ContinueMatch when more rows came; it ends once the rows are there or once
// no more can come (the pass ended, stopped or was made stale). Everything
// else runs on the GUI thread.
#pragma once

#include "app/row_list.h"
#include "storage/mk4.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The texts of a search box, which the search box shows.
struct SearchBoxTexts {
    wxString m_Chosen;     // the chosen words, joined by single blanks
    wxString m_Typed;      // the word being typed
    wxString m_Completion; // the rest of the selected suggestion after m_Typed
    int m_WordCount = 0;   // chosen words: the level

    void ClearTexts()
    {
        m_Chosen.clear();
        m_Typed.clear();
        m_Completion.clear();
        m_WordCount = 0;
    }
};

enum class MatchResult {
    Matched,  // an entry begins with the text: it is selected
    NoMatch,  // none does: the ding, nothing changed
    Pending,  // the rows that could match are not published yet
};

// What a choice did.
struct ChooseResult {
    bool m_Refused = false;     // nothing chosen (the ding): no such entry, or the last level
    int m_Level = 0;            // the new level
    int m_FirstResult = -1;     // the row id of the first result, -1 none
    bool m_HasSuggestions = false;
};

// What Backspace or Escape did.
struct TakeBackResult {
    bool m_Acted = false;          // false: an empty box, nothing to take back
    bool m_LevelChanged = false;   // a chosen word was taken back
    int m_Level = 0;               // the level now
    bool m_HideList = false;       // the suggestion list is hidden
    bool m_ShowAll = false;        // the grid shows the whole list again (level 0)
    MatchResult m_Match = MatchResult::Matched; // of the suggestions shown again
};

// Where a word search reads: one kind's three word-index views of 36 bucket
// rows, and how an item's texts are keyed.
class WordSearch {
public:
    static constexpr int kLevelCount = 20;
    static constexpr int kFirstWords = 6; // read at once; the rest by a pass

    // Starts the suggestion pass of a bucket into the level-0 list and
    // returns the bucket's word count (StartSuggestions of services/thread.h).
    using Level0Starter = std::function<int(bool movies, int bucket)>;

    WordSearch(bool movies, RowList& level0, Level0Starter starter);

    bool ListsMovies() const { return m_Movies; }

    // ---- Level 0 ---------------------------------------------------------
    // Builds level 0 for the first typed character (a digit or a lower-case
    // letter, accents folded or not): the bucket's words in alphabetical
    // order, the first six at once, the rest by the suggestion pass.
    void StartSearch(wxUniChar c);
    // No suggestions at all (a search started to show the whole list).
    void ClearSuggestions();

    // ---- The bound suggestion list --------------------------------------
    int Level() const { return m_BoundLevel; }
    // Entries of the bound list: at level 0 the bucket's word count, which
    // the pass may still be publishing.
    int RowCount() const { return m_RowCount; }
    // Entries readable now.
    int AvailableRows() const;
    // True once `needed` entries are readable or no more can come.
    bool RowsReady(int needed) const;
    // Whether the level-0 pass may still publish entries.
    bool Filling() const;
    // The entry's text by the form of its level ("" when not readable).
    wxString EntryText(int index) const;
    // Level 0: a word row of the search bucket; level 1: a word id; -1 else.
    int EntryWordRef(int index) const;

    // ---- Typed text ------------------------------------------------------
    // Selects the first entry from m_MatchStart that begins with t and sets
    // the box's typed text and completion; NoMatch changes nothing. Pending:
    // the entries published so far do not match but more are coming; call
    // ContinueMatch when they came (HasPendingMatch until it ends).
    MatchResult ShowSuggestions(const wxString& t, SearchBoxTexts& box);
    MatchResult ContinueMatch(SearchBoxTexts& box);
    bool HasPendingMatch() const { return m_Pending; }
    const wxString& PendingText() const { return m_PendingText; }
    void CancelPendingMatch() { m_Pending = false; }

    // ---- Choosing and taking back ----------------------------------------
    // Chooses entry n of the bound list as the next word and builds the next
    // level's results and suggestions. Refused for an entry not readable
    // and for a twentieth word (the levels end at 19).
    ChooseResult Choose(int n, SearchBoxTexts& box);
    // Backspace (escape false) or Escape on the box.
    TakeBackResult TakeBack(bool escape, SearchBoxTexts& box);

    // The results of a level from 1 (level 0 is the whole ordered list).
    RowList& Results(int level) { return *m_Results[level]; }
    int ResultCount(int level) const { return level > 0 ? m_Results[level]->Count() : -1; }

    // ---- Suggestion list state (the window reads and writes them) ---------
    int m_Selected = -1;   // the selected entry, -1 none
    int m_MatchStart = 0;  // the entry from which typed text is matched
    int m_FirstRow = 0;    // the first entry shown (set by a match)

    // The search state.
    int m_SearchBucket = -1;
    int m_FirstWordRow = 0;
    int m_SecondWordBucket = 0;
    int m_SecondWordIndex = 0;

    // ---- Helpers, public for the tests -----------------------------------
    // The key of an item and its second key ("" none): movies the display
    // title's key and the second title's; persons the name's key twice.
    void ItemKeys(int item, std::string& key, std::string& second) const;
    // The first position where `chosen` stands as whole words in the item's
    // key (accents folded, and the second title's key joined, when it is not
    // there as written), with the key it was found in; npos when not found.
    size_t FindChosen(int item, const std::string& chosen, std::string& key) const;
    // Ascending by code units, every text once.
    static void SortSuggestions(std::vector<std::string>& texts);

private:
    struct LevelLists {
        std::vector<int> m_Refs;          // level 1: word ids
        std::vector<std::string> m_Texts; // levels 2 and up (ISO 8859-1)
    };

    c4_View Words(int bucket) const;   // the bucket's word list (WordText, FollowersHead)
    c4_View Index(int bucket) const;   // (Next, ItemsHead)
    c4_View Rows(int bucket) const;    // (Ref or PersonRef, ItemNext, FollowerId, FollowerNext)
    int ItemOf(const c4_View& rows, int r) const;
    std::string WordOfId(int id) const;
    std::string WordAt(int bucket, int row) const;
    std::string EntryBytes(int index) const;
    void BindLevel(int level);
    int LevelRowCount(int level) const;
    MatchResult MatchFrom(int from, const wxString& t, SearchBoxTexts& box);
    void Selected(int f, const wxString& t, SearchBoxTexts& box);

    void FillFollowers();
    void FillFromWord();
    void NarrowBySecondWord(const std::string& chosen);
    void NarrowByNextWord(int level, const std::string& chosen);
    static std::string NextWordAfter(const std::string& key, size_t p, size_t length);
    void FinishResults(int level, const std::vector<int>& rows);

    bool m_Movies;
    RowList& m_Level0;
    Level0Starter m_Starter;
    int m_Level0Count = 0;
    int m_BoundLevel = 0;
    int m_RowCount = 0;
    LevelLists m_Levels[kLevelCount];
    std::unique_ptr<RowList> m_Results[kLevelCount];

    bool m_Pending = false;
    wxString m_PendingText;
    int m_PendingFrom = 0;
};

// The two searches of the program (titles over TitleSuggestionLevel0, names
// over NameSuggestionLevel0), made on first use.
WordSearch& TitleWordSearch();
WordSearch& NameWordSearch();

// Whether typed text t matches an entry's text: for every position of t the
// entry has a character there that equals it, or that is not an ASCII
// lower-case letter and whose accent group's base letter equals it.
bool EntryBeginsWith(const wxString& entry, const wxString& t);
