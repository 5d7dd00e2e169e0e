// Parsing of the freedesktop MIME globs and desktop entries.
#include "platform/desktop_files.h"

#include "platform/regular_file.h"
#include "platform/utf8.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Gives the whole text or an empty string, so callers cannot tell a refused file from a missing or
// empty one. Only the log tells them apart: a missing file is passed over silently, a refused one
// is logged with its reason.
wxString ReadTextFile(const wxString& path, long long limit)
{
    // Only a regular file, and never waiting on it: a named pipe put in the
    // place of one would hold the program in its open.
    std::string bytes;
    const std::string native(path.fn_str());
    if (!wxFileName::FileExists(path)) {
        if (regularfile::IsSpecial(native))
            wxLogWarning("The file %s was not read: %s.", path, wxString::FromUTF8(regularfile::Problem(native)));
        return wxString();
    }
    std::string why;
    if (!regularfile::ReadAll(native, bytes, limit, true, &why)) {
        wxLogWarning("The file %s was not read: %s.", path, wxString::FromUTF8(why));
        return wxString();
    }
    // Checked before the conversion, because FromUTF8 gives an empty string for malformed bytes
    // and the refusal would go unlogged.
    if (!utf8::IsStrict(bytes)) {
        wxLogWarning("The file %s was not read: it is not UTF-8 text.", path);
        return wxString();
    }
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

} // namespace

wxString ReadMimeGlobsFile(const wxString& path) { return ReadTextFile(path, kMimeGlobsLimitBytes); }

wxString ReadDesktopEntryFile(const wxString& path) { return ReadTextFile(path, kDesktopEntryLimitBytes); }

// Scans every line and keeps the heaviest match. For ".avi" the wanted pattern is "*.avi", so the
// line "50:video/x-msvideo:*.avi" gives "video/x-msvideo" unless a heavier line matches too.
wxString MimeTypeFromGlobs(const wxString& globs2Text, const wxString& extension)
{
    wxString ext = extension;
    if (ext.StartsWith("."))
        ext.Remove(0, 1);
    if (ext.empty())
        return wxString();
    const wxString wanted = "*." + ext;
    wxString best;
    // Below zero, so that a pattern of weight 0 can still be chosen.
    long bestWeight = -1;
    wxStringTokenizer lines(globs2Text, "\n");
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        line.Trim();
        if (line.empty() || line.StartsWith("#"))
            continue;
        // The '\0' turns off wxSplit's escape character, which is a backslash by default, so
        // backslashes in a pattern stay as written.
        wxArrayString fields = wxSplit(line, ':', '\0');
        if (fields.size() < 3)
            continue;
        long weight = 0;
        if (!fields[0].ToLong(&weight))
            continue;
        bool caseSensitive = fields.size() > 3 && fields[3].Contains("cs");
        bool match = caseSensitive ? fields[2] == wanted : fields[2].CmpNoCase(wanted) == 0;
        // Strictly greater, so the first of several equally heavy lines wins.
        if (match && weight > bestWeight) {
            best = fields[1];
            bestWeight = weight;
        }
    }
    return best;
}

wxString ExecFromDesktopEntry(const wxString& entryText)
{
    bool inEntry = false;
    wxString exec;
    wxStringTokenizer lines(entryText, "\n");
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        line.Trim().Trim(false);
        if (line.StartsWith("[")) {
            // Other groups, such as those of desktop actions, can have an Exec key of their own;
            // leaving the main group stops their keys from being taken.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        wxString key = line.BeforeFirst('=').Trim();
        // Split at the first "=" only, so a command like "env A=1 player" keeps its own.
        wxString value = line.AfterFirst('=').Trim(false);
        // Returns at once, so a Hidden key counts even when it comes after the Exec key.
        if (key == "Hidden" && value == "true")
            return wxString();
        if (key == "Exec" && exec.empty())
            exec = value;
    }
    return exec;
}

