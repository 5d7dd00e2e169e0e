// Result lists as text, the notes splitter and the export of a list.
#include "search/print_text.h"

#include "app/collection.h"
#include "app/file_ops.h"
#include "app/format.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/textkeys.h"
#include "search/result_sentence.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const wxString kIndent = "   ";

// The longest typed name, in bytes of the file system's encoding: with the
// extension or note number and the temporary name's extras it still fits in
// one file name.
constexpr size_t kMaxNameBytes = 200;

// The year as FormatNumberOrUnknown writes it, without a format pass.
void AppendYear(wxString& out, int year)
{
    if (year == 0)
        out.append(L"????");
    else
        AppendDecimal(out, year);
}

// The capital of a to z and of the Latin-1 small letters but the division
// sign and y with diaeresis (whose capital lies outside Latin-1); any other
// character as it is.
wxUniChar CapitalLetter(wxUniChar letter)
{
    const unsigned c = static_cast<unsigned>(letter.GetValue());
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return wxUniChar(c - 0x20);
    return letter;
}

// Wide literals throughout: a narrow one would go through the locale's
// conversion on every line of a list of half a million movies.
void AppendMovieLine(wxString& out, const PrintMovie& movie)
{
    const size_t first = out.length();
    out.append(movie.m_Title);
    if (!movie.m_Title.empty())
        out[first] = CapitalLetter(movie.m_Title[0]);
    out.append(L" (");
    AppendYear(out, movie.m_Year);
    out.append(L")\n");
}

wxString BackLink(const wxString& name, int note)
{
    return wxString::Format("<A HREF=\"%s%03d\" NOPUSH><</A>", name, note);
}

wxString ForwardLink(const wxString& name, int note)
{
    return wxString::Format("<A HREF=\"%s%03d\" NOPUSH>></A>", name, note);
}

} // namespace

PrintGrouping MovieListGrouping(int listCode, int ratingValue)
{
    if (listCode == 10)
        return PrintGrouping::ByBorrower;
    if (listCode == 11 && (ratingValue == 2 || ratingValue == 3))
        return PrintGrouping::ByRating;
    return PrintGrouping::Plain;
}

wxString CapitalizedTitle(const wxString& title)
{
    if (title.empty())
        return title;
    wxString shown = title;
    shown[0] = CapitalLetter(shown[0]);
    return shown;
}

PrintMovie ReadPrintMovie(int movieRow)
{
    PrintMovie movie;
    if (movieRow <= 0 || movieRow >= MovieTable.GetSize())
        return movie;
    c4_RowRef row = MovieTable[movieRow];
    movie.m_Title = latin1::ToWx(col::Title(row));
    movie.m_Year = col::Year(row);
    if (movieRow < MovieRecordIndex.GetSize()) {
        const int record = col::RowId(MovieRecordIndex[movieRow]);
        if (record > 0 && record < CollectionMovieCount) {
            c4_RowRef r = MovieRecord(record);
            movie.m_Borrower = latin1::ToWx(col::LoanBorrower(r));
            movie.m_LoanDate = col::LoanDate(r);
            movie.m_FlagWord = col::FlagWord(r);
        }
    }
    return movie;
}

wxString BuildMovieListText(const wxString& sentence, int count, const std::function<PrintMovie(int)>& movieAt,
                            PrintGrouping grouping)
{
    wxString out = sentence + "\n";
    out.reserve(out.length() + static_cast<size_t>(count > 0 ? count : 0) * 32);
    wxString previousBorrower;
    int previousDate = 0;
    int previousRating = -1;
    // A plain list is set off from the sentence by an empty line; an empty
    // list is the sentence alone.
    if (grouping == PrintGrouping::Plain && count > 0)
        out << "\n";
    for (int i = 0; i < count; ++i) {
        const PrintMovie movie = movieAt(i);
        if (grouping == PrintGrouping::ByBorrower) {
            if (movie.m_Borrower != previousBorrower)
                out << "\n" << movie.m_Borrower << "\n" << kIndent << FormatDate(movie.m_LoanDate) << "\n";
            else if (movie.m_LoanDate != previousDate)
                out << kIndent << FormatDate(movie.m_LoanDate) << "\n";
            previousBorrower = movie.m_Borrower;
            previousDate = movie.m_LoanDate;
            out << kIndent;
        } else if (grouping == PrintGrouping::ByRating) {
            const int rating = movie.m_FlagWord % 8 - 1;
            // A rated list holds rated movies only; a movie whose rating
            // was taken away since the search is listed under no word.
            if (rating != previousRating && rating >= 0 && rating < 7)
                out << "\n" << RatingWords[rating] << "\n";
            previousRating = rating;
            out << kIndent;
        }
        AppendMovieLine(out, movie);
    }
    out.RemoveLast();
    return out;
}

