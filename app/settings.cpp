// The settings stores, the settings text of portable mode and its escape
// form, and the readers and writers of every key.
#include "app/settings.h"

#include "app/file_ops.h"
#include "app/paths.h"
#include "app/utf8.h"
#include "platform/platform.h"
#include "platform/regular_file.h"

#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <sys/stat.h>

wxString PriceMediaFilter;
int MovieListMode = 0;
wxString ExportFileName = "list";
int PriceChangeDays = 10;
wxString LastScanFolder;
bool ShowPriceOnMoviePage = true;
bool ShowPriceInFilmography = true;
bool ShowPriceInResults = true;
bool ShowPriceInPacks = true;
bool AutoUpdateCheck = true;
int CurrentMovie = 17191;
int CurrentPerson = 453;
wxString ProxyAddress;
const char* const DefaultWebSiteAddress = "https://reelkeeper.org/";
wxString WebSiteAddress = DefaultWebSiteAddress;
const char* const DefaultUpdateMirrors[3] = {"https://update1.reelkeeper.org/", "https://update2.reelkeeper.org/",
                                             "https://update3.reelkeeper.org/"};
const char* const DefaultUpdatePublicPage = "https://www.wikipedia.org/";
const char* const DefaultUpdatePublicKey = "67ac3b581db42e43d445f55560a25a70eb99ed5fd06532eb9e7d10b947fd0d00";
wxString UpdateMirrors[3] = {DefaultUpdateMirrors[0], DefaultUpdateMirrors[1], DefaultUpdateMirrors[2]};
wxString UpdatePublicPage = DefaultUpdatePublicPage;
wxString UpdatePublicKey = DefaultUpdatePublicKey;
WindowGeometry StartWindowGeometry;
GridSettingsValues GridSettings;
wxString SettingsText;

namespace {

const char* const SettingsFileName = "Portable.txt";
const wxUniChar EscapeChar = '|';

// The configuration file object; created on first use, kept until
// CloseSettingsStore. It is not destroyed with the statics: the toolkit may
// be gone by then.
wxFileConfig* ms_Config = nullptr;
// "Portable.txt" existed but could not be read: writing it back at exit
// would replace the user's settings by defaults.
bool ms_PortableUnreadable = false;
// The settings file is read-only (no write permission for anyone): it is
// read, never written.
bool ms_PortableReadOnly = false;
bool ms_ConfigReadOnly = false;
// The configuration file existed but could not be read when the store was
// made: writing the store would replace the user's settings by defaults.
bool ms_ConfigUnreadable = false;
// The lines of a "Portable.txt" that was not all UTF-8, with their bytes, and
// the keys the program has read or written in it: the exit gives the lines
// of no such key their bytes back.
std::vector<ForeignSettingsLine> ms_ForeignLines;
std::vector<wxString> ms_KnownKeys;

void KnowSettingKey(const wxString& key)
{
    if (std::find(ms_KnownKeys.begin(), ms_KnownKeys.end(), key) == ms_KnownKeys.end())
        ms_KnownKeys.push_back(key);
}

wxString PortableFilePath() { return ProgramFolder + SettingsFileName; }

wxString DefaultScanFolder() { return wxGetHomeDir(); }

bool EnsureConfigFolder(wxString* message)
{
    const wxString folder = wxFileName(ConfigStorePath()).GetPath();
    if (MakeDirs(folder))
        return true;
    if (message)
        *message = wxString::Format("The settings folder \"%s\" could not be created, so changed settings "
                                    "cannot be saved. Please check that this folder can be made.",
                                    folder);
    return false;
}

// Why the settings file at `path` was not read, for the message that says so.
wxString ms_UnreadableReason;

// The whole file; false when it cannot be opened or read, or is longer than
// a settings file may be, with the reason in ms_UnreadableReason. Only a
// regular file is opened: a named pipe in its place would hold the start for
// ever.
bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    std::string why;
    const bool ok = regularfile::ReadAll(std::string(path.fn_str()), bytes, kSettingsFileLimitBytes, true, &why);
    ms_UnreadableReason = ok ? wxString() : wxString::FromUTF8(why);
    return ok;
}

