// The rows of every menu kind and the sizes they give the menu.
#include "ui/menu_rows.h"

#include "app/collection.h"
#include "app/format.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/startup.h"
#include "app/textkeys.h"

#include <algorithm>

namespace {

// A null pointer becomes an empty text.
wxString Latin1(const char* bytes) { return latin1::ToWx(bytes ? bytes : ""); }

// A vocabulary row's text, empty for a row outside the view.
wxString VocabularyText(const c4_View& view, int row)
{
    // Rows come from stored references, so one outside the view is answered with an empty text
    // instead of being read.
    if (row < 0 || row >= view.GetSize())
        return wxString();
    return Latin1(col::Text(view[row]));
}

MenuItem Item(const wxString& text, int state = MenuItemPlain, int code = 0)
{
    MenuItem item;
    item.m_Text = text;
    item.m_State = state;
    item.m_Code = code;
    return item;
}

// The height is taken as given, not worked out from the texts. The callers' values follow 23
// pixels a row plus 4, such as 5 rows and 119 in ToolRows, so adding a row means changing the
// height too.
MenuRows FixedRows(std::initializer_list<const char*> texts, int width, int height)
{
    MenuRows rows;
    for (const char* t : texts)
        rows.m_Items.push_back(Item(t));
    rows.m_RowHeight = 23;
    rows.m_Width = width;
    rows.m_Height = height;
    return rows;
}

} // namespace

int MenuFontPoints(int kind) { return (kind >= 3 && kind <= 10) ? 10 : 8; }

// ---- Kinds 0 to 9 ------------------------------------------------------------

std::vector<SortChoice> SortChoices(int kind)
{
    // The codes are what identifies an order; SortMenuRows compares and stores them, while the
    // texts are for display. Kinds other than the two named get the results list.
    switch (kind) {
    case MenuCastOrder: return {{2, "Name"}, {5, "Profession"}, {10, "Personal Rating"}};
    case MenuFilmographyOrder:
        return {{0, "Title"}, {1, "Year"}, {5, "Profession"}, {10, "Personal Rating"}, {9, "IMDb Rating"},
                {8, "IMDb Popularity"}};
    default: return {{0, "Title"}, {9, "IMDb Rating"}, {8, "IMDb Popularity"}};
    }
}

MenuRows SortMenuRows(int kind, int currentCode, const wxString& currentText)
{
    // The current order is left out of its usual place by code and added at the end, where
    // InitialMenuSelection and ReleaseKeepsOrder expect it. For the results menu with code 9 the
    // rows are "Title", "IMDb Popularity" and the current text, giving a height of 56.
    MenuRows rows;
    for (const SortChoice& c : SortChoices(kind))
        if (c.m_Code != currentCode)
            rows.m_Items.push_back(Item(c.m_Text, MenuItemPlain, c.m_Code));
    rows.m_Items.push_back(Item(currentText, MenuItemPlain, currentCode));
    rows.m_RowHeight = 18;
    rows.m_Width = 92;
    rows.m_Height = rows.RowCount() * 18 + 2;
    return rows;
}

MenuCounts CollectionMenuCounts()
{
    MenuCounts c;
    c.m_Rated = RatedMovieCount;
    c.m_Owned = OwnedMovieCount;
    c.m_Playable = FileLinkedMovieCount;
    c.m_Loaned = LoanedMovieCount;
    c.m_Wished = WishedMovieCount;
    c.m_Ordered = OrderedMovieCount;
    c.m_RatedPersons = RatedPersonCount;
    return c;
}

MenuRows MovieSearchRows(const MenuCounts& counts)
{
    // The height of 165 already allows for the six counted rows added below: 7 rows of 23 plus 4.
    MenuRows rows = FixedRows({"Search by title"}, 115, 165);
    const std::pair<const char*, int> counted[] = {{"Rated", counts.m_Rated},   {"Owned", counts.m_Owned},
                                                   {"Playable", counts.m_Playable}, {"Loaned", counts.m_Loaned},
                                                   {"Wished", counts.m_Wished}, {"Ordered", counts.m_Ordered}};
    for (const auto& [text, count] : counted)
        rows.m_Items.push_back(Item(text, MenuItemCounted, count));
    return rows;
}

