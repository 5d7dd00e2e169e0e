// A value chosen in a combo of the movie filter panel, to the grid rebound and
// painted, on the scale database with a collection of 10,000 rated movies:
// each run does what the combo's list does when it closes (the value set,
// the panel told) and then paints the panel. Needs a display (Xvfb):
//   reelkeeper_build_db --scale --out /tmp/reelkeeper-scale
//   DISPLAY=:99 REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat filter_panel_gui
// Target: under 150 ms for every filter. found= the grid's rows.
// ChooseInProgramWindow chooses a genre in the main window as the program
// opens it at start (its warm-up waited for), by a click on the entry of the
// combo's open list (through the X server's test extension), from the press
// to the end of the last paint of any window: the first choice of the run
// (and of the process when first_of_process is 1) apart, as first_click_ms
// and first_click_cpu_ms, the later ones as ms_to_last_paint and gui_cpu_ms.
// Each run chooses the other of two genres, as a person goes from one to the
// next. ChooseDetailInProgramWindow does the same for a profession's detail
// in the person filter.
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
#include "search/panel_person_filtered_search.h"
#include "ui/combo.h"
#include "ui/combo_logic.h"
#include "ui/combo_popdown.h"
#include "shell/frame_main.h"
#include "ui/globals.h"

#include "bench/gui_bench_main.h"
#include "bench/program_window.h"
#include "tests/support/window_place.h"
#include "search/search_globals.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Opens the combo's list, as a click on the combo does, and gives the point
// of the screen where its entry at that position (or, with a position below
// 0, of that value) is shown and the entry's value; false when the list did
// not open with the entry in view in time.
bool OpenListAt(CCombo* combo, int position, int value, wxPoint& at, int& chosen)
{
    combo->StartEdit();
    CComboPopDown* list = combo->m_PopDown;
    const bool shown = SettleEventsUntil([&] {
        if (!list || !list->IsOpen() || !testsupport::IsPlaced(list))
            return false;
        for (int i = 0; i < list->EntryCount() && position < 0; ++i)
            if (list->EntryValue(i) == value)
                position = i;
        return true;
    });
    if (!shown || position < 0 || position >= list->EntryCount() || position >= list->Geometry().m_RowsPerPage)
        return false;
    chosen = list->EntryValue(position);
    at = list->ClientToScreen(wxPoint(20, position * PopDownRowHeight + PopDownRowHeight / 2));
    return true;
}

// A click there that is not timed, as FollowClick gives it; true once
// `done` holds.
bool ClickAndWait(const wxPoint& at, const std::function<bool()>& done)
{
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    const double until = BenchWallMs() + 100;
    SettleEventsUntil([&] { return BenchWallMs() >= until; });
    sim.MouseClick();
    const bool held = SettleEventsUntil(done);
    SettleEvents();
    return held;
}

// The program's main window over the scale collection, as the program
// opens it at start; null, the run skipped, when it cannot be.
CFrameMain* OpenProgramOnScale(benchmark::State& state, PaintCounter& paints)
{
    if (!OpenScaleCollection(state))
        return nullptr;
    CFrameMain* main = OpenProgramWindow(paints);
    if (!main) {
        state.SkipWithError("the main window was never painted");
        CloseScaleCollection();
    }
    return main;
}

void CloseProgramOnScale(CFrameMain* main)
{
    MainFrame = nullptr;
    main->Destroy();
    SettleEvents();
    CloseScaleCollection();
}

void ChooseInProgramWindow(benchmark::State& state, int kind, int value, int other)
{
    PaintCounter paints;
    CFrameMain* main = OpenProgramOnScale(state, paints);
    if (!main)
        return;
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    SettleEventsUntil([] { return !MovieFilterGrid->WaitingForRows(); });
    SettleEvents();
    CCombo* combo = panel->FilterCombo(kind);
    const int values[2] = {value, other};
    const bool firstOfProcess = FollowedInputs() == 0;
    std::vector<FeltInput> runs;
    for (auto _ : state) {
        state.PauseTiming();
        wxPoint at;
        int chosen = 0;
        const bool opened = OpenListAt(combo, -1, values[runs.size() % 2], at, chosen);
        SettleEvents();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the combo's list did not open with the entry in view");
            break;
        }
        const FeltInput felt = FollowClick(paints, at, [] { return !MovieFilterGrid->WaitingForRows(); });
        state.SetIterationTime(felt.lastPaintMs / 1000);
        if (combo->Value() != chosen || felt.paints == 0) {
            state.SkipWithError("the click on the entry did not choose it");
            break;
        }
        runs.push_back(felt);
    }
    if (ReportFirstUse(state, runs, firstOfProcess))
        state.counters["found"] = MovieFilterGrid->m_RowCount;
    CloseProgramOnScale(main);
}

// The person filter as space opens it over both pages, with a profession
// chosen in it by a click on its list's entry at that position (not timed),
// and then a detail of it chosen in the same way, timed as
// ChooseInProgramWindow times its choice; between the runs the detail
// list's first entry (every detail) is chosen again, not timed.
void ChooseDetailInProgramWindow(benchmark::State& state, int profession, int detail)
{
    PaintCounter paints;
    CFrameMain* main = OpenProgramOnScale(state, paints);
    if (!main)
        return;
    const auto searched = [] { return !PersonFilterGrid->WaitingForRows() && CurrentScrollRequest == -1; };
    CPanelPersonFilteredSearch* panel = PersonFilteredSearchPanel;
    panel->Search(true);
    SettleEventsUntil([&] { return panel->IsShown() && searched(); });
    SettleEvents();
    wxPoint at;
    int chosen = 0;
    const bool ready = OpenListAt(panel->m_ProfessionCombo, profession, 0, at, chosen) && ClickAndWait(at, [&] {
        return panel->m_ProfessionCombo->Value() == chosen && panel->m_DetailCombo->IsShown() &&
               testsupport::IsPlaced(panel->m_DetailCombo) && searched();
    });
    if (!ready)
        state.SkipWithError("the profession's click did not show its details");
    const bool firstOfProcess = FollowedInputs() == 0;
    std::vector<FeltInput> runs;
    for (auto _ : state) {
        state.PauseTiming();
        // Every detail again between the runs: each run narrows the
        // profession's persons anew.
        const auto cleared = [&] { return panel->m_DetailCombo->Value() == chosen && searched(); };
        bool opened = runs.empty() || (OpenListAt(panel->m_DetailCombo, 0, 0, at, chosen) && ClickAndWait(at, cleared));
        opened = opened && OpenListAt(panel->m_DetailCombo, detail, 0, at, chosen);
        SettleEvents();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the detail's list did not open with the entry in view");
            break;
        }
        const FeltInput felt = FollowClick(paints, at, searched);
        state.SetIterationTime(felt.lastPaintMs / 1000);
        if (panel->m_DetailCombo->Value() != chosen || felt.paints == 0) {
            state.SkipWithError("the click on the detail did not choose it");
            break;
        }
        runs.push_back(felt);
    }
    if (ReportFirstUse(state, runs, firstOfProcess))
        state.counters["found"] = PersonFilterGrid->m_RowCount;
    CloseProgramOnScale(main);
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

BENCHMARK_CAPTURE(ChooseInProgramWindow, genre, 53, 1, 2)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
// "actor", then "uncredited"
BENCHMARK_CAPTURE(ChooseDetailInProgramWindow, actor_uncredited, 2, 1)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return RunGuiBenchmarksInScratchFolder(argc, argv, "filter panel", "filter", [] {
        RegisterProgramFonts();
        return true;
    });
}
