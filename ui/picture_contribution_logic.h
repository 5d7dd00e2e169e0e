// What a click on a missing picture in contribute mode does, apart from the
// windows: the kind of picture a suggested file name stands for, its search
// text, the picture-search addresses to open for it, and the name cleaned
// for the clipboard.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

enum class ContributionKind { Person, Movie, Character };

// The kind of picture and its search text, not yet escaped.
struct ContributionSearch {
    ContributionKind m_Kind = ContributionKind::Character;
    wxString m_Text;
};

// Reads a suggested file name. A name ending in "[", seven digits and
// "].jpg" is a person's ("Name [0000003].jpg") or, when it holds ") [", a
// movie's ("Title (1958) [0000002].jpg", a two-year period such as
// "(1989-1993)" dropped the same way); any other name, a short one included,
// is a character's ("Title (1958) _ Name [...].jpg"), searched up to its
// first " (".
ContributionSearch ClassifyContributionName(const wxString& name);

// The text that stands for the searched words in the address lines:
// "tobin+wesler", "the+abyss" or "true+lies".
wxString ContributionExampleText(ContributionKind kind);

// Percent-encodes a search text for a query value: a blank becomes "+",
// letters, digits and "-._~" stay, every other byte of its UTF-8 form
// becomes "%XX". No name can thus end the value or add a parameter, a path
// or a fragment to the address it goes into.
wxString EscapeSearchWords(const wxString& text);

// The seven built-in address lines: two for persons, three for movies, two
// for characters.
wxString BuiltInContributionList();

// The address lines in use and where they came from.
struct ContributionList {
    wxString m_Text;    // the lines, one address a line
    wxString m_Path;    // the "contrib.txt" found, empty when there is none
    wxString m_Problem; // why the file found was not used (the built-in lines were), else empty
};

// The folders searched for "contrib.txt", in order: the program's folder,
// then (once the data roots are known) the user's and the shared data root.
std::vector<wxString> ContributionListFolders();

// The first "contrib.txt" of the folders (each with or without a trailing
// separator), read as UTF-8 with or without a byte-order mark. When none
// exists, or the one found cannot be read, is no regular file, is larger
// than 1 MB or is not UTF-8, the built-in lines serve (and m_Problem says
// what was wrong with the file).
ContributionList ReadContributionList(const std::vector<wxString>& folders);
// The text of a "contrib.txt": its bytes after an optional UTF-8 byte-order
// mark, as strict UTF-8; false when they are not.
bool DecodeContributionBytes(std::string bytes, wxString& text);

// At most this many searches of a kind are opened by one click: a list of
// thousands of lines must not start thousands of browsers.
constexpr size_t kMaxContributionSearches = 10;

// The addresses to open for already escaped search words: each line (ended
// by a line feed, a carriage return before it ignored) that starts with
// "http://" or "https://" and holds the example text exactly once, with the
// example text replaced by the words, the first kMaxContributionSearches of
// them. Nothing for empty words. Such a line that holds a control character
// (U+0000-001F, U+007F-009F) or a format character (utf8::IsFormatCharacter)
// is skipped: a NUL would cut the address the browser gets, a right-to-left
// override would show another address than the one opened, and none of them
// is part of an address. `skippedLines`, when
// given, receives the numbers (from 1) of the lines skipped so.
std::vector<wxString> ContributionAddresses(const wxString& list, const wxString& example, const wxString& words,
                                            std::vector<size_t>* skippedLines = nullptr);

// The suggested name as a file name: "????" (an unknown year) becomes
// "----", and every ':', '?', '<', '>', '*', '\', '/', '|' and '"' goes.
wxString CleanContributionFileName(const wxString& name);

// What the contribution does to the desktop; the window part gives the
// browser, the clipboard and the main window, tests give recorders. Each
// answers false when it failed.
struct ContributionEffects {
    std::function<bool(const wxString& address)> m_OpenAddress;
    std::function<bool(const wxString& text)> m_SetClipboardText;
    std::function<void()> m_Iconize;
};

struct ContributionOutcome {
    std::vector<wxString> m_Opened; // the addresses the browser took, in order
    std::vector<size_t> m_SkippedLines; // lines of the kind left out for a control character (each said in the log)
    wxString m_ClipboardText;
    bool m_BrowserFailed = false;   // an address was refused or the browser did not start
    bool m_ClipboardFailed = false;
};

// The whole contribution step for the suggested name: opens the searches of
// its kind, puts the cleaned name on the clipboard and iconizes the window.
// A line of its kind skipped for a control character is said in the log,
// with the file's path and the line's number.
// `lastCharacterSearch` holds the search words of the last character
// contribution: the same character twice in a row opens its pages only the
// first time.
ContributionOutcome ContributePicture(const wxString& name, wxString& lastCharacterSearch,
                                      const ContributionList& list, const ContributionEffects& effects);