// Whether something is at `path` that is to be read as the settings file:
// anything that bears its name. A folder, a named pipe or a link that leads
// nowhere is refused with its reason when read, as "Portable.txt" is, and
// never taken for a missing file that the first change would write.
bool SettingsFileThere(const wxString& path) { return regularfile::IsNamed(std::string(path.fn_str())); }

// ": <reason>" after "could not be read", when there is one.
wxString UnreadableReasonText() { return ms_UnreadableReason.empty() ? wxString() : ": " + ms_UnreadableReason; }

wxFileConfig& Config()
{
    if (!ms_Config) {
        wxLogNull quiet; // an unreadable file gives defaults, not a log window
        // The text is checked as strict UTF-8 before the store parses it
        // (the toolkit's decoder passes code points it cannot encode again);
        // anything else is read as Latin-1, as "Portable.txt" is. The store
        // is saved through FlushConfig, so it needs no file of its own.
        std::string bytes;
        const wxString path = ConfigStorePath();
        ms_ConfigUnreadable = SettingsFileThere(path) && !ReadWholeFile(path, bytes);
        if (ms_ConfigUnreadable)
            bytes.clear();
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes.erase(0, 3);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        if (utf8::IsStrict(bytes))
            ms_Config = new wxFileConfig(in, wxConvUTF8);
        else
            ms_Config = new wxFileConfig(in, wxConvISO8859_1);
        // A folder named "$HOME" must stay that name.
        ms_Config->SetExpandEnvVars(false);
        // Its own flush at destruction deletes the file before renaming the
        // new one; every write goes through FlushConfig instead.
        ms_Config->DisableAutoSave();
    }
    return *ms_Config;
}

bool FlushConfig(wxString* message)
{
    // A settings file the user made read-only is left as it is; start-up
    // said so once.
    if (ms_ConfigReadOnly)
        return true;
    // Nor one that could not be read: start-up said so too.
    Config();
    if (ms_ConfigUnreadable)
        return true;
    bool ok = EnsureConfigFolder(message);
    if (!ok)
        return false;
    wxString error;
    {
        wxLogNull quiet;
        // The toolkit's own flush deletes the old file before renaming the
        // new one; the text is written through the crash-safe writer instead.
        wxMemoryOutputStream stream;
        ok = Config().Save(stream, wxConvUTF8);
        if (ok) {
            std::string bytes(stream.GetLength(), '\0');
            stream.CopyTo(&bytes[0], bytes.size());
            ok = WriteFileAtomically(ConfigStorePath(), bytes, &error) != ReplaceResult::Failed;
        }
    }
    if (!ok && message)
        *message = wxString::Format("The settings could not be saved to \"%s\".%s", ConfigStorePath(),
                                    error.empty() ? wxString() : "\n\n" + error);
    return ok;
}