MenuRows PersonSearchRows(const MenuCounts& counts)
{
    MenuRows rows = FixedRows({"Search by name"}, 115, 50);
    rows.m_Items.push_back(Item("Rated", MenuItemCounted, counts.m_RatedPersons));
    return rows;
}

MenuRows ToolRows()
{
    return FixedRows({"Add an owned video", "Scan my video files", "Update", "Settings", "Exit"}, 150, 119);
}

MenuRows HelpRows()
{
    return FixedRows({"Online help", "How to enter your owned videos ?", "How to request a missing movie ?",
                      "How to report a database error ?", "How to report a program bug ?",
                      "How to contribute pictures ?", "Locate my reelkeeping file", "Locate the automatic backups",
                      "Your help is welcome"},
                     230, 211);
}

// These are positions in HelpRows, as are the cases in HelpPage, so all three must change together
// when a help row is added or moved.
bool HelpRowHasSeparator(int row) { return row == 1 || row == 6 || row == 8; }

const char* HelpPage(int row)
{
    switch (row) {
    case 0: return "/help.html";
    case 2: return "/116.html";
    case 3: return "/forum4.html";
    case 4: return "/forum2.html";
    case 5: return "/55.html";
    case 8: return "/freeware.html#help";
    // Rows 1, 6 and 7 of the help menu end up here, as does a row outside it.
    default: return "";
    }
}

MenuRows FilterRows(const std::vector<wxString>& labels)
{
    MenuRows rows;
    for (const wxString& label : labels)
        rows.m_Items.push_back(Item(label));
    rows.m_RowHeight = 23;
    rows.m_Width = 120;
    rows.m_Height = rows.RowCount() * 23 + 4;
    return rows;
}

MenuRows AddVideoRows() { return FixedRows({"add from scratch", "add from an existing video"}, 190, 50); }

// ---- Kind 10 -------------------------------------------------------------------

MenuRows VideoFileRows(int movieRecord, const MenuTextWidth& width)
{
    MenuRows rows;
    rows.m_RowHeight = 23;
    const wxString first = "Associate a new video file to this movie";
    rows.m_Items.push_back(Item(first));
    rows.m_Width = width(first, false) + 20;
    // Record 0 and records past the count have no video chain to follow; the menu then holds just
    // its first row.
    if (movieRecord > 0 && movieRecord < CollectionMovieCount) {
        const int videos = OwnedVideoTable.GetSize();
        int steps = 0;
        // The step count ends the walk after as many links as the table has rows, so a chain that
        // loops back on itself cannot run forever.
        for (int v = col::FirstVideo(MovieRecord(movieRecord)); InRange(v, videos) && steps < videos;
             v = col::Next(OwnedVideoTable[v]), ++steps) {
            const wxString path = Latin1(col::Location(OwnedVideoTable[v]));
            // Locations that are not absolute paths are not files to offer and are passed over.
            if (!IsAbsolutePath(path))
                continue;
            rows.m_Width = std::max(rows.m_Width, width(path, false) + 20);
            const wxString key = MakeSortKey(path);
            // The search starts below row 0, so the "Associate" row stays on top whatever the
            // paths are. A path whose key equals an earlier one goes after it, which keeps the
            // chain's order.
            size_t at = 1;
            while (at < rows.m_Items.size() && CompareKeyToTitle(key, rows.m_Items[at].m_Text) >= 0)
                ++at;
            MenuItem item = Item(path);
            item.m_MediaType = col::MediaType(OwnedVideoTable[v]);
            rows.m_Items.insert(rows.m_Items.begin() + static_cast<long>(at), item);
        }
    }
    // Taken after the walk, when the number of rows is final: two paths make 3 rows and a height
    // of 73.
    rows.m_Height = rows.RowCount() * 23 + 4;
    return rows;
}

