// Opening a combo box's pop-down list on a real window (target: under
// 5 ms): building the entries, the layout, the bar, the rows drawn into the
// back buffer and the window shown. For the largest vocabulary of the movie
// filters on the scale database, for the 20,000 studios of
// combo_bench_data.h, and for the fixed year list, whose entries are kept
// after the first opening.
//   DISPLAY=:N REELKEEPER_SCALE_DATABASE=/tmp/reelkeeper-scale/english.movies.dat combo_popdown_gui
#include "app/combo_values.h"
#include "app/schema.h"
#include "app/storage_rules.h"
#include "bench/combo_bench_data.h"
#include "bench/scale_database.h"
#include "bench/support/window_manager.h"
#include "ui/combo.h"
#include "ui/combo_popdown.h"
#include "ui/panel.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

CPanel* Panel = nullptr;

void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
}

void OpenAndClose(benchmark::State& state, int kind)
{
    CCombo* combo = new CCombo(Panel, kind);
    combo->Place(10, 10, 220);
    for (auto _ : state) {
        combo->StartEdit();
        state.PauseTiming();
        combo->EndEdit();
        Pump();
        state.ResumeTiming();
    }
    state.counters["entries"] = combo->m_PopDown->EntryCount();
    combo->m_PopDown->Destroy();
    combo->Destroy();
    Pump();
}

void BM_OpenLargestVocabularyList(benchmark::State& state)
{
    const std::string path = ScaleDatabaseOrSkip(state);
    if (path.empty())
        return;
    storage_rules::Install();
    MovieDatabase = c4_Storage(path.c_str(), 0);
    BindMovieDatabase(MovieDatabase);
    const int kind = LargestVocabularyKind();
    state.counters["kind"] = kind;
    OpenAndClose(state, kind);
}
BENCHMARK(BM_OpenLargestVocabularyList)->Unit(benchmark::kMillisecond);

void BM_OpenStudioListOf20000(benchmark::State& state)
{
    BindLargeStudioDatabase();
    OpenAndClose(state, 60);
}
BENCHMARK(BM_OpenStudioListOf20000)->Unit(benchmark::kMillisecond);

void BM_OpenYearList(benchmark::State& state) { OpenAndClose(state, 7); }
BENCHMARK(BM_OpenYearList)->Unit(benchmark::kMillisecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    setenv("GDK_GL", "disable", 0);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the pop-down benchmark needs a display (set DISPLAY)\n");
        return 1;
    }
    // Measured as a user's desktop shows its windows: under a window manager.
    const char* bare = std::getenv("REELKEEPER_BENCH_BARE_X");
    if (!WindowManagerRuns() && !(bare && std::strcmp(bare, "1") == 0)) {
        std::fprintf(stderr, "the pop-down benchmark measures its window under a window manager: start openbox on the "
                             "display, or set REELKEEPER_BENCH_BARE_X=1 to measure on a bare X server\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pop-down benchmark", wxPoint(0, 0), wxSize(400, 300));
    Panel = new CPanel(frame, nullptr, wxID_ANY);
    Panel->SetSize(0, 0, 400, 300);
    frame->Show();
    Pump();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    frame->Destroy();
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
