// The picture-wall export's rows, items, pages and viewer address.
#include "search/grid_wall.h"

#include "app/settings.h"

#include <algorithm>

// Turns a list's rows into the pages of an RSS picture feed and builds the address that opens a
// page in a web viewer. WallExportRange picks the rows, WallItems reads them through a callback
// into captioned items, and BuildWallPages cuts those into page texts and notes which one holds
// the current row. Items must stay in row order, since the cuts and the current page are found by
// comparing row numbers. Pages link to each other by the file names WallPageFileName gives, so
// both name patterns have to change together.
const char* const DefaultWallViewerSite = "https://www.cooliris.com";

namespace {

constexpr int kWindow = 2000;   // rows on each side of the current row (filter lists)
constexpr int kPageItems = 15;

// Kinds whose neighbouring rows with the same key become one item. They are also exported whole,
// as a window edge could split such a run.
bool JoinsRuns(int kind) { return kind == WallCast || kind == WallFilmography; }

wxString PageLink(const char* rel, int n)
{
    return wxString::Format("<atom:link rel=\"%s\" href=\"cooliris%d.rss\" />", rel, n);
}

} // namespace

WallRange WallExportRange(int kind, int current, int count)
{
    WallRange r;
    if (count <= 0)
        return r;
    if (JoinsRuns(kind)) {
        r.m_Last = count - 1;
        return r;
    }
    current = std::clamp(current, 0, count - 1);
    r.m_First = current > kWindow ? current - kWindow : 0;
    // Comparing distances means the sum is formed only when it lies inside the list. With 5000
    // rows and current row 4500, the range is 2500 to 4999.
    r.m_Last = (count - 1) - current > kWindow ? current + kWindow : count - 1;
    return r;
}

// A single pass, so the ampersand of an inserted entity is not escaped again. Quotes stay as they
// are: the result suits element text, not an attribute value.
wxString EscapeWallText(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::vector<WallItem> WallItems(int kind, const WallRange& range, const std::function<WallRow(int)>& rowAt)
{
    std::vector<WallItem> items;
    for (int r = range.m_First; r <= range.m_Last; ++r) {
        const WallRow row = rowAt(r);
        if (!row.m_Exported)
            continue;
        WallItem item;
        item.m_FirstRow = r;
        item.m_Folder = row.m_Folder;
        item.m_PictureId = row.m_PictureId;
        wxString caption = row.m_Caption;
        if (JoinsRuns(kind)) {
            caption += " - " + row.m_Profession;
            // Rows 4 to 6 with one key give a single item with three professions, m_FirstRow 4 and
            // m_LastRow 6; advancing r makes the outer loop go on at row 7.
            while (r + 1 <= range.m_Last) {
                const WallRow next = rowAt(r + 1);
                if (next.m_Key != row.m_Key)
                    break;
                caption += ", " + next.m_Profession;
                ++r;
            }
        }
        item.m_Caption = EscapeWallText(caption);
        item.m_LastRow = r;
        items.push_back(std::move(item));
    }
    return items;
}

wxString WallItemText(const WallItem& item, const wxString& pictureBase)
{
    // The server keeps a picture under the 5th to 7th character of its id.
    const wxString path = " url=\"" + pictureBase + item.m_Folder + item.m_PictureId.Mid(4, 3) + "/" +
                          item.m_PictureId;
    // The caption goes in as it is, so it must already be escaped, as WallItems does.
    return "<item><title>" + item.m_Caption + "</title><guid></guid><media:thumbnail" + path +
           ".jpg\" /><media:content" + path + "_b.jpg\" type=\"\" /></item>";
}

WallPages BuildWallPages(const std::vector<WallItem>& items, int currentRow, const wxString& pictureBase)
{
    WallPages pages;
    if (items.empty())
        return pages;
    // Which items end a page, so that every page knows whether a next one follows.
    std::vector<size_t> ends;
    size_t onPage = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        ++onPage;
        // The third condition lets the current row's item open a page. With 40 one-row items and
        // current row 20, pages end at items 14, 19, 34 and 39.
        if (onPage == kPageItems || i + 1 == items.size() || items[i].m_LastRow + 1 == currentRow) {
            ends.push_back(i);
            onPage = 0;
        }
    }
    size_t begin = 0;
    for (size_t p = 0; p < ends.size(); ++p) {
        const int n = static_cast<int>(p) + 1;
        wxString text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><rss version=\"2.0\" "
                        "xmlns:media=\"http://search.yahoo.com/mrss/\" xmlns:atom=\"http://www.w3.org/2005/Atom\">"
                        "<channel>";
        if (n > 1)
            text += PageLink("previous", n - 1);
        if (p + 1 < ends.size())
            text += PageLink("next", n + 1);
        for (size_t i = begin; i <= ends[p]; ++i) {
            text += WallItemText(items[i], pictureBase);
            // The first item reaching the current row also covers a row inside a joined run, or
            // one that was skipped. The index counts from 0, the file numbers from 1.
            if (pages.m_Current < 0 && items[i].m_LastRow >= currentRow)
                pages.m_Current = static_cast<int>(p);
        }
        text += "</channel></rss>";
        pages.m_Texts.push_back(std::move(text));
        begin = ends[p] + 1;
    }
    // The current row lies after the last item.
    if (pages.m_Current < 0)
        pages.m_Current = static_cast<int>(pages.m_Texts.size()) - 1;
    return pages;
}

wxString WallPageFileName(int n) { return wxString::Format("cooliris%d.rss", n); }

wxString WallViewerAddress(const wxString& site, const wxString& pagePath)
{
    wxString path = pagePath;
    path.Replace("\\", "/");
    // The address below brings its own slashes after "file:".
    while (path.StartsWith("/"))
        path.Remove(0, 1);
    wxString encoded;
    // Encoding works on UTF-8 bytes, so one character can give several escapes: "é" becomes
    // %C3%A9.
    const wxScopedCharBuffer utf8 = path.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
        if (plain)
            encoded += static_cast<char>(c);
        else
            encoded += wxString::Format("%%%02X", c);
    }
    return site + "/tab/#cs=11&url=file:///" + encoded;
}

wxString WallViewerSite()
{
    wxString site = ReadOptionalTextSetting("wall", DefaultWallViewerSite);
    const wxString lower = site.Lower();
    bool web = lower.StartsWith("http://") || lower.StartsWith("https://");
    for (wxUniChar c : site)
        if (c.GetValue() <= 0x20 || c.GetValue() == 0x7F)
            web = false;
    if (!web)
        site = DefaultWallViewerSite;
    // WallViewerAddress puts a slash after the site.
    while (site.EndsWith("/"))
        site.RemoveLast();
    return site;
}