// ---- Kinds 11 to 13 ------------------------------------------------------------

wxString SeasonGroupLabel(const wxString& seasons)
{
    if (seasons.StartsWith("S")) {
        wxString rest = seasons.Mid(1);
        // A single season, of any number of digits, is "Season n"; only a
        // text with a dash names a range.
        if (!rest.Contains("-"))
            return "Season " + rest;
        rest.Replace("-", " to ");
        return "Seasons " + rest;
    }
    if (seasons == "all")
        return "Complete Series";
    return "Various Episodes";
}

namespace {

// Reads the digits at the start of a text and gives 0 when there are none. Reading stops once the
// number reaches 100000000, so the result is at most 999999999 and fits a 32-bit long.
long LeadingNumber(const wxString& text)
{
    long n = 0;
    size_t i = 0;
    while (i < text.length() && text[i] >= '0' && text[i] <= '9' && n < 100000000) {
        n = n * 10 + (text[i].GetValue() - '0');
        ++i;
    }
    return n;
}

bool IsSingleSeason(const wxString& label) { return label.StartsWith("Season ") && !label.StartsWith("Seasons "); }

// "Seasons a to b": a and b; a text without " to " reads as a single a.
void ReadRange(const wxString& label, long& a, long& b)
{
    // Skips the eight characters of "Seasons ", so the label must already be known to start with
    // them. "Seasons 2 to 4" gives a = 2 and b = 4.
    const wxString rest = label.Mid(8);
    const int to = rest.Find(" to ");
    if (to == wxNOT_FOUND) {
        a = b = LeadingNumber(rest);
        return;
    }
    a = LeadingNumber(rest.Left(static_cast<size_t>(to)));
    b = LeadingNumber(rest.Mid(static_cast<size_t>(to) + 4));
}

} // namespace

// For a series the order is single seasons, then ranges, then "Complete Series", then "Various
// Episodes". Other movies compare by sort key. The answer is meant for two different labels:
// AddSingle looks for an equal heading first, so "Various Episodes" is not compared with itself.
bool GroupLabelSortsBefore(const wxString& label, const wxString& heading, bool series)
{
    if (!series)
        return CompareKeyToTitle(MakeSortKey(label), heading) < 0;
    if (label.StartsWith("S")) {
        if (!heading.StartsWith("S"))
            return true;
        if (IsSingleSeason(label)) {
            if (heading.StartsWith("Seasons "))
                return true;
            // Compared as numbers, so "Season 9" comes before "Season 10", which a text comparison
            // would reverse.
            return LeadingNumber(label.Mid(7)) < LeadingNumber(heading.Mid(7));
        }
        if (IsSingleSeason(heading))
            return false;
        long a, b, c, d;
        ReadRange(label, a, b);
        ReadRange(heading, c, d);
        // Ranges go by their first season, then by their last: 1 to 3 comes before 1 to 5, and
        // both before 2 to 3.
        return a < c || (a == c && b < d);
    }
    // "Complete Series" and "Various Episodes" come after the seasons, before
    // a heading starting with "V".
    return heading.StartsWith("V");
}

wxString MenuBarcodeText(int high, int low)
{
    if (high == 0 && low == 0)
        return wxString();
    // WorkBarcode is shared state that AppendBarcodeCheckDigit extends, so it must be filled just
    // before that call, and its former content is lost. Padding keeps leading zeros: halves 12345
    // and 678901 give 012345678901, then check digit 2, shown as "(0)123456789012".
    WorkBarcode = wxString::Format("%06d%06d", high, low);
    AppendBarcodeCheckDigit();
    if (WorkBarcode.StartsWith("0"))
        return "(0)" + WorkBarcode.Mid(1);
    return WorkBarcode;
}

