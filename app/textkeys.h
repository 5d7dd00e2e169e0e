// Text folding and title keys: how titles and names are compared, sorted and
// searched without regard to case, accents, punctuation and articles.
//
// Every function comes twice: on wxString (the program's texts) and, in
// namespace `latin1`, on std::string holding the single-byte ISO 8859-1 text
// that the storages keep (the database builder and the vocabulary code work
// on those bytes). Both give the same result for the same characters.
// Characters are handled by their code (0x00 to 0xFF are the ISO 8859-1
// positions); only the ASCII letters change case.
#pragma once

#include <wx/string.h>

#include <string>

// The word-search bucket of one character: '0'-'9' are 0-9, 'a'-'z' 10-35,
// an accented letter the bucket of its accent group; -1 for anything else
// (upper-case ASCII letters included).
int AlphabetIndex(unsigned ch);
// The bucket of a word's first character; -1 for an empty word.
int WordBucket(const wxString& word);
// A word of the word search is known by its row in its bucket's word list.
inline int MakeWordId(int index, int bucket) { return index * 36 + bucket; }

// The base letter of a lower-case accented letter (and 'b' for the upper-case
// thorn); any other character unchanged.
unsigned FoldAccent(unsigned ch);
// The letter a character of a key or title stands for when the two are
// compared: the base letter of every accent-group member and of the
// ISO 8859-15 letters at 0xA6 to 0xBE; any other character unchanged.
unsigned FoldKeyChar(unsigned ch);

// The text with only its ASCII letters lower-cased, whatever the locale
// (the toolkit's Lower() follows the user's: "AVI" is "avı" in Turkish).
wxString AsciiLower(const wxString& text);

// -1, 0 or 1: code by code after FoldAccent, no case folding.
int CompareFolded(const wxString& a, const wxString& b);

// Splits a trailing ", article" off `title` and returns the article with its
// first letter upper-cased; "" (title unchanged) when there is none.
wxString MoveTitleArticle(wxString& title);
// «Matrix, The» and «The Matrix» become «Matrix, (The)».
wxString BracketTitleArticle(const wxString& title);
// The part before the first ", (", or the whole title.
wxString SplitTitleParen(const wxString& title);
// The title without its article.
wxString SplitTitle(const wxString& title);
// «Matrix, (The) [x]» becomes «The Matrix [x]»; «Avventura, (L')» «L'Avventura».
wxString DisplayTitle(const wxString& title);
// The comparison key: lower case, runs of separators as one blank, no
// leading or trailing blank; accented letters kept.
wxString MakeSortKey(const wxString& text);
// 1 when the key sorts after the title, 0 when the title matches it, -1 when
// the key sorts before it or the title goes on with more words. The title's
// ", (article)" and " [...]" parts are ignored. Every text matches its own key.
int CompareKeyToTitle(const wxString& key, const wxString& title);
// Media names compared as a vocabulary finds its entries, by sort key: a
// store's "Blu-ray" is the collection's "BLU-RAY", "HD DVD" is "HD-DVD".
bool MediaNameIs(const wxString& name, const wxString& standard);
// Whether the name's key begins with the prefix's key and a blank (the
// prefix "DVD" for "DVD R2" and "dvd r2"): the rest is then the name past
// the prefix and its blank or dash.
bool MediaNameHasPrefix(const wxString& name, const wxString& prefix);

namespace latin1 {

int AlphabetIndex(char ch);
int WordBucket(const std::string& word);
int CompareFolded(const std::string& a, const std::string& b);
std::string MoveTitleArticle(std::string& title);
std::string BracketTitleArticle(const std::string& title);
std::string SplitTitleParen(const std::string& title);
std::string SplitTitle(const std::string& title);
std::string DisplayTitle(const std::string& title);
std::string MakeSortKey(const std::string& text);
int CompareKeyToTitle(const std::string& key, const std::string& title);

// The stored bytes as a wxString and back. A character of ISO 8859-1 is its
// own byte; any other (and the byte 0x1A itself) is written as the escape
// 0x1A "U+" <4 to 6 upper-case hex digits> 0x1A, "\x1AU+20AC\x1A" for "€",
// so that every character comes back and a text of ISO 8859-1 alone keeps
// exactly its bytes (docs/collection-file.md). Reading takes only that exact
// spelling as an escape; any other 0x1A stands for itself.
wxString ToWx(const std::string& bytes);
// The same for a string column's value as the storage library gives it.
wxString ToWx(const char* bytes);
std::string FromWx(const wxString& text);
// The text's ISO 8859-1 characters with '?' for every other one: for keys
// that are compared with the movie database's texts, never for storing.
std::string FromWxLossy(const wxString& text);

} // namespace latin1
