// What a scroll request does to a result grid.
#include "search/grid_moves.h"

#include <algorithm>

namespace {
// A page keeps one line of the previous page in view, but always moves at
// least one line, also on a page of a single line.
int PageStep(int P) { return std::max(P - 1, 1); }

// The line a page move selects on the page from `target`: the middle one
// (the upper of two), never above the page.
int PageSelectionLine(int target, int P) { return target + std::max(P / 2 - 1, 0); }
} // namespace

int CentringFirstLine(int s, int columns, int P)
{
    const int C = std::max(1, columns);
    return std::max(0, s / C + 1 - P / 2 - P % 2);
}

bool HeldMovePauses(int code, bool byPointer, int columns, int selection)
{
    return code < 0 && code != GridWheel && !byPointer && columns > 1 && selection >= 0 && selection % columns != 0;
}

GridMove PlanGridMove(const GridMoveInput& in)
{
    GridMove m;
    const int C = std::max(1, in.m_Columns);
    const int n = in.m_RowCount;
    const int F = in.m_FirstRow;
    const int P = in.m_RowsPerPage;
    int s = in.m_Selection;
    if (n <= 0) {
        m.m_Done = true;
        return m;
    }
    const bool offPage = s < F * C || s > C * (F + P) - 1;
    auto done = [&m] { m.m_Done = true; return m; };
    bool moved = true;
    switch (in.m_Code) {
    case GridLeft:
        if (offPage) s = F * C;
        else if (s == 0) return done();
        else --s;
        break;
    case GridRight:
        if (offPage) s = F * C;
        else if (s >= n - 1) return done();
        else ++s;
        break;
    case GridLineUp:
        if (in.m_ByPointer) {
            if (in.m_ScrollPosition <= 0)
                return done();
            m.m_HasTarget = true;
            m.m_PageMove = true;
            m.m_TargetLine = std::max(F - 1, 0);
            moved = false;
        } else if (offPage) s = F * C;
        else if (s < C) return done();
        else s -= C;
        break;
    case GridLineDown:
        if (in.m_ByPointer) {
            if (in.m_ScrollPosition >= in.m_ScrollMaximum)
                return done();
            m.m_HasTarget = true;
            m.m_PageMove = true;
            m.m_TargetLine = F + 1;
            moved = false;
        } else if (offPage) s = F * C;
        else if (s + C > n - 1) return done();
        else s += C;
        break;
    case GridPageUp: {
        if (F == 0)
            return done();
        int target = F - PageStep(P);
        m.m_HasTarget = true;
        m.m_PageMove = true;
        if (in.m_ByPointer) {
            m.m_TargetLine = std::max(target, 0);
            moved = false;
        } else {
            target = std::max(target, 0);
            m.m_TargetLine = target;
            s = C * PageSelectionLine(target, P) + C / 2;
        }
        break;
    }
    case GridPageDown: {
        // The last page begins at the last line less a page (a last line
        // that is only partly filled counts as a line).
        const int lines = (n + C - 1) / C;
        if (F >= lines - P)
            return done();
        int target = F + PageStep(P);
        m.m_HasTarget = true;
        m.m_PageMove = true;
        if (in.m_ByPointer) {
            m.m_TargetLine = target;
            moved = false;
        } else {
            if (n < C * (F + 2 * P - 2))
                target = std::min(target, n / C - P + 1);
            m.m_TargetLine = std::max(target, 0);
            s = C * PageSelectionLine(m.m_TargetLine, P) + C / 2;
        }
        break;
    }
    case GridHome: s = 0; break;
    case GridEnd: s = n - 1; break;
    case GridWheel: moved = false; break;
    default:
        if (in.m_Code < 0)
            return done();
        s = in.m_Code;
        break;
    }
    if (moved) {
        // A page move in a list shorter than a page (fewer items than
        // columns, say) would land before the first or after the last cell.
        s = std::max(0, std::min(s, n - 1));
        // Home on the first cell, End on the last, a page move that lands on
        // the selected cell: the selection stays, so nothing is skipped or
        // opened again; the page still brings it into view. A click on the
        // selected cell opens its item all the same (the page beside may
        // show another one).
        m.m_SelectionMoved = in.m_Code >= 0 || s != in.m_Selection;
        m.m_Selection = s;
        m.m_Pause = m.m_SelectionMoved && C > 1 && in.m_Code < 0 && in.m_Selection >= 0 && in.m_Selection % C != 0;
        if (!m.m_PageMove) {
            m.m_HasTarget = true;
            m.m_TargetLine = CentringFirstLine(s, C, P);
        }
    }
    return m;
}

int SkipSameItem(int s, int previous, int n, int oldItem, const std::function<int(int)>& itemAt)
{
    // Nothing moved: nothing to step over (the old item is the one there).
    if (s == previous)
        return s;
    const int step = s > previous ? 1 : -1;
    while (s >= 0 && s < n && itemAt(s) == oldItem) {
        s += step;
        if (s < 0 || s >= n)
            return -1;
    }
    return s;
}

GridRun ItemRun(int g, int lowest, int n, const std::function<int(int)>& itemAt)
{
    GridRun run;
    if (g < 0 || g >= n)
        return run;
    const int item = itemAt(g);
    run.m_First = g;
    while (run.m_First - 1 >= std::max(0, lowest) && itemAt(run.m_First - 1) == item)
        --run.m_First;
    run.m_Last = g;
    while (run.m_Last + 1 < n && itemAt(run.m_Last + 1) == item)
        ++run.m_Last;
    return run;
}