int PriceColumnWidth(int cents)
{
    if (cents <= 0)
        return 0;
    // The steps follow the digits before the decimal point: 999 cents take 40 pixels, 1000 take 45
    // and 10000 take 50.
    if (cents < 1000)
        return 40;
    if (cents < 10000)
        return 45;
    return 50;
}

wxString BuildLanguagesText(std::string& idList, bool ownedVocabulary)
{
    std::vector<int> rows = DecodeIdList(idList);
    // Only the first entry decides; a row 0 further along is treated as an ordinary row. The list
    // is left as it was in this case.
    if (!rows.empty() && rows.front() == 0)
        return "silent";
    std::vector<int> kept;
    // Keeps the first appearance of each row, in order: 3, 5, 3 becomes 3, 5.
    for (int r : rows)
        if (std::find(kept.begin(), kept.end(), r) == kept.end())
            kept.push_back(r);
    // The caller's list is written back only when something was dropped, so callers must pass a
    // string they are ready to see changed.
    if (kept.size() != rows.size()) {
        std::string rewritten;
        for (int r : kept)
            AppendIdListRow(rewritten, r);
        idList = rewritten;
    }
    const c4_View& table = ownedVocabulary ? UserLanguageTable : LanguageTable;
    wxString text;
    for (int r : kept) {
        if (!text.empty())
            text += ", ";
        text += VocabularyText(table, r);
    }
    return text;
}

wxString CutToWidth(const wxString& text, int limit, bool bold, const MenuTextWidth& width)
{
    wxString t = text;
    // After the first pass the four characters removed are the old "..." and one letter, so the
    // text gets one character shorter each time: "English, French" becomes "English, Fr...", then
    // "English, F...". At four characters the loop stops even if the text is still too wide.
    while (t.length() > 4 && width(t, bold) >= limit)
        t = t.Left(t.length() - 4) + "...";
    return t;
}

namespace {

// The price of a row for ordering: none sorts after every known price.
int OrderPrice(int cents) { return cents > 0 ? cents : NoKnownPrice; }

int LowestPrice(const c4_View& list1, const c4_View& list2, int count, int row)
{
    // The row must lie within the count and within both shop lists, since both are read; otherwise
    // the answer is 0, meaning no price.
    if (row < 0 || row >= count || row >= list1.GetSize() || row >= list2.GetSize())
        return 0;
    return BestOfShops(col::PriceCents(list1[row]), col::PriceCents(list2[row]));
}

bool Filtered(const wxString& filter, int mediaType)
{
    // The filter holds one character per media type left out, with the code type + 1, so type 0 is
    // looked for as character 1 and not as a null character.
    return filter.Find(wxUniChar(static_cast<unsigned>(mediaType + 1))) != wxNOT_FOUND;
}

// Builds the rows of one video menu and is used once. Single videos go in first, under their group
// headings; then the first pack row is noted and packs are inserted from there on. Rows are placed
// by insertion, so the list is in display order after each step, while the widest content is
// gathered along the way for the final width.
class CVideoRowBuilder {
public:
    CVideoRowBuilder(const VideoMenuSource& source, const MenuTextWidth& width) : m_Source(source), m_Width(width)
    {
        m_Rows.m_RowHeight = 31;
    }

    MenuRows Build()
    {
        if (m_Source.m_Kind == MenuOwnedVideos)
            AddOwned();
        else
            AddOnSale();
        // Sizes come last because they depend on the final row count and the widest content. With
        // content 200 and a picture offset of 40 the width is 340; an empty menu with no offset
        // still gets 260.
        m_Rows.m_Height = m_Rows.RowCount() * 31 + 5;
        m_Rows.m_ContentWidth = m_Largest;
        m_Rows.m_Width = std::max(m_Largest + m_Source.m_PictureColumnOffset, 160) + 100;
        // The rows are moved out, which leaves the builder with nothing to build on a second call.
        return std::move(m_Rows);
    }

private:
    std::vector<MenuItem>& Items() { return m_Rows.m_Items; }

