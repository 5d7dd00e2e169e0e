// A value chosen in a combo of the movie filter panel, to the grid rebound and
// painted, on the scale database with a collection of 10,000 rated movies:
// each run does what the combo's list does when it closes (the value set,
// the panel told) and then paints the panel. Needs a display (Xvfb):
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat filter_panel_gui
// Target: under 150 ms for every filter. found= the grid's rows.
#include "shell/app.h"
#include "bench/bench_short.h"
#include "app/collection.h"
#include "app/combo_values.h"
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/prices.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "bench/scale_database.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "ui/combo.h"
#include "shell/frame_main.h"
#include "ui/globals.h"

#include "bench/gui_bench_main.h"
#include "search/search_globals.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void PaintAll(wxWindow* window)
{
    window->Update();
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown())
            PaintAll(child);
}

struct PanelFixture {
    CFrameMain* main = nullptr;
    CPanelItemFilteredSearch* panel = nullptr;

    bool Open(benchmark::State& state)
    {
        if (!OpenScaleCollection(state))
            return false;
        // Maximized, as the program opens its main window.
        main = new CFrameMain("filter panel bench", 0, 0, 1100, 800, true);
        MainFrame = main;
        ShowAndWaitForPaint(main);
        WaitForMaximized(main);
        panel = ItemFilteredSearchPanel;
        panel->Search(true);
        // The whole lists of the three orders, filled once as start-up does.
        SettleEventsUntil([] { return !MovieFilterGrid->WaitingForRows(); });
        SettleEvents();
        return true;
    }

    ~PanelFixture()
    {
        if (main) {
            MainFrame = nullptr;
            main->Destroy();
        }
        SettleEvents();
        CloseScaleCollection();
    }
};

struct Choice {
    int m_Kind;           // the combo
    int m_Value;          // its value; the text is the entry's
    const char* m_Label;  // the optional filter to show first, or ""
    int m_FirstKind = 0;  // a filter set before, without a search (pairs)
    int m_FirstValue = 0;
};

wxString EntryText(CCombo* combo, int value)
{
    const ComboValueList list = BuildComboValues(combo->m_Kind, combo->Context());
    return list.SourceText(value);
}

void ChooseInCombo(benchmark::State& state, Choice c)
{
    PanelFixture f;
    if (!f.Open(state))
        return;
    CPanelItemFilteredSearch* panel = f.panel;
    if (*c.m_Label)
        panel->AddFilter(c.m_Label);
    CCombo* combo = panel->FilterCombo(c.m_Kind);
    if (c.m_FirstKind) {
        CCombo* first = panel->FilterCombo(c.m_FirstKind);
        first->SetChoice(c.m_FirstValue, EntryText(first, c.m_FirstValue), true);
    }
    const wxString text = EntryText(combo, c.m_Value);
    long paintsBefore = 0;
    CPaintWatch paints(panel);
    for (auto _ : state) {
        state.PauseTiming();
        combo->ResetToDefault();
        panel->Search(true);
        PaintAll(panel);
        paintsBefore = paints.Paints();
        state.ResumeTiming();
        combo->SetChoice(c.m_Value, text, true);
        panel->ComboChanged(*combo);
        PaintAll(panel);
        if (paints.Paints() == paintsBefore) {
            state.SkipWithError("the panel was not painted after the choice");
            break;
        }
    }
    state.counters["found"] = MovieFilterGrid->m_RowCount;
    state.SetLabel(text.utf8_string());
}

#define CHOICE(name, ...) \
    BENCHMARK_CAPTURE(ChooseInCombo, name, Choice{__VA_ARGS__})->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))

CHOICE(status_owned, 6, 1, "");
CHOICE(status_in_stores, 6, 5, "");
CHOICE(rating_rated, 5, 2, "");
CHOICE(rating_not_rated, 5, 1, "");
CHOICE(genre, 53, 1, "");
CHOICE(year_2000, 7, CurrentYear() - 2000 + 1, "");
CHOICE(country, 55, 1, "");
CHOICE(media_type, 56, 1, "");
CHOICE(mpaa, 12, 6, "MPAA rating");
CHOICE(studio, 60, 1, "studio");
CHOICE(language, 57, 1, "language");
CHOICE(not_rated_then_language, 57, 1, "language", 5, 1);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return RunGuiBenchmarksInScratchFolder(argc, argv, "filter panel", "filter", [] {
        RegisterProgramFonts();
        return true;
    });
}
