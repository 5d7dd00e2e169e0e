// The picture contribution's rules: classifying the suggested name, the
// address lines and their filter, and the clipboard name.
#include "ui/picture_contribution_logic.h"

#include "app/file_ops.h"
#include "app/paths.h"
#include "app/utf8.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "[", seven digits and "].jpg": the end of a movie's or a person's name.
constexpr size_t kRowEndingLength = 13;

// A file longer than this is no list of addresses (a mistaken file, or a
// device named "contrib.txt"), and is not read whole.
constexpr size_t kMaxListBytes = 1024 * 1024;

// A failed find passes npos, which is cut down to the length, so text without the searched part
// comes back whole.
wxString LeftPart(const wxString& text, size_t end) { return text.Left(std::min(end, text.length())); }

// The movie's title out of "Title (1958) [...]" or "Title (1989-1993) [...]",
// with the close of the year at `close`; anything too short to hold the
// parentheses yields nothing rather than a read before the name's start.
wxString MovieTitleBefore(const wxString& name, size_t close)
{
    // In "Title (1958) [" the ")" is at 11 and "(" at 6, so Left(5) gives "Title". In "Title
    // (1989-1993) [" the ")" is at 16 and 16 - 5 hits the dash, so the longer form applies: 16 -
    // 11 = 5. The size tests come first because an unsigned subtraction would wrap around.
    if (close >= 5 && name[close - 5] == '(')
        return close >= 6 ? name.Left(close - 6) : wxString();
    return close >= 11 ? name.Left(close - 11) : wxString();
}

bool StartsWithWebScheme(const wxString& line)
{
    // Eight characters are enough for the longer scheme. The line must begin with it, so notes,
    // blank lines and indented addresses are passed over.
    const wxString lower = line.Left(8).Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

// A control character, or an invisible format character (a right-to-left
// override would show another address than the one opened).
bool HoldsControlCharacter(const wxString& line)
{
    for (wxUniChar c : line) {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || utf8::IsFormatCharacter(code))
            return true;
    }
    return false;
}

size_t CountOccurrences(const wxString& text, const wxString& part)
{
    size_t count = 0;
    // Moves on by the whole part, so overlapping matches are not counted. `part` must not be empty
    // or the search would never advance; ContributionAddresses returns early for an empty example.
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}

// Missing lets ReadContributionList try the next folder; Failed ends its search and is reported.
enum class ReadResult { Read, Missing, Failed };

// The bytes of a regular file, or the reason it gives none. Opened without
// waiting, so that a pipe of that name cannot hold the window up.
ReadResult ReadBytes(const wxString& path, std::string& bytes, wxString& reason)
{
    const int fd = ::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A path that runs through something that is not a folder counts as no list at all, not as
        // an error.
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadResult::Missing;
        reason = ErrnoText();
        return ReadResult::Failed;
    }
    struct stat st {};
    // Asked of the open descriptor, so the file tested is the very one read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data came; it is simply repeated.
            if (errno == EINTR)
                continue;
            // Taken before the close, which could change errno.
            reason = ErrnoText();
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
        // Tested after each block, so at most one 16 KB buffer beyond the limit is ever held.
        // Exactly 1 MB still passes.
        if (bytes.size() > kMaxListBytes) {
            reason = "it is larger than 1 MB";
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Read;
}

} // namespace