    void AddOwned()
    {
        const int record = m_Source.m_MovieRecord;
        if (record <= 0 || record >= CollectionMovieCount)
            return;
        c4_RowRef movie = MovieRecord(record);
        const int firstVideo = col::FirstVideo(movie);
        const int firstLink = col::FirstPackLink(movie);
        const int videos = OwnedVideoTable.GetSize();
        int steps = 0;
        // The step limit ends a chain that loops, as in the other walks of this class.
        for (int v = firstVideo; InRange(v, videos) && steps++ < videos; v = col::Next(OwnedVideoTable[v])) {
            c4_RowRef row = OwnedVideoTable[v];
            // A copy, because BuildLanguagesText may rewrite the list and the stored record must
            // not change.
            std::string languages = static_cast<const char*>(col::Languages(row));
            // The seasons or episodes text the video editor stored.
            const wxString seasons = m_Source.m_Series ? Latin1(col::Seasons(row)) : wxString();
            // Media type texts lie one row after the stored type, hence the + 1. Owned videos pass
            // no barcode and price 0, so within a group they keep the order of the chain.
            AddSingle(VocabularyText(UserMediaTypeTable, col::MediaType(row) + 1), languages, seasons,
                      col::Edition(row), UserEditionTable, true, v, wxString(), 0);
        }
        // Must be set after the last single video and before the first pack: AddPackHeading starts
        // its search here, and rows inserted above it later would make it wrong.
        m_Rows.m_FirstPackRow = m_Rows.RowCount();
        const int links = OwnedPackLinkTable.GetSize();
        const int packs = OwnedPackTable.GetSize();
        const int elements = OwnedPackElementTable.GetSize();
        steps = 0;
        for (int link = firstLink; InRange(link, links) && steps++ < links;
             link = col::Next(OwnedPackLinkTable[link])) {
            const int pack = col::PackRef(OwnedPackLinkTable[link]);
            if (!InRange(pack, packs))
                continue;
            c4_RowRef p = OwnedPackTable[pack];
            // The returned row is directly under the new heading. The link row goes there below,
            // and MenuAnsweringRow counts on the two staying together.
            const int at = AddPackHeading(PackHeading(col::PackSize(p), Latin1(col::Text(p))), col::PackSize(p), pack);
            std::string languages;
            int walked = 0;
            // The lists of the pack's elements are joined into one; BuildLanguagesText then drops
            // the languages they share.
            for (int e = col::Ref(p); InRange(e, elements) && walked++ < elements;
                 e = col::Next(OwnedPackElementTable[e]))
                languages += static_cast<const char*>(col::Languages(OwnedPackElementTable[e]));
            MenuItem item;
            item.m_MediaText = VocabularyText(UserMediaTypeTable, col::MediaType(p) + 1);
            item.m_Text = CutToWidth(BuildLanguagesText(languages, true), 151, false, m_Width);
            // The row stands for the link from the movie to the pack, while its heading holds the
            // pack's own row.
            item.m_RecordId = link;
            m_Largest = std::max(m_Largest, m_Width(item.m_Text, false));
            Items().insert(Items().begin() + at, item);
        }
    }