std::vector<ExportNote> SplitIntoNotes(const wxString& text, const wxString& name)
{
    std::vector<ExportNote> notes;
    const size_t length = text.length();
    size_t start = 0;
    for (int k = 0; start < length; ++k) {
        wxString head;
        if (k >= 1)
            head << BackLink(name, k - 1) << "\r";
        const size_t room = kNoteMaxLength - head.length();
        ExportNote note;
        note.m_FileName = wxString::Format("%s%03d", name, k);
        if (length - start <= room) {
            note.m_Text = head + text.Mid(start);
            start = length;
        } else {
            const wxString tail = "\r" + ForwardLink(name, k + 1);
            // The body ends before a line feed at index `room - tail` or
            // earlier; without one the note is filled and the text goes on
            // in the next note from where it was cut.
            const size_t bodyRoom = room - tail.length();
            const size_t feed = text.rfind('\n', start + bodyRoom);
            size_t bodyEnd, next;
            if (feed != wxString::npos && feed >= start) {
                bodyEnd = feed;
                next = feed + 1;
            } else {
                bodyEnd = start + bodyRoom;
                next = bodyEnd;
            }
            note.m_Text = head + text.Mid(start, bodyEnd - start) + tail;
            start = next;
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

bool ExportNameAcceptable(const wxString& name, wxString* error)
{
    auto refuse = [error](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (name.empty())
        return refuse("The file has no name: type a name for it.");
    for (wxUniChar c : name)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7F)
            return refuse("The name holds a line break, a tab or another control character: type a file name "
                          "on one line.");
    if (name.find('/') != wxString::npos || name.find('\\') != wxString::npos) {
        if (error)
            *error = wxString::Format("The name \"%s\" holds a folder separator: type a file name only.", name);
        return false;
    }
    // ".txt", "..txt" or ".list000" would be hidden files that the folder
    // opened afterwards does not show.
    if (name[0] == '.')
        return refuse(wxString::Format("The name \"%s\" starts with a dot, which would make a hidden file: "
                                       "type a name that starts with a letter or a digit.",
                                       name));
    if (std::strlen(name.fn_str()) > kMaxNameBytes) {
        if (error)
            *error = wxString::Format("The name is too long for a file name: at most %d characters.",
                                      static_cast<int>(kMaxNameBytes));
        return false;
    }
    return true;
}

ExportOutcome ExportListText(const wxString& folder, const wxString& name, const wxString& text, ExportKind kind)
{
    ExportOutcome outcome;
    if (!ExportNameAcceptable(name, &outcome.m_Error))
        return outcome;
    if (!MakeDirs(folder)) {
        outcome.m_Error = wxString::Format("The folder %s cannot be made: %s", folder, ErrnoText());
        return outcome;
    }
    const wxString base = folder.EndsWith("/") ? folder : folder + "/";
    auto write = [&](const wxString& path, const wxString& content) {
        const wxScopedCharBuffer utf8 = content.utf8_str();
        const std::string bytes(utf8.data(), utf8.length());
        wxString why;
        if (WriteFileAtomically(path, bytes, &why) == ReplaceResult::Failed) {
            outcome.m_Error = wxString::Format("The list could not be written: %s", why);
            return false;
        }
        return true;
    };
    if (kind == ExportKind::TextFile) {
        const wxString path = base + name + ".txt";
        if (!write(path, text))
            return outcome;
        outcome.m_Open = path;
    } else {
        for (const ExportNote& note : SplitIntoNotes(text, name)) {
            if (!write(base + note.m_FileName, note.m_Text))
                return outcome;
        }
        outcome.m_Open = folder;
    }
    outcome.m_Written = true;
    return outcome;
}

wxString ExportFolderCaption(const wxString& folder, const wxString& home, int width,
                             const std::function<int(const wxString&)>& measure)
{
    wxString shown = folder.EndsWith("/") ? folder : folder + "/";
    const wxString homeSlash = home.EndsWith("/") ? home : home + "/";
    if (home.length() > 1 && shown.StartsWith(homeSlash))
        shown = "~/" + shown.Mid(homeSlash.length());
    if (measure(shown) <= width)
        return shown;
    // The folder itself stays whole, and as much of the path's beginning as
    // fits stands before it: the caption names both the folder and where
    // it lies.
    const size_t lastStart = shown.find_last_of('/', shown.length() >= 2 ? shown.length() - 2 : 0);
    const wxString last = lastStart == wxString::npos ? shown : shown.Mid(lastStart);
    const wxString head = lastStart == wxString::npos ? wxString() : shown.Left(lastStart);
    size_t keep = 0, low = 0, high = head.length();
    while (low <= high) {
        const size_t mid = (low + high) / 2;
        if (measure(head.Left(mid) + "..." + last) <= width) {
            keep = mid;
            low = mid + 1;
        } else if (mid == 0) {
            break;
        } else {
            high = mid - 1;
        }
    }
    return head.Left(keep) + "..." + last;
}

int ExportNameBoxX(int captionWidth)
{
    return std::clamp(captionWidth + 15, ExportNameBoxLeast, ExportNameBoxMost);
}