namespace {

// The escapes of every string value of a desktop entry; any other backslash
// stays for the command's own quoting rules.
wxString UndoStringEscapes(const wxString& value)
{
    wxString out;
    for (size_t i = 0; i < value.size(); ++i) {
        const wxUniChar c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const wxUniChar next = value[i + 1];
            // The two tables run in parallel: the character found at a position in the first is
            // replaced by the one at the same position in the second.
            const wchar_t* from = L"sntr\\";
            const wchar_t* to = L" \n\t\r\\";
            const wchar_t* at = wcschr(from, static_cast<wchar_t>(next.GetValue()));
            // wcschr also finds the terminating null of its table, so a null character has to be
            // ruled out separately.
            if (next != '\0' && at) {
                out += to[at - from];
                // Skips the escaped character, so it cannot begin another escape: two backslashes
                // followed by "n" give one backslash and "n", not a line break.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Characters that a command must quote: a shell would give them a meaning,
// and no shell runs here to do so.
bool IsReservedOutsideQuotes(wxUniChar c)
{
    return c == '\'' || c == '\\' || c == '>' || c == '<' || c == '~' || c == '|' || c == '&' || c == ';' ||
           c == '$' || c == '*' || c == '?' || c == '#' || c == '(' || c == ')' || c == '`' || c == '\n' ||
           c == '\r';
}

// The reason to refuse a "%" that starts no known field code; '\0' stands
// for a "%" with nothing after it.
wxString LoneOrUnknownCode(wxUniChar code)
{
    if (code == '\0')
        return "The command holds a lone \"%\".";
    return "The command holds the unknown field code %" + wxString(code) + ".";
}

// Whether a program started with these arguments would start the argument
// at `file` as its own program: env runs its first word that is neither an
// option nor an assignment.
bool EnvRunsTheFile(const wxArrayString& argv, const std::vector<bool>& holdsFile)
{
    // Compares the last path part, so "/usr/bin/env" counts as well as "env". The caller must have
    // made sure that argv is not empty and that holdsFile has one entry for each argument.
    wxString name = argv[0].AfterLast('/');
    if (name != "env")
        return false;
    for (size_t i = 1; i < argv.size(); ++i) {
        if (holdsFile[i])
            return true;
        const wxString& a = argv[i];
        if (a == "--")
            return i + 1 < argv.size() && holdsFile[i + 1];
        // These options take their value from the next word, which must not be mistaken for the
        // program: in "env -u NAME player" the scan goes on at "player".
        if (a == "-u" || a == "-C" || a == "-S" || a == "--unset" || a == "--chdir" || a == "--split-string") {
            ++i;
            if (i < argv.size() && holdsFile[i])
                return true;
            // The split string holds the program; a file after it is an argument.
            if (a == "-S" || a == "--split-string")
                return false;
            continue;
        }
        if (a.StartsWith("-") || a.Contains("="))
            continue;
        // The first plain word is the program env starts, so a file after it is only an argument.
        return false;
    }
    return false;
}

} // namespace

// Reads the command once from left to right, gathering characters in word and moving each finished
// word to argv. holdsFile grows in step with argv and marks the arguments the file went into. The
// checks on the program come last, when the whole vector is known.
DesktopCommand CommandFromDesktopExec(const wxString& exec, const wxString& file)
{
    DesktopCommand result;
    // Clears whatever was set, so a refused command has no arguments, index -1 and a reason.
    auto refuse = [&result](const wxString& why) {
        result.m_Argv.clear();
        result.m_FileArgument = -1;
        result.m_Problem = why;
        return result;
    };
    const wxString text = UndoStringEscapes(exec);
    wxArrayString argv;
    std::vector<bool> holdsFile;
    wxString word;
    // Kept apart from the text of word, so that an empty quoted part still counts as an argument
    // while a dropped field code on its own adds none.
    bool inWord = false, wordHoldsFile = false, anyFileCode = false;
    auto endWord = [&]() {
        if (inWord) {
            argv.push_back(word);
            holdsFile.push_back(wordHoldsFile);
        }
        word.clear();
        inWord = wordHoldsFile = false;
    };

    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const wxUniChar c = text[i];
        if (c == ' ' || c == '\t') {
            endWord();
            continue;
        }
        if (c == '"') {
            // A quote does not start a new argument: a"b c"d gives the single argument "ab cd".
            inWord = true;
            bool closed = false;
            for (++i; i < n; ++i) {
                const wxUniChar d = text[i];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // A backslash at the very end leaves closed false, so the command is refused
                    // below as an open quote.
                    if (i + 1 >= n)
                        break;
                    const wxUniChar e = text[++i];
                    // Only these four are escaped; any other backslash is
                    // kept with its character, as a shell keeps it.
                    if (e != '"' && e != '`' && e != '$' && e != '\\')
                        word += '\\';
                    word += e;
                    continue;
                }
                if (d == '%') {
                    const wxUniChar code = i + 1 < n ? text[i + 1] : wxUniChar('\0');
                    if (code == '%') {
                        word += '%';
                        ++i;
                        continue;
                    }
                    if (code == 'f' || code == 'F' || code == 'u' || code == 'U')
                        return refuse("The command puts the file inside a quoted argument.");
                    if (code != '\0' && wxString("icknNdDvm").Find(code) != wxNOT_FOUND) {
                        ++i;
                        continue;
                    }
                    return refuse(code == '\0' || code == '"' ? LoneOrUnknownCode('\0') : LoneOrUnknownCode(code));
                }
                word += d;
            }
            if (!closed)
                return refuse("The command has a quote that is not closed.");
            continue;
        }
        if (c == '%') {
            if (i + 1 >= n)
                return refuse("The command holds a lone \"%\".");
            const wxUniChar code = text[++i];
            if (code == '%') {
                word += '%';
                inWord = true;
            } else if (code == 'f' || code == 'u') {
                // The path goes into the word without being scanned again, so its blanks, quotes
                // and percent signs stay plain text. "--file=%f" therefore stays one argument even
                // for a path with spaces.
                word += file;
                inWord = wordHoldsFile = anyFileCode = true;
            } else if (code == 'F' || code == 'U') {
                // Needs a blank or the end on both sides: "play %F" is accepted, "--file=%F" and
                // "%Fx" are refused.
                const bool alone = !inWord && (i + 1 >= n || text[i + 1] == ' ' || text[i + 1] == '\t');
                if (!alone)
                    return refuse("The field code %" + wxString(code) + " is not an argument of its own.");
                word = file;
                inWord = wordHoldsFile = anyFileCode = true;
            } else if (wxString("icknNdDvm").Find(code) == wxNOT_FOUND) {
                return refuse(LoneOrUnknownCode(code == ' ' ? wxUniChar('\0') : code));
            }
            // A dropped code arrives here with inWord unchanged, so "player %i %f" gives two
            // arguments, not three with an empty one.
            continue;
        }
        if (IsReservedOutsideQuotes(c)) {
            if (c == '\n' || c == '\r')
                return refuse("The command holds a line break outside quotes.");
            return refuse(wxString::Format("The command holds \"%s\" outside quotes.", wxString(c)));
        }
        word += c;
        inWord = true;
    }
    // The last word has no blank after it to end it.
    endWord();

    if (argv.empty() || argv[0].empty())
        return refuse("The command names no program.");
    // Appended before the check below, so that a bare "env" is seen to run the file and is
    // refused.
    if (!anyFileCode) {
        argv.push_back(file);
        holdsFile.push_back(true);
    }
    if (holdsFile[0] || argv[0] == file || EnvRunsTheFile(argv, holdsFile))
        return refuse("The command would run the file itself as a program.");
    for (size_t i = 0; i < holdsFile.size(); ++i) {
        if (holdsFile[i]) {
            result.m_FileArgument = static_cast<int>(i);
            break;
        }
    }
    result.m_Argv = argv;
    return result;
}

wxString ProgramFromDesktopEntry(const wxString& entryText)
{
    const wxString exec = ExecFromDesktopEntry(entryText);
    if (exec.empty())
        return wxString();
    // Any absolute path serves to find the program: the file only fills the
    // field codes.
    const DesktopCommand command = CommandFromDesktopExec(exec, "/nonexistent/file");
    // A refusal leaves no arguments, so this one test covers it.
    return command.m_Argv.empty() ? wxString() : command.m_Argv[0];
}