    void AddOnSale()
    {
        const int movie = m_Source.m_MovieRow;
        if (!InRange(movie, MovieTable.GetSize()))
            return;
        c4_RowRef m = MovieTable[movie];
        // The same index is used in the video table and in the chain table, so the shorter of the
        // two sets the limit.
        const int videos = std::min(ExistingVideoTable.GetSize(), ExistingVideoChain.GetSize());
        int steps = 0;
        for (int v = col::FirstVideo(m); InRange(v, videos) && steps++ < videos; v = col::Next(ExistingVideoChain[v])) {
            c4_RowRef row = ExistingVideoTable[v];
            const int mediaType = col::MediaType(row);
            // Skipping here still moves along the chain, because the loop header does the
            // advancing.
            if (Filtered(m_Source.m_MediaFilter, mediaType))
                continue;
            std::string languages = static_cast<const char*>(col::Languages(row));
            const wxString seasons = m_Source.m_Series ? Latin1(col::ShopCode(row)) : wxString();
            AddSingle(VocabularyText(MediaTypeTable, mediaType + 1), languages, seasons, col::Edition(row),
                      EditionTable, false, v, MenuBarcodeText(col::BarcodeHigh(row), col::BarcodeLow(row)),
                      LowestPrice(VideoPrices1, VideoPrices2, VideoPriceCount, v));
        }
        m_Rows.m_FirstPackRow = m_Rows.RowCount();
        const int links = PackLinkTable.GetSize();
        const int packs = ExistingPackTable.GetSize();
        const int packVideos = std::min(ExistingPackVideoTable.GetSize(), ExistingPackVideoChain.GetSize());
        steps = 0;
        for (int link = col::FirstPackLink(m); InRange(link, links) && steps++ < links;
             link = col::NextOfMovie(PackLinkTable[link])) {
            const int pack = col::PackRef(PackLinkTable[link]);
            if (!InRange(pack, packs))
                continue;
            c4_RowRef p = ExistingPackTable[pack];
            const wxString heading = PackHeading(col::PackSize(p), Latin1(col::Text(p)));
            // The heading waits for the first video that passes the media filter, so a pack whose
            // videos are all filtered out leaves no empty heading.
            int first = -1; // the pack's heading row, once it is added
            int walked = 0;
            for (int pv = col::FirstVideo(p); InRange(pv, packVideos) && walked++ < packVideos;
                 pv = col::Next(ExistingPackVideoChain[pv])) {
                c4_RowRef row = ExistingPackVideoTable[pv];
                const int mediaType = col::MediaType(row);
                if (Filtered(m_Source.m_MediaFilter, mediaType))
                    continue;
                if (first < 0)
                    first = AddPackHeading(heading, col::PackSize(p), pack) - 1;
                std::string languages = static_cast<const char*>(col::Languages(row));
                MenuItem item;
                item.m_MediaText = VocabularyText(MediaTypeTable, mediaType + 1);
                item.m_Text = CutToWidth(BuildLanguagesText(languages, false), 151, false, m_Width);
                item.m_Barcode = MenuBarcodeText(col::BarcodeHigh(row), col::BarcodeLow(row));
                item.m_Price = LowestPrice(PackPrices1, PackPrices2, PackPriceCount, pv);
                item.m_RecordId = pv;
                m_Largest = std::max(m_Largest, m_Width(item.m_Text, false) + PriceColumnWidth(item.m_Price));
                // Among this pack's rows, before the first with a higher price.
                int at = first + 1;
                // The next heading ends this pack's rows. Among prices 900, 1500 and none, a new
                // 1200 goes between the first two, and a row without a price goes last. Equal
                // prices keep the order of the chain.
                while (at < m_Rows.RowCount() && Items()[at].m_State != MenuItemHeading &&
                       OrderPrice(Items()[at].m_Price) <= OrderPrice(item.m_Price))
                    ++at;
                Items().insert(Items().begin() + at, item);
            }
        }
    }

    static wxString PackHeading(int size, const wxString& name)
    {
        wxString text = size == 0 ? wxString("??") + "-pack" : wxString::Format("%d-pack", size);
        if (!name.empty())
            text += "   " + name;
        return text;
    }

