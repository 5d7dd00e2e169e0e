// The result grid's geometry: layout, page, cells, page plan, offer groups.
#include "search/grid_layout.h"

#include <algorithm>

// Works out the result grid's geometry from plain numbers, and with it which rows to redraw and
// how offers are grouped and shaded. ComputeGridShape settles columns, thumbnail size and row
// height and sets the flags ButtonEnabled reads, so it has to run first. ComputeGridPage turns a
// column count and row height into lines, first row and scroll position. GridHitTest reverses
// ComputeCellRect, so both must split the width alike. PlanGridPage finds the drawn rows that can
// be kept, and ShiftGridStates moves a string of state letters by the same plan.
bool GridShape::ButtonEnabled(int id) const
{
    switch (id) {
    case GridButtonBigger: return m_Bigger;
    case GridButtonSmaller: return m_Smaller;
    case GridButtonMoreColumns: return m_MoreColumns;
    case GridButtonFewerColumns: return m_FewerColumns;
    case GridButtonNextStyle: return m_NextStyle;
    case GridButtonPreviousStyle: return m_PreviousStyle;
    default: return false;
    }
}

bool GridCellWideEnough(bool listsMovies, int style, int cellWidth, int thumbWidth)
{
    // The limit is for the whole cell in style 2 and for the room beside the thumbnail otherwise.
    // With movies and a thumbnail 41 wide, a cell of 171 fails and one of 172 passes.
    const int limit = listsMovies ? 130 : 100;
    return style == 2 ? cellWidth > limit : cellWidth - thumbWidth > limit;
}

void ComputeGridShape(GridShape& s)
{
    const int w = s.m_ClientWidth;
    const int a = w - 18; // left of the scroll bar
    if (s.m_Columns < 1)
        s.m_Columns = 1;

    // Auto is replaced by concrete values: the columns, height and style that came in are
    // overwritten with a choice made from the kind of list and the width.
    if (s.m_Style == GridStyleAuto) {
        if (s.m_VideosMode) {
            s.m_Columns = 1;
            s.m_Style = 1;
            s.m_ThumbHeight = 52;
        } else if (s.m_ListsMovies) {
            s.m_ThumbHeight = 133;
            // 131 is the narrowest cell GridCellWideEnough accepts for movies in style 2. A client
            // width of 900 leaves 882, which gives 6 columns.
            s.m_Columns = a / 131;
            s.m_Style = 2;
        } else {
            s.m_Columns = a / 144;
            s.m_Style = 0;
            s.m_ThumbHeight = 52;
        }
        // A grid narrower than one cell still shows one column.
        s.m_Columns = std::max(1, s.m_Columns);
        s.m_ThumbWidth = s.m_ThumbHeight * 20 / 25;
    } else if (s.m_VideosMode) {
        if (a < 400)
            s.m_ThumbHeight = 52;
        else if (a < 500 && s.m_ThumbHeight > 79)
            s.m_ThumbHeight = 79;
        s.m_ThumbWidth = s.m_ThumbHeight * 20 / 25;
    } else {
        s.m_ThumbWidth = s.m_ThumbHeight * 20 / 25;
        if (s.m_ThumbHeight == 25 && s.m_Style != 2) {
            s.m_Columns = 1;
        } else {
            while (s.m_Columns > 1 &&
                   !GridCellWideEnough(s.m_ListsMovies, s.m_Style, a / s.m_Columns, s.m_ThumbWidth)) {
                // the same items stay in view
                s.m_FirstRow = s.m_FirstRow * s.m_Columns / (s.m_Columns - 1);
                // Lowered only after the first row was converted with the old count: row 6 of 4
                // columns becomes 6 * 4 / 3 = 8, and both start at cell 24.
                --s.m_Columns;
            }
        }
    }

    if (s.m_VideosMode) {
        // Two fifths of the width left of the scroll bar, but at least 165 right of the thumbnail.
        // A width of 500 gives 192; with a thumbnail 41 wide that is too close, so it becomes 206.
        s.m_PriceColumnX = (2 * w - 36) / 5;
        if (s.m_PriceColumnX - s.m_ThumbWidth < 165)
            s.m_PriceColumnX = s.m_ThumbWidth + 165;
    }

    const int size = s.m_ThumbHeight;
    s.m_RowHeight = size + 2;
    if (s.m_Style == 2) {
        s.m_RowHeight = size + (s.m_ListsMovies ? 72 : 47);
        if (!s.m_SearchGrid)
            s.m_RowHeight += 10;
    }

    // A mini grid offers no commands; returning here keeps the tests below from switching any of
    // them on again.
    if (s.m_Mini) {
        s.m_Bigger = s.m_Smaller = s.m_MoreColumns = s.m_FewerColumns = false;
        s.m_NextStyle = s.m_PreviousStyle = false;
        return;
    }
    if (s.m_VideosMode) {
        s.m_MoreColumns = s.m_FewerColumns = s.m_NextStyle = s.m_PreviousStyle = false;
        s.m_Smaller = size != 52;
    } else {
        s.m_NextStyle = s.m_PreviousStyle = true;
        s.m_FewerColumns = s.m_Columns != 1;
        // The same test as in the loop that drops columns, so with an unchanged thumbnail size an
        // added column survives the next layout.
        s.m_MoreColumns = GridCellWideEnough(s.m_ListsMovies, s.m_Style, a / (s.m_Columns + 1), s.m_ThumbWidth);
        s.m_Smaller = size != 25;
    }
    // In steps of 27 from 25, height 160 still passes and leads to 187, where growing ends. The
    // cell must also have 30 pixels left beside the thumbnail.
    s.m_Bigger = size <= 173 && a / s.m_Columns - s.m_ThumbWidth >= 30;
    // Follows the height caps above: below 400 only 52 lasts and below 500 at most 79, so a larger
    // size would be undone by the next layout.
    if (s.m_VideosMode && (a < 400 || (a < 500 && size > 52)))
        s.m_Bigger = false;
}

