// Result lists as plain text, and the export of such a text: one text file,
// or a series of linked notes for a portable music player, written in the
// Export folder. Built without a window: the export panel only gathers the
// name and the choice of output.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// One movie of a result list, as the list text writes it.
struct PrintMovie {
    wxString m_Title;
    int m_Year = 0;
    wxString m_Borrower; // of a loaned movie
    int m_LoanDate = 0;  // date value
    int m_FlagWord = 0;  // the record's flag word; rating in bits 0 to 2
};

// How a movie list is laid out: the loaned list under borrowers and loan
// dates, a rated list under rating words, anything else one line a movie.
enum class PrintGrouping { Plain, ByBorrower, ByRating };

// The grouping of the filter search's list: candidate list 10 (loaned) by
// borrower, 11 (rated) by rating when the rating filter is "rated" (2) or
// "positively rated" (3).
PrintGrouping MovieListGrouping(int listCode, int ratingValue);

// The movie of that MovieTable row with its record's loan and flags, from
// the open movie database and collection. A row outside the table gives an
// empty movie.
PrintMovie ReadPrintMovie(int movieRow);

// The list text: the sentence, an empty line, then the movies in order,
// grouped as asked; no line feed at the end.
wxString BuildMovieListText(const wxString& sentence, int count, const std::function<PrintMovie(int)>& movieAt,
                            PrintGrouping grouping);

// A title as a list shows it: its first letter in upper case.
wxString CapitalizedTitle(const wxString& title);

// ---------------------------------------------------------------------------
// Notes.

// The most characters a note may hold, its links included.
constexpr int kNoteMaxLength = 4000;

// One note: its file name (the typed name and its number, "%03d") and its
// text.
struct ExportNote {
    wxString m_FileName;
    wxString m_Text;
};

// Cuts the text into notes of at most kNoteMaxLength characters each, links
// included: each note but the last ends at a line feed (which is dropped)
// followed by a carriage return and a link to the next; each note but the
// first starts with a link back and a carriage return. A stretch with no line
// feed is cut where the note is full. An empty text gives no note.
std::vector<ExportNote> SplitIntoNotes(const wxString& text, const wxString& name);

// ---------------------------------------------------------------------------
// Export.

enum class ExportKind { TextFile, Notes };

struct ExportOutcome {
    bool m_Written = false;
    wxString m_Open;  // the file (text file) or the folder (notes) to open
    wxString m_Error; // when not written: what failed and why
};

// Checks a typed name: an empty name, one that starts with a dot (a hidden
// file), one holding a control character (a line break, a tab) or a path
// separator, or one too long for a file name with its extension or note
// number, is refused with the reason.
bool ExportNameAcceptable(const wxString& name, wxString* error);

// The Export folder as the export panel names it before the file-name box:
// the path with a trailing "/" and the home folder written "~"; when it does
// not fit `width` (measure gives a text's width), the last folder stays
// whole after "..." and as much of the path's beginning as fits.
wxString ExportFolderCaption(const wxString& folder, const wxString& home, int width,
                             const std::function<int(const wxString&)>& measure);

// Where the export panel's file-name box begins, for a folder caption of
// that width: the panel widens so that the whole folder shows, within
// bounds (the caption is cut past the widest).
constexpr int ExportNameBoxLeast = 210;
constexpr int ExportNameBoxMost = 620;
int ExportNameBoxX(int captionWidth);

// Writes the text in the folder (made with its parents when missing): as
// "<name>.txt", or as the notes "<name>000", "<name>001", ... Every file is
// written whole or not at all (temporary file, sync, rename). On failure
// nothing is to be opened and the error names the file and the reason.
ExportOutcome ExportListText(const wxString& folder, const wxString& name, const wxString& text, ExportKind kind);