    // Adds a single video in its group; a group heading opens when the
    // group is not there yet.
    void AddSingle(const wxString& mediaText, std::string& languages, const wxString& seasons, int edition,
                   const c4_View& editions, bool owned, int row, const wxString& barcode, int price)
    {
        // A series video always gets a label, since SeasonGroupLabel never returns an empty text.
        // Other videos get one only for a nonzero edition, and those without a label go to the top
        // of the list, before the first heading.
        wxString label;
        if (m_Source.m_Series)
            label = SeasonGroupLabel(seasons);
        else if (edition != 0)
            label = VocabularyText(editions, edition);
        // True while the group's heading is still sought. Once it is false the scan is inside the
        // right group, or in the unlabelled rows at the top, and the next heading marks the end of
        // that stretch.
        bool looking = !label.empty();
        bool found = false;
        int at = 0;
        const int count = m_Rows.RowCount();
        for (; at < count; ++at) {
            const MenuItem& r = Items()[at];
            if (r.m_State == MenuItemHeading) {
                if (!looking)
                    break;
                // Season labels are generated, so they must match exactly; edition names match by
                // sort key.
                const bool same = m_Source.m_Series ? r.m_Text == label
                                                    : CompareKeyToTitle(MakeSortKey(label), r.m_Text) == 0;
                if (same) {
                    looking = false;
                    found = true;
                    continue;
                }
                // The group does not exist yet and belongs before this heading, so its own heading
                // is inserted at this row.
                if (GroupLabelSortsBefore(label, r.m_Text, m_Source.m_Series))
                    break;
            } else if (!looking && OrderPrice(price) < OrderPrice(r.m_Price)) {
                // Within a group prices ascend and rows without one come last. An equal price does
                // not stop the scan, so the new row follows those already there.
                break;
            }
        }
        if (!label.empty() && !found) {
            MenuItem heading;
            heading.m_Text = CutToWidth(label, 301, true, m_Width);
            heading.m_State = MenuItemHeading;
            m_Largest = std::max(m_Largest, m_Width(heading.m_Text, true) - 40);
            Items().insert(Items().begin() + at, heading);
            // Steps past the new heading so the video lands under it. With "Season 1" at row 0,
            // its video at row 1 and "Season 3" at row 2, a "Season 2" video gets its heading at
            // row 2 and itself at row 3.
            ++at;
        }
        MenuItem item;
        item.m_MediaText = mediaText;
        item.m_Text = CutToWidth(BuildLanguagesText(languages, owned), 151, false, m_Width);
        item.m_RecordId = row;
        item.m_Barcode = barcode;
        item.m_Price = price;
        m_Largest = std::max(m_Largest, m_Width(item.m_Text, false) + PriceColumnWidth(price));
        Items().insert(Items().begin() + at, item);
    }

    // Inserts a pack's heading among the pack headings (by size, then by
    // name) and returns the row just under it.
    int AddPackHeading(const wxString& text, int size, int packRow)
    {
        MenuItem heading;
        heading.m_Text = CutToWidth(text, 301, true, m_Width);
        heading.m_State = MenuItemHeading;
        heading.m_RecordId = packRow;
        m_Largest = std::max(m_Largest, m_Width(heading.m_Text, true) - 40);
        // The key is made from the shortened text because the headings it is compared with were
        // shortened in the same way.
        const wxString key = MakeSortKey(heading.m_Text);
        int at = m_Rows.m_FirstPackRow;
        for (; at < m_Rows.RowCount(); ++at) {
            const MenuItem& r = Items()[at];
            // Stopping only at headings or at the end keeps a new pack from splitting the rows of
            // another.
            if (r.m_State != MenuItemHeading)
                continue;
            // Compared as a number, so a 4-pack comes before a 12-pack. With equal size and equal
            // name the new pack goes after the earlier one.
            const long number = LeadingNumber(r.m_Text.BeforeFirst('-'));
            if (number > size || (number == size && CompareKeyToTitle(key, r.m_Text) < 0))
                break;
        }
        Items().insert(Items().begin() + at, heading);
        return at + 1;
    }

    // Both references point to the caller's objects, which must outlive the builder. VideoRows
    // ensures this by creating and using it within one expression.
    const VideoMenuSource& m_Source;
    const MenuTextWidth& m_Width;
    MenuRows m_Rows;
    int m_Largest = 0;
};

} // namespace

MenuRows VideoRows(const VideoMenuSource& source, const MenuTextWidth& width)
{
    return CVideoRowBuilder(source, width).Build();
}