GridPage ComputeGridPage(int n, int columns, int rowHeight, int maxHeight, int w, int selection, int firstRow)
{
    GridPage p;
    const int C = std::max(1, columns);
    const int H = std::max(1, rowHeight);
    const int h = maxHeight;
    // 23 items in 5 columns give 22 / 5 + 1 = 5 lines. An empty list in one column would give 0,
    // hence the minimum of one line below.
    p.m_Lines = (n - 1) / C + 1;
    if (p.m_Lines < 1)
        p.m_Lines = 1;
    p.m_RowsPerPage = p.m_Lines;
    p.m_FirstRow = firstRow;
    if (p.m_Lines * H + 2 > h) {
        p.m_ClientHeight = h;
        // Whole rows that fit; m_RowsPerPage counts one more for a row cut off at the bottom. A
        // height of 400 with rows of 54 gives 7 and 8.
        const int page = std::max(0, (h - 3) / H);
        p.m_RowsPerPage = page + 1;
        if (selection != -1) {
            const int sl = selection / C;
            if (sl - p.m_FirstRow < page + 1) {
                p.m_FirstRow = sl - page / 2;
                if (p.m_FirstRow + page + 1 > p.m_Lines - 1)
                    p.m_FirstRow = p.m_Lines - (page + 1);
            }
        }
        p.m_ContentWidth = w - 20;
        p.m_ScrollbarShown = true;
        p.m_TrackLength = h - 38;
        p.m_Visible = p.m_ClientHeight - 2;
        p.m_Total = p.m_Lines * H;
        // A first line left beyond the end (after fewer columns, say) would
        // put the bar past its maximum.
        const int maxPosition = std::max(0, p.m_Total - p.m_Visible);
        p.m_FirstRow = std::max(0, std::min(p.m_FirstRow, maxPosition / H));
        p.m_Position = p.m_FirstRow * H;
    } else {
        p.m_ContentWidth = w - 2;
        p.m_ClientHeight = p.m_Lines * H + 2;
        p.m_FirstRow = 0;
    }
    return p;
}