// A file that exists and that nobody may write: the user's way to keep it.
bool IsReadOnlyFile(const wxString& path)
{
    struct stat st {};
    return ::stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

wxString ReadOnlyMessage(const wxString& path)
{
    return wxString::Format("The settings file \"%s\" is read-only, so the program leaves it as it is: the "
                            "settings you change are not saved.",
                            path);
}

void AppendSettingLine(const wxString& key, const wxString& value)
{
    if (!SettingsText.empty() && !SettingsText.EndsWith("\n"))
        SettingsText += "\n";
    SettingsText += key + " = " + EncodeSettingValue(value) + "\n";
}

void SetPortableLine(const wxString& key, const wxString& value)
{
    KnowSettingKey(key);
    if (!ReplaceSettingLine(SettingsText, key, value))
        AppendSettingLine(key, value);
}

bool DecodeUtf8(const char* data, size_t size, wxString& text) { return utf8::Decode(data, size, text); }

std::string Utf8Bytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// Bytes without a byte-order mark: UTF-8, else a line at a time UTF-8 or
// Latin-1. A file is often UTF-8 but for a line another program or editor
// wrote; that line must not make the others Latin-1.
wxString DecodeEightBit(const char* data, size_t size, std::vector<ForeignSettingsLine>* foreign)
{
    wxString text;
    if (DecodeUtf8(data, size, text))
        return text;
    text.clear();
    size_t start = 0;
    while (start <= size) {
        size_t end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        wxString line;
        if (!DecodeUtf8(data + start, end - start, line))
            line = wxString(data + start, wxConvISO8859_1, end - start);
        // Every stretch, the UTF-8 ones too: one of them may read as the
        // same text as a Latin-1 one, and each must get its own bytes back.
        if (foreign && end > start)
            foreign->push_back({line, std::string(data + start, end - start)});
        text += line;
        if (end < size)
            text += wxUniChar(static_cast<unsigned char>(data[end]));
        start = end + 1;
    }
    return text;
}

void AppendCodePoint(wxString& text, wxUint32 code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    text += wxUniChar(code);
}

wxString DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian)
{
    wxString text;
    const size_t count = (bytes.size() - start) / 2;
    auto unit = [&](size_t i) {
        unsigned char a = bytes[start + 2 * i], b = bytes[start + 2 * i + 1];
        return static_cast<wxUint32>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (size_t i = 0; i < count; ++i) {
        wxUint32 u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            wxUint32 low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendCodePoint(text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendCodePoint(text, u);
    }
    return text;
}

wxString DecodeUtf32(const std::string& bytes, size_t start, bool bigEndian)
{
    wxString text;
    for (size_t i = start; i + 4 <= bytes.size(); i += 4) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + i);
        wxUint32 u = bigEndian ? (wxUint32(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                               : (wxUint32(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        AppendCodePoint(text, u);
    }
    return text;
}

bool StartsWithBytes(const std::string& bytes, const char* prefix, size_t size)
{
    return bytes.size() >= size && bytes.compare(0, size, prefix, size) == 0;
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ReadPortableFile(wxString* message)
{
    SettingsText.clear();
    ms_PortableUnreadable = false;
    ms_ForeignLines.clear();
    ms_KnownKeys.clear();
    // Anything of that name asked for portable mode: a folder or a link that
    // leads nowhere is refused with its reason as a named pipe is, never
    // taken for a missing file.
    const wxString path = PortableFilePath();
    if (!regularfile::IsNamed(std::string(path.fn_str())))
        return true;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        ms_PortableUnreadable = true;
        if (message)
            *message = wxString::Format("The settings file \"%s\" could not be read%s. The program starts with the "
                                        "default settings and leaves the file as it is.",
                                        path, UnreadableReasonText());
        return false;
    }
    SettingsText = NormalizeLineEnds(DecodeSettingsBytes(bytes, &ms_ForeignLines));
    if (!SettingsText.empty() && !SettingsText.EndsWith("\n"))
        SettingsText += "\n";
    return true;
}

bool WritePortableFile(wxString* message)
{
    const wxString path = PortableFilePath();
    if (ms_PortableUnreadable) {
        if (message)
            *message = wxString::Format("The settings file \"%s\" could not be read at start-up, so it was left "
                                        "as it is and the settings of this session are not saved.",
                                        path);
        return false;
    }
    if (ms_PortableReadOnly)
        return true;
    // The new text replaces the old file only when it is complete and on
    // disk: a full disk or a kill leaves the old settings in place.
    wxString error;
    const bool ok = WriteFileAtomically(path, EncodeSettingsText(SettingsText, ms_ForeignLines, ms_KnownKeys), &error) !=
                    ReplaceResult::Failed;
    if (!ok && message)
        *message = wxString::Format("The settings could not be written to \"%s\". The settings changed "
                                    "since the program started are not saved.\n\n%s",
                                    path, error);
    return ok;
}

} // namespace

wxString GridSettingsSuffix(GridSettingsSet set)
{
    switch (set) {
    case GridSettingsSet::Item: return "Item";
    case GridSettingsSet::Person: return "Person";
    case GridSettingsSet::ItemFiltered: return "Item.Filtered";
    case GridSettingsSet::PersonFiltered: return "Person.Filtered";
    case GridSettingsSet::ItemString: return "Item.String";
    case GridSettingsSet::PersonString: return "Person.String";
    }
    return "Item";
}

int ClampGridStyle(int style) { return style >= 0 && style <= 2 ? style : -1; }

wxString DecodeSettingsBytes(const std::string& bytes, std::vector<ForeignSettingsLine>* foreign)
{
    if (StartsWithBytes(bytes, "\xEF\xBB\xBF", 3))
        return DecodeEightBit(bytes.data() + 3, bytes.size() - 3, foreign);
    if (StartsWithBytes(bytes, "\xFF\xFE\0\0", 4))
        return DecodeUtf32(bytes, 4, false);
    if (StartsWithBytes(bytes, "\0\0\xFE\xFF", 4))
        return DecodeUtf32(bytes, 4, true);
    if (StartsWithBytes(bytes, "\xFF\xFE", 2))
        return DecodeUtf16(bytes, 2, false);
    if (StartsWithBytes(bytes, "\xFE\xFF", 2))
        return DecodeUtf16(bytes, 2, true);
    return DecodeEightBit(bytes.data(), bytes.size(), foreign);
}

std::string EncodeSettingsText(const wxString& text, const std::vector<ForeignSettingsLine>& foreign,
                               const std::vector<wxString>& knownKeys)
{
    if (foreign.empty())
        return Utf8Bytes(text);
    std::vector<size_t> knownLines;
    for (const wxString& key : knownKeys) {
        const int at = FindSettingLine(text, key);
        if (at != wxNOT_FOUND)
            knownLines.push_back(static_cast<size_t>(at));
    }
    // Lines keep their order when values change and keys are added at the
    // end: the search for a foreign line goes on from the last one found.
    size_t next = 0;
    auto bytesOf = [&foreign, &next](const wxString& part) {
        for (size_t n = 0; n < foreign.size(); ++n) {
            const size_t i = (next + n) % foreign.size();
            if (foreign[i].m_Text == part) {
                next = i + 1;
                return foreign[i].m_Bytes;
            }
        }
        return Utf8Bytes(part);
    };
    std::string out;
    size_t start = 0;
    while (start < text.length()) {
        size_t end = text.find('\n', start);
        const bool last = end == wxString::npos;
        if (last)
            end = text.length();
        const wxString line = text.substr(start, end - start);
        if (std::find(knownLines.begin(), knownLines.end(), start) != knownLines.end()) {
            out += Utf8Bytes(line);
        } else {
            // A carriage return inside a value ended a stretch when it was read.
            size_t from = 0;
            for (;;) {
                const size_t cr = line.find('\r', from);
                out += bytesOf(line.substr(from, cr == wxString::npos ? wxString::npos : cr - from));
                if (cr == wxString::npos)
                    break;
                out += '\r';
                from = cr + 1;
            }
        }
        if (!last)
            out += '\n';
        start = end + 1;
    }
    return out;
}

namespace {

// Whether the text at `at` starts like a settings line: a key of letters,
// digits and dots, then " = ".
bool StartsSettingLine(const wxString& text, size_t at)
{
    size_t i = at;
    while (i < text.size()) {
        const wxUniChar c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'))
            break;
        ++i;
    }
    return i > at && text.compare(i, 3, " = ") == 0;
}

} // namespace

wxString NormalizeLineEnds(const wxString& text)
{
    // A file whose line feeds are not all preceded by a carriage return uses
    // line feeds. A carriage return before a line feed is then a character of
    // the value (files from before the escape form hold media-type row 13 raw
    // in "filter"), and so is a bare one inside such a raw "filter" value;
    // any other bare carriage return ends a line, or the line after it would
    // be swallowed into the value before it and lost when that key is
    // rewritten.
    const size_t lineFeeds = text.Freq('\n');
    size_t crlf = 0;
    for (size_t at = text.find("\r\n"); at != wxString::npos; at = text.find("\r\n", at + 2))
        ++crlf;
    const bool lineFeedFile = lineFeeds > 0 && crlf != lineFeeds;
    if (lineFeedFile && static_cast<size_t>(text.Freq('\r')) == crlf)
        return text;
    wxString out;
    out.reserve(text.size());
    size_t lineStart = 0; // in out
    for (size_t i = 0; i < text.size(); ++i) {
        const wxUniChar c = text[i];
        const bool beforeLineFeed = i + 1 < text.size() && text[i + 1] == '\n';
        if (c == '\r' && lineFeedFile) {
            const bool valueCharacter = beforeLineFeed || (out.compare(lineStart, 9, "filter = ") == 0 &&
                                                           !StartsSettingLine(text, i + 1));
            if (valueCharacter) {
                out += c;
                continue;
            }
            out += '\n';
            lineStart = out.size();
        } else if (c == '\r') {
            out += '\n';
            lineStart = out.size();
            if (beforeLineFeed)
                ++i;
        } else {
            out += c;
            if (c == '\n')
                lineStart = out.size();
        }
    }
    return out;
}

int FindSettingLine(const wxString& text, const wxString& key)
{
    const wxString search = key + " = ";
    if (text.StartsWith(search))
        return 0;
    size_t pos = text.find("\n" + search);
    return pos == wxString::npos ? wxNOT_FOUND : static_cast<int>(pos + 1);
}

bool FindSettingValue(const wxString& text, const wxString& key, wxString& stored)
{
    int pos = FindSettingLine(text, key);
    if (pos == wxNOT_FOUND)
        return false;
    const size_t start = pos + key.size() + 3;
    const size_t end = text.find('\n', start);
    stored = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    return true;
}

wxString EncodeSettingValue(const wxString& value)
{
    wxString stored;
    stored.reserve(value.size());
    for (wxUniChar c : value) {
        wxUint32 code = c.GetValue();
        if (code < 32 || code == 127 || c == EscapeChar)
            stored += wxString::Format("|%02X", code);
        else
            stored += c;
    }
    return stored;
}

wxString DecodeSettingValue(const wxString& stored)
{
    wxString value;
    value.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        wxUniChar c = stored[i];
        if (c == EscapeChar && i + 2 < stored.size() && HexValue(stored[i + 1]) >= 0 && HexValue(stored[i + 2]) >= 0) {
            value += wxUniChar(HexValue(stored[i + 1]) * 16 + HexValue(stored[i + 2]));
            i += 2;
            continue;
        }
        value += c;
    }
    return value;
}

int ParseSettingInt(const wxString& stored)
{
    size_t i = 0;
    while (i < stored.size() && (stored[i] == ' ' || stored[i] == '\t' || stored[i] == '\r' || stored[i] == '\v' ||
                                 stored[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < stored.size() && (stored[i] == '+' || stored[i] == '-')) {
        negative = stored[i] == '-';
        ++i;
    }
    long long value = 0;
    bool digits = false;
    for (; i < stored.size() && stored[i] >= '0' && stored[i] <= '9'; ++i) {
        digits = true;
        value = value * 10 + (stored[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (!digits)
        return 0;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

bool ReplaceSettingLine(wxString& text, const wxString& key, const wxString& value)
{
    int pos = FindSettingLine(text, key);
    if (pos == wxNOT_FOUND)
        return false;
    size_t end = text.find('\n', pos);
    const wxString line = key + " = " + EncodeSettingValue(value);
    text.replace(pos, end == wxString::npos ? wxString::npos : end - pos, line);
    return true;
}

bool ReplaceSettingLine(const wxString& key, const wxString& value) { return ReplaceSettingLine(SettingsText, key, value); }

wxString ConfigStorePath() { return Platform().GetConfigFolder() + "/Reelkeeper/Reelkeeper.conf"; }

wxString ReadTextSetting(const wxString& key, const wxString& defaultValue)
{
    if (PortableMode) {
        KnowSettingKey(key);
        wxString stored;
        if (FindSettingValue(SettingsText, key, stored))
            return DecodeSettingValue(stored);
        AppendSettingLine(key, defaultValue);
        return defaultValue;
    }
    wxString value;
    Config().Read(key, &value, defaultValue);
    return value;
}

wxString ReadOptionalTextSetting(const wxString& key, const wxString& defaultValue)
{
    if (PortableMode) {
        KnowSettingKey(key);
        wxString stored;
        return FindSettingValue(SettingsText, key, stored) ? DecodeSettingValue(stored) : defaultValue;
    }
    wxString value;
    Config().Read(key, &value, defaultValue);
    return value;
}

int ReadIntSetting(const wxString& key, int defaultValue)
{
    if (PortableMode) {
        KnowSettingKey(key);
        wxString stored;
        if (FindSettingValue(SettingsText, key, stored))
            return ParseSettingInt(stored);
        AppendSettingLine(key, wxString::Format("%d", defaultValue));
        return defaultValue;
    }
    wxString stored;
    if (!Config().Read(key, &stored))
        return defaultValue;
    return ParseSettingInt(stored);
}

bool ReadBoolSetting(const wxString& key, bool defaultValue)
{
    if (PortableMode) {
        KnowSettingKey(key);
        wxString stored;
        if (FindSettingValue(SettingsText, key, stored))
            return stored.StartsWith("Y");
        AppendSettingLine(key, defaultValue ? "Y" : "N");
        return defaultValue;
    }
    bool value = defaultValue;
    Config().Read(key, &value, defaultValue);
    return value;
}

bool WriteTextSetting(const wxString& key, const wxString& value, wxString* message)
{
    if (PortableMode) {
        SetPortableLine(key, value);
        return true;
    }
    Config().Write(key, value);
    return FlushConfig(message);
}

bool WriteIntSetting(const wxString& key, int value, wxString* message)
{
    if (PortableMode) {
        SetPortableLine(key, wxString::Format("%d", value));
        return true;
    }
    Config().Write(key, static_cast<long>(value));
    return FlushConfig(message);
}

bool WriteBoolSetting(const wxString& key, bool value, wxString* message)
{
    if (PortableMode) {
        SetPortableLine(key, value ? "Y" : "N");
        return true;
    }
    Config().Write(key, value);
    return FlushConfig(message);
}

bool ReadSettings(int workAreaWidth, int workAreaHeight, wxString* message)
{
    bool ok;
    ms_PortableReadOnly = ms_ConfigReadOnly = false;
    if (PortableMode) {
        RemoveLeftoverTempFiles(ProgramFolder, SettingsFileName);
        ok = ReadPortableFile(message);
        if (ok && IsReadOnlyFile(PortableFilePath())) {
            ms_PortableReadOnly = true;
            ok = false;
            if (message)
                *message = ReadOnlyMessage(PortableFilePath());
        }
    } else {
        CloseSettingsStore();
        ok = EnsureConfigFolder(message);
        const wxFileName config(ConfigStorePath());
        RemoveLeftoverTempFiles(config.GetPath(), config.GetFullName());
        if (ok && IsReadOnlyFile(ConfigStorePath())) {
            ms_ConfigReadOnly = true;
            ok = false;
            if (message)
                *message = ReadOnlyMessage(ConfigStorePath());
        }
        // The store reads the file now, so that a file it cannot read is
        // told, as "Portable.txt" is, and left as it is.
        Config();
        if (ok && ms_ConfigUnreadable) {
            ok = false;
            if (message)
                *message = wxString::Format("The settings file \"%s\" could not be read%s. The program starts "
                                            "with the default settings and leaves the file as it is: the settings "
                                            "you change are not saved.",
                                            ConfigStorePath(), UnreadableReasonText());
        }
    }

    // The order is the order of the lines a new "Portable.txt" receives.
    PriceMediaFilter = DecodeMediaFilter(ReadTextSetting("filter", wxString()));
    MovieListMode = ReadIntSetting("mode", 0);
    ExportFileName = ReadTextSetting("print", "list");
    PriceChangeDays = ReadIntSetting("change", 10);
    LastScanFolder = ReadTextSetting("scan", DefaultScanFolder());
    ShowPriceOnMoviePage = ReadBoolSetting("panel", true);
    ShowPriceInFilmography = ReadBoolSetting("filmo", true);
    ShowPriceInResults = ReadBoolSetting("results", true);
    ShowPriceInPacks = ReadBoolSetting("packs", true);
    AutoUpdateCheck = ReadBoolSetting("auto", true);

    WindowGeometry& window = StartWindowGeometry;
    window.m_Maximized = ReadBoolSetting("maximized", true);
    window.m_Width = ReadIntSetting("width", 795);
    window.m_Height = ReadIntSetting("height", 550);
    // Centred on the work area; computed wide, so that no stored width overflows.
    window.m_X = ReadIntSetting("x", static_cast<int>((static_cast<long long>(workAreaWidth) - window.m_Width) / 2));
    window.m_Y = ReadIntSetting("y", static_cast<int>((static_cast<long long>(workAreaHeight) - window.m_Height) / 2));
    CurrentMovie = ReadIntSetting("movies.item", 17191);
    CurrentPerson = ReadIntSetting("movies.person", 453);

    for (int i = 0; i < GridSettingsSetCount; ++i)
        GridSettings.m_Sets[i].m_Size = ReadIntSetting("Size." + GridSettingsSuffix(GridSettingsSet(i)), 52);
    GridSettings.m_PriceSize = ReadIntSetting("Size.Price", 52);
    for (int i = 0; i < GridSettingsSetCount; ++i)
        GridSettings.m_Sets[i].m_Columns = ReadIntSetting("Columns." + GridSettingsSuffix(GridSettingsSet(i)), 5);
    for (int i = 0; i < GridSettingsSetCount; ++i)
        GridSettings.m_Sets[i].m_Style = ReadIntSetting("Style." + GridSettingsSuffix(GridSettingsSet(i)), -1);

    for (auto& set : GridSettings.m_Sets)
        set.m_Style = ClampGridStyle(set.m_Style);
    ProxyAddress = Platform().GetProxyAddress();
    WebSiteAddress = ReadOptionalTextSetting("site", DefaultWebSiteAddress);
    for (int i = 0; i < 3; ++i)
        UpdateMirrors[i] = ReadOptionalTextSetting(wxString::Format("update%d", i + 1), DefaultUpdateMirrors[i]);
    UpdatePublicPage = ReadOptionalTextSetting("updatepage", DefaultUpdatePublicPage);
    UpdatePublicKey = ReadOptionalTextSetting("updatekey", DefaultUpdatePublicKey);
    return ok;
}

bool WriteSettingsAtExit(const WindowGeometry& window, wxString* message)
{
    if (MovieListMode == -1)
        MovieListMode = 0;

    // In the configuration store every key is written in memory first and
    // the file once at the end.
    auto writeBool = [](const wxString& key, bool value) {
        if (PortableMode)
            SetPortableLine(key, value ? "Y" : "N");
        else
            Config().Write(key, value);
    };
    auto writeInt = [](const wxString& key, int value) {
        if (PortableMode)
            SetPortableLine(key, wxString::Format("%d", value));
        else
            Config().Write(key, static_cast<long>(value));
    };

    writeBool("maximized", window.m_Maximized);
    writeInt("width", window.m_Width);
    writeInt("height", window.m_Height);
    writeInt("x", window.m_X);
    writeInt("y", window.m_Y);
    writeInt("mode", MovieListMode);
    writeInt("movies.item", CurrentMovie);
    writeInt("movies.person", CurrentPerson);
    for (int i = 0; i < GridSettingsSetCount; ++i)
        writeInt("Size." + GridSettingsSuffix(GridSettingsSet(i)), GridSettings.m_Sets[i].m_Size);
    writeInt("Size.Price", GridSettings.m_PriceSize);
    for (int i = 0; i < GridSettingsSetCount; ++i)
        writeInt("Columns." + GridSettingsSuffix(GridSettingsSet(i)), GridSettings.m_Sets[i].m_Columns);
    for (int i = 0; i < GridSettingsSetCount; ++i)
        writeInt("Style." + GridSettingsSuffix(GridSettingsSet(i)), GridSettings.m_Sets[i].m_Style);

    if (PortableMode)
        return WritePortableFile(message);
    return FlushConfig(message);
}

void CloseSettingsStore()
{
    delete ms_Config;
    ms_Config = nullptr;
}

wxString EncodeMediaFilter(const wxString& hidden)
{
    wxString out;
    for (wxUniChar c : hidden) {
        if (!out.empty())
            out += ",";
        out += wxString::Format("%u", static_cast<unsigned>(c.GetValue()));
    }
    return out;
}

wxString DecodeMediaFilter(const wxString& stored)
{
    bool numbers = !stored.empty();
    for (wxUniChar c : stored)
        if (!((c >= '0' && c <= '9') || c == ','))
            numbers = false;
    if (!numbers)
        return stored; // the older raw form
    wxString hidden;
    unsigned long row = 0;
    bool any = false;
    for (size_t i = 0; i <= stored.length(); ++i) {
        if (i == stored.length() || stored[i] == ',') {
            if (any && row < 0x10000)
                hidden += wxUniChar(static_cast<unsigned>(row));
            row = 0;
            any = false;
        } else {
            row = row * 10 + static_cast<unsigned long>(stored[i].GetValue() - '0');
            if (row > 0x10000)
                row = 0x10000;
            any = true;
        }
    }
    return hidden;
}

bool WriteMediaFilterSetting(wxString* message)
{
    return WriteTextSetting("filter", EncodeMediaFilter(PriceMediaFilter), message);
}