ContributionSearch ClassifyContributionName(const wxString& name)
{
    ContributionSearch out;
    const size_t length = name.length();
    // "Film (1990) [0000042].jpg" has 25 characters and its "[" at 25 - 13 = 12. A role's name has
    // 14 digits in its bracket, fails this test and is taken as a character. The length is tested
    // first so the subtraction cannot wrap.
    if (length >= kRowEndingLength && name[length - kRowEndingLength] == '[') {
        // The closing parenthesis of the year is what marks a movie; a bracketed name without one
        // is a person.
        const size_t close = name.find(") [");
        if (close == wxString::npos) {
            out.m_Kind = ContributionKind::Person;
            const size_t bracket = name.find('[');
            // The test above found a "[", so `bracket` is never npos. The blank before it goes
            // too: "Ann Lee [0000007].jpg" gives "Ann Lee".
            out.m_Text = bracket > 0 ? name.Left(bracket - 1) : wxString();
        } else {
            out.m_Kind = ContributionKind::Movie;
            wxString title = MovieTitleBefore(name, close);
            const size_t part = title.find(" [");
            if (part != wxString::npos) {
                // Bracketed parts can also stand before the year and would spoil the search: "Film
                // <cut> (1990) [0000042].jpg" first gives "Film <cut>", then "Film".
                title = title.Left(part);
            } else if (title.EndsWith(">")) {
                const size_t note = title.find(" <");
                if (note != wxString::npos)
                    title = title.Left(note);
            }
            out.m_Text = title;
        }
        return out;
    }
    out.m_Kind = ContributionKind::Character;
    // "Film (1990) _ Ann Lee [00000070000042].jpg" gives "Film".
    out.m_Text = LeftPart(name, name.find(" ("));
    return out;
}

wxString ContributionExampleText(ContributionKind kind)
{
    // These texts are the placeholders in the list's lines: they pick the lines for a kind and
    // mark where the words go. They are in escaped form and must match the built-in list and the
    // users' own files letter for letter.
    switch (kind) {
    case ContributionKind::Person: return "tobin+wesler";
    case ContributionKind::Movie: return "the+abyss";
    case ContributionKind::Character: break;
    }
    return "true+lies";
}