GridCellRect ComputeCellRect(int i, int W, int columns, int H)
{
    const int C = std::max(1, columns);
    GridCellRect r;
    // The pixels left over by the division go one each to the leftmost columns: 503 in 5 columns
    // gives widths 101, 101, 101, 100, 100, starting at 0, 101, 202, 303 and 403.
    const int cw = W / C, rest = W % C;
    const int c = i % C;
    r.line = i / C;
    r.x = cw * c + std::min(c, rest);
    r.width = cw + (c < rest ? 1 : 0);
    r.y = H * r.line;
    return r;
}

GridHit GridHitTest(int x, int y, int W, int clientHeight, int columns, int H, int pixelOffset, int style,
                    int thumbWidth, int thumbHeight)
{
    GridHit hit;
    if (x < 0 || y < 0 || x > W - 2 || y > clientHeight - 2)
        return hit;
    const int C = std::max(1, columns);
    const int cw = std::max(1, W / C), rest = W % C;
    int c = (x - 1) / cw;
    const int line = (y - pixelOffset - 1) / std::max(1, H);
    if (c >= C)
        c = C - 1;
    int cell = line * C + c;
    // The column was guessed from the narrow width, which can be one too far right since the first
    // columns are wider. At width 503 in 5 columns, x 201 gives column 2, which starts at 202, so
    // the cell before it is taken.
    if (x - c * cw < std::min(c, rest))
        --cell;
    if (cell < 0)
        return hit;
    // The number of items is not known here, so a point past the last item still gives a cell
    // index; the caller has to compare it with its list.
    hit.cell = cell;
    GridCellRect r = ComputeCellRect(cell, W, C, H);
    r.y += pixelOffset;
    const bool inY = r.y + 1 < y && y < r.y + H - 1;
    if (style == 0)
        hit.overPicture = r.x + 1 < x && x < r.x + thumbWidth + 1 && inY;
    else if (style == 1)
        hit.overPicture = r.x + r.width - thumbWidth - 1 < x && x < r.x + r.width - 1 && inY;
    else
        hit.overPicture = r.x + (r.width - thumbWidth) / 2 < x && x < r.x + (r.width + thumbWidth) / 2 &&
                          r.y + 6 < y && y < r.y + thumbHeight + 6;
    return hit;
}

GridPagePlan PlanGridPage(bool wholeList, int firstRow, int rowsPerPage, int columns, int n, int drawnBase,
                          int drawnFirstRow, int bufferRows)
{
    GridPagePlan p;
    const int C = std::max(1, columns);
    if (wholeList) {
        p.m_First = 0;
        p.m_BufferRows = rowsPerPage;
        p.m_DrawFrom = 0;
        p.m_DrawTo = rowsPerPage;
        p.m_Reset = true;
        return p;
    }
    const int first = firstRow;
    int last = first + rowsPerPage;
    // The last row is inclusive, and one that would start just past the final item is dropped: 20
    // items in 5 columns have no row 4.
    if (C * last == n)
        --last;
    p.m_First = first;
    int keep = 0, skip = 0;
    if (drawnBase != -999) {
        skip = std::max(0, first - drawnBase);
        // Skip and end count rows within the drawn buffer. With 9 rows drawn from row 10 and rows
        // 12 to 20 wanted, skip is 2, end is 9 and 7 rows are kept.
        const int end = std::min(last - drawnBase + 1, bufferRows);
        keep = end - skip;
    }
    p.m_BufferRows = last - first + 1;
    keep = std::min(keep, p.m_BufferRows);
    // After a jump past everything drawn there is no overlap, so the whole buffer is drawn again.
    if (keep < 1) {
        p.m_Reset = true;
        p.m_DrawFrom = 0;
        p.m_DrawTo = p.m_BufferRows;
        return p;
    }
    p.m_Reset = false;
    p.m_Keep = keep;
    p.m_Skip = skip;
    p.m_Fresh = p.m_BufferRows - keep;
    // Scrolling down moves the kept rows to the top and draws the fresh ones below; otherwise they
    // move down and the fresh rows come first. The draw range excludes m_DrawTo: 7 kept of 9 means
    // drawing rows 7 and 8.
    p.m_Down = first > drawnFirstRow;
    if (p.m_Down) {
        p.m_CopyFrom = skip;
        p.m_CopyTo = 0;
        p.m_DrawFrom = keep;
        p.m_DrawTo = p.m_BufferRows;
    } else {
        p.m_CopyFrom = skip;
        p.m_CopyTo = p.m_Fresh;
        p.m_DrawFrom = 0;
        p.m_DrawTo = p.m_Fresh;
    }
    return p;
}

