// Opening the video editor on a real window: an owned pack of 100 elements,
// each with 30 languages, 30 subtitles and 30 details, in its view mode (the
// frame made, the pack loaded, every control and text laid out, the window
// sized, shown and painted once), and the switch of that editor to its edit
// form (the combos of 30 lines each made). Target: under 50 ms to open.
#include "bench/gui_bench_main.h"
#include "bench/bench_short.h"

#include "app/owned_media.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "pages/panel_media.h"
#include "app/shell_layout.h"
#include "ui/frame.h"

#include <wx/dcmemory.h>

namespace {

constexpr int kElements = 100;
constexpr int kLines = 30;
int PackRow = 0;

wxString List(const char* stem, int count)
{
    wxString list;
    for (int i = 0; i < count; ++i)
        list += wxString::Format("%s %02d", stem, i) + wxUniChar(0xA4);
    return list;
}

bool MakePack()
{
    // The collection is opened here, before the benchmark main installs the
    // storage's type letters.
    storage_rules::Install();
    MovieTable = c4_View();
    MovieTable.AddProperty(col::Title);
    for (int m = 0; m <= kElements; ++m) {
        c4_Row r;
        col::Title(r) = wxString::Format("Movie %03d", (m * 37) % 101).utf8_str().data();
        MovieTable.Add(r);
    }
    DatabaseMovieCount = MovieTable.GetSize();
    DatabasePersonCount = 1;
    const wxString root = ProgramPaths::GetUserData();
    CollectionPath = root + "MyReelkeeping.reel";
    WorkingCopyPath = root + "working.reel";
    if (OpenCollection() != CollectionOpenResult::Created)
        return false;
    CEditedRecord p;
    p.m_StoreMode = kStoreNewPack;
    p.m_IsPack = true;
    p.m_PackName = "The Hundred";
    p.m_MediaTypeText = "DVD";
    p.m_PackDetailsText = List("bonus: extra", kLines);
    p.m_ElementCount = kElements;
    p.m_Elements.resize(kElements + 1);
    for (int i = 1; i <= kElements; ++i) {
        CEditedElement& e = p.m_Elements[i];
        e.m_Ref = i;
        e.m_LanguageValues = List("language", kLines);
        e.m_SoundValues = List("sound", kLines);
        e.m_SubtitleValues = List("subtitle", kLines);
        e.m_DetailValues = List("disc: detail", kLines);
        e.m_RunningTime = 95;
    }
    if (!SaveVideoRecord(p))
        return false;
    PackRow = p.m_PackRow;
    CurrentMovie = 50;
    const wxRect area = wxGetClientDisplayRect();
    WorkAreaWidth = area.GetWidth();
    WorkAreaHeight = area.GetHeight();
    UsableScreenHeight = WorkAreaHeight - 5;
    TheFrameLinks.m_MakePanel = [](CFrame& frame, HostedPanel, int first, int second, int third) -> CPanel* {
        return new CPanelMedia(frame.m_HostWindow, &frame, first, second, third);
    };
    return PackRow > 0;
}

CPanelMedia* Open()
{
    auto* frame = new CFrame(nullptr, "100-pack   The Hundred", FrameMediaEditor, ViewOwnedPack, 0, PackRow);
    auto* editor = static_cast<CPanelMedia*>(frame->m_Panel);
    // Painted once: under a window manager only once it has mapped the frame.
    ShowAndWaitForPaint(editor);
    return editor;
}

void Close(CPanelMedia* editor)
{
    editor->m_Frame->Destroy();
    SettleEvents(5);
}

void BM_OpenPackEditor(benchmark::State& state)
{
    int elements = 0;
    for (auto _ : state) {
        CPanelMedia* editor = Open();
        elements = editor->m_Content.m_ElementCount;
        state.PauseTiming();
        Close(editor);
        state.ResumeTiming();
    }
    state.counters["elements"] = elements;
}
BENCHMARK(BM_OpenPackEditor)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_PackEditorToEditForm(benchmark::State& state)
{
    CPanelMedia* editor = Open();
    SettleEvents(5);
    int combos = 0;
    for (auto _ : state) {
        editor->ShowMode(EditOwnedPack);
        editor->Update();
        combos = static_cast<int>(editor->m_Combos.size());
        state.PauseTiming();
        editor->ShowMode(ViewOwnedPack);
        SettleEvents(2);
        state.ResumeTiming();
    }
    state.counters["combos"] = combos;
    Close(editor);
}
BENCHMARK(BM_PackEditorToEditForm)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    return RunGuiBenchmarksInScratchFolder(argc, argv, "video editor", "media-editor", MakePack);
}