wxString EscapeSearchWords(const wxString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString out;
    out.reserve(utf8.length());
    for (size_t i = 0; i < utf8.length(); ++i) {
        // Unsigned, because a byte of 0x80 or more would otherwise be negative and the shift below
        // would give an index outside the hex table.
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        // These characters stand for themselves in an address. Other bytes of the UTF-8 text are
        // escaped one by one, so "Amélie & Co" becomes "Am%C3%A9lie+%26+Co", and "&" cannot start
        // a new parameter.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

wxString BuiltInContributionList()
{
    // Each line holds exactly one placeholder, exactly once; ContributionAddresses drops a line
    // that does not.
    return "https://www.google.com/search?tbm=isch&q=tobin+wesler\n"
           "https://www.google.com/search?tbm=isch&tbs=itp:face&q=%22tobin+wesler%22\n"
           "https://www.google.com/search?q=site%3Aimpawards.com+the+abyss\n"
           "https://www.imdb.com/find/?s=tt&q=the+abyss\n"
           "https://www.google.com/search?tbm=isch&q=%22the+abyss%22\n"
           "https://www.google.com/search?q=site%3Amoviestillsdb.com+%22true+lies%22\n"
           "https://www.google.com/search?q=site%3Afilm-grab.com+%22true+lies%22\n";
}

std::vector<wxString> ContributionListFolders()
{
    std::vector<wxString> folders;
    auto add = [&folders](const wxString& folder) {
        if (folder.empty())
            return;
        // The separator is added before comparing, so "/a" and "/a/" count as one folder.
        wxString withSeparator = folder.EndsWith("/") ? folder : folder + "/";
        for (const wxString& known : folders)
            if (known == withSeparator)
                return;
        folders.push_back(withSeparator);
    };
    // The order is the precedence: ReadContributionList stops at the first folder whose file
    // exists.
    add(ProgramFolder);
    if (ProgramPaths::IsInitialized()) {
        add(ProgramPaths::GetUserData());
        add(ProgramPaths::GetAppData());
    }
    return folders;
}

bool DecodeContributionBytes(std::string bytes, wxString& text)
{
    // A byte order mark left in place would stand before the first line's scheme, and that line
    // would be passed over.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    return utf8::Decode(bytes.data(), bytes.size(), text);
}

ContributionList ReadContributionList(const std::vector<wxString>& folders)
{
    ContributionList list;
    for (const wxString& folder : folders) {
        if (folder.empty())
            continue;
        const wxString path = (folder.EndsWith("/") ? folder : folder + "/") + "contrib.txt";
        std::string bytes;
        wxString reason;
        const ReadResult read = ReadBytes(path, bytes, reason);
        // Only a missing file leads on to the next folder. One that exists but cannot be used ends
        // the search, so its problem is reported and not hidden by another folder's list.
        if (read == ReadResult::Missing)
            continue;
        if (read == ReadResult::Read) {
            wxString text;
            if (DecodeContributionBytes(bytes, text)) {
                list.m_Text = text;
                list.m_Path = path;
                return list;
            }
            reason = "it is not UTF-8 text";
        }
        list.m_Path = path;
        list.m_Problem = reason;
        break;
    }
    // Reached when no folder has a file, with m_Path and m_Problem empty, or after a failure, with
    // both set.
    list.m_Text = BuiltInContributionList();
    return list;
}

std::vector<wxString> ContributionAddresses(const wxString& list, const wxString& example, const wxString& words,
                                            std::vector<size_t>* skippedLines)
{
    std::vector<wxString> addresses;
    // Empty words open nothing; ContributePicture uses this for a second click on the same
    // character.
    if (words.empty() || example.empty())
        return addresses;
    size_t start = 0;
    size_t number = 0;
    while (start < list.length()) {
        size_t end = list.find('\n', start);
        // A last line without a line break is still read; `start` then passes the length and ends
        // the loop.
        if (end == wxString::npos)
            end = list.length();
        wxString line = list.Mid(start, end - start);
        start = end + 1;
        // Counted before any filtering, so the number in the warning is the line's place in the
        // file, from 1.
        ++number;
        // Removed before the control character test, which would otherwise refuse every line of a
        // file with Windows line ends.
        if (line.EndsWith("\r"))
            line.RemoveLast();
        // A line without this kind's placeholder belongs to another kind and is passed over
        // silently; one that holds it twice is dropped too.
        if (!StartsWithWebScheme(line) || CountOccurrences(line, example) != 1)
            continue;
        if (HoldsControlCharacter(line)) {
            if (skippedLines)
                skippedLines->push_back(number);
            continue;
        }
        line.Replace(example, words, false);
        addresses.push_back(line);
        // Lines after the limit are not looked at, so their control characters are not reported
        // either.
        if (addresses.size() >= kMaxContributionSearches)
            break;
    }
    return addresses;
}

wxString CleanContributionFileName(const wxString& name)
{
    wxString clean = name;
    clean.Replace("????", "----");
    wxString out;
    out.reserve(clean.length());
    for (wxUniChar c : clean)
        if (wxString(":?<>*\\/|\"").Find(c) == wxNOT_FOUND)
            out += c;
    return out;
}

ContributionOutcome ContributePicture(const wxString& name, wxString& lastCharacterSearch,
                                      const ContributionList& list, const ContributionEffects& effects)
{
    ContributionOutcome out;

    const ContributionSearch search = ClassifyContributionName(name);
    wxString words = EscapeSearchWords(search.m_Text);
    // A character's pages stay open in the browser from the last time; a
    // second click on the same one only renews the clipboard.
    if (search.m_Kind == ContributionKind::Character) {
        // Only characters read or change this memory, so a movie or person search in between does
        // not make the same character open again.
        if (words == lastCharacterSearch)
            words.clear();
        else
            lastCharacterSearch = words;
    }
    const std::vector<wxString> addresses =
        ContributionAddresses(list.m_Text, ContributionExampleText(search.m_Kind), words, &out.m_SkippedLines);
    for (size_t number : out.m_SkippedLines)
        wxLogWarning("The picture search on line %lu of %s was not opened: it holds a control character.",
                     static_cast<unsigned long>(number), list.m_Path.empty() ? wxString("the list") : list.m_Path);
    for (const wxString& address : addresses) {
        // One address that fails does not stop the rest. An effect that was not supplied counts as
        // a failure, here and for the clipboard.
        if (effects.m_OpenAddress && effects.m_OpenAddress(address))
            out.m_Opened.push_back(address);
        else
            out.m_BrowserFailed = true;
    }

    // Made from the full name with its id, not from the shortened search text.
    out.m_ClipboardText = CleanContributionFileName(name);
    out.m_ClipboardFailed = !effects.m_SetClipboardText || !effects.m_SetClipboardText(out.m_ClipboardText);
    // Last, after the outcome is complete. SearchPicturesOnWeb only notes the wish here and
    // iconizes once its messages have closed.
    if (effects.m_Iconize)
        effects.m_Iconize();
    return out;
}