void ShiftGridStates(std::string& states, const GridPagePlan& plan, int perLine, char fill)
{
    if (plan.m_Reset) {
        states.assign(static_cast<size_t>(plan.m_BufferRows * perLine), fill);
        return;
    }
    const size_t from = static_cast<size_t>(plan.m_Skip * perLine);
    const size_t count = static_cast<size_t>(plan.m_Keep * perLine);
    // substr throws when it starts past the end of the string, so a state string shorter than the
    // plan expects counts as having nothing to keep.
    std::string kept = from < states.size() ? states.substr(from, count) : std::string();
    kept.resize(count, fill); // letters never drawn count as unknown
    const std::string fresh(static_cast<size_t>(plan.m_Fresh * perLine), fill);
    states = plan.m_Down ? kept + fresh : fresh + kept;
}

namespace {
char Flip(char c) { return c == 'y' ? 'n' : 'y'; }
} // namespace

void FillGroupShades(std::string& shades, const std::function<bool(int)>& isStart,
                     const std::function<bool(int)>& isEnd)
{
    const int n = static_cast<int>(shades.size());
    if (n == 0)
        return;
    if (shades[0] == '?') {
        if (shades[n - 1] == '?')
            shades[n - 1] = 'y';
        for (int i = n - 2; i >= 0; --i)
            if (shades[i] == '?')
                shades[i] = isEnd(i) ? Flip(shades[i + 1]) : shades[i + 1];
    } else {
        for (int i = 1; i < n; ++i)
            if (shades[i] == '?')
                shades[i] = isStart(i) ? Flip(shades[i - 1]) : shades[i - 1];
    }
}

// A row whose cover is 0 belongs to the group begun above it. Covers 7, 0, 0, 9 give counts 1, 1,
// 1, 2, first rows 0, 0, 0, 3 and covers 7, 7, 7, 9. Rows before the first cover get first row -1
// and cover 0.
void OfferGroups::Build(int rows, const std::function<int(int)>& coverOf)
{
    Clear();
    if (rows <= 0)
        return;
    m_CoversUpTo.resize(rows);
    m_GroupFirst.resize(rows);
    m_Cover.resize(rows);
    int count = 0, first = -1, cover = 0;
    for (int r = 0; r < rows; ++r) {
        const int c = coverOf(r);
        if (c != 0) {
            ++count;
            first = r;
            cover = c;
        }
        m_CoversUpTo[r] = count;
        m_GroupFirst[r] = first;
        m_Cover[r] = cover;
    }
}

void OfferGroups::Clear()
{
    // Swapping with an empty vector also releases the memory, which clear() would keep.
    std::vector<int>().swap(m_CoversUpTo);
    std::vector<int>().swap(m_GroupFirst);
    std::vector<int>().swap(m_Cover);
}

int OfferGroups::CoversUpTo(int row) const
{
    // A negative row counts no covers, so StartsGroup(-1, 0) is true when row 0 has a cover. Rows
    // past the end count as the last one.
    if (row < 0 || m_CoversUpTo.empty())
        return 0;
    return m_CoversUpTo[std::min<size_t>(row, m_CoversUpTo.size() - 1)];
}

bool OfferGroups::StartsGroup(int previous, int current) const
{
    // Either way: a rating filter lists offers best rated first, not in row
    // order, so the next offer can lie before the previous one.
    return CoversUpTo(current) != CoversUpTo(previous);
}

int OfferGroups::GroupCover(int offer) const
{
    if (offer < 0 || offer >= Rows())
        return 0;
    return m_Cover[offer];
}

int OfferGroups::GroupFirstRow(int offer) const
{
    if (offer < 0 || offer >= Rows())
        return 0;
    // Rows before the first cover hold -1, which is turned into row 0 here.
    return std::max(0, m_GroupFirst[offer]);
}
