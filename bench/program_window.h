// The main window of a page benchmark as the program opens it at start, so
// that the first click of a run meets what a person's first click meets.
#pragma once

#include "app/database_warm_up.h"
#include "app/settings.h"
#include "bench/gui_bench_main.h"
#include "pages/panel_person.h"
#include "pages/page_globals.h"
#include "shell/app.h"
#include "shell/frame_main.h"

// The milliseconds from the main window's first paint to the end of the
// warm-up that the paint began, in the last OpenProgramWindow.
inline double& ProgramWarmUpMs()
{
    static double ms = 0;
    return ms;
}

// A first-use benchmark's figures (ReportFirstAndLater) with the warm-up's
// time beside them; false when no run was measured.
inline bool ReportFirstUse(benchmark::State& state, const std::vector<FeltInput>& runs, bool firstOfProcess)
{
    if (runs.empty())
        return false;
    ReportFirstAndLater(state, runs, firstOfProcess);
    state.counters["warm_up_ms"] = ProgramWarmUpMs();
    return true;
}

// Start-up's last steps on the bound database, as the program takes them:
// the warm-up of its first-read columns, waited for as start-up waits for
// it; the main window maximized, as the installed settings open it (1100 x
// 800 when restored), with its first list, movie and person (OpenMainWindow,
// with CurrentMovie and CurrentPerson as set); its first paint at the
// maximized size; and the warm-up that the paint began, until it ended (a
// person's first click comes later than that). Null when the window was
// never painted.
inline CFrameMain* OpenProgramWindow(PaintCounter& paints)
{
    BeginDatabaseWarmUp();
    FinishDatabaseWarmUp();
    StartWindowGeometry.m_Maximized = true;
    StartWindowGeometry.m_X = StartWindowGeometry.m_Y = 0;
    StartWindowGeometry.m_Width = 1100;
    StartWindowGeometry.m_Height = 800;
    const int before = paints.m_Paints;
    CFrameMain* main = OpenMainWindow();
    SettleEventsUntil([&] { return paints.m_Paints != before && main->IsShownOnScreen(); });
    if (paints.m_Paints == before)
        return nullptr;
    WaitForMaximized(main);
    const double painted = BenchWallMs();
    SettleEvents(1);
    SettleEventsUntil([] { return !PersonPanel || PersonPanel->WarmedUp(); });
    ProgramWarmUpMs() = BenchWallMs() - painted;
    SettleEvents(20);
    return main;
}
