// The video editor's layout and paint plan for its largest content: a pack
// of 100 elements whose current element has 30 languages, subtitles and
// details, viewed and edited. Both run on every mode change and every paint.
#include "pages/media_editor_layout.h"

#include "app/valuelists.h"

#include <benchmark/benchmark.h>

namespace {

wxString Items(const char* name, int n)
{
    wxString out;
    for (int i = 0; i < n; ++i)
        out += wxString::Format("%s %d", name, i + 1) + wxString(ValueListSeparator);
    return out;
}

const MediaEditorMeasures& Measures()
{
    static const MediaEditorMeasures m = MeasureMediaEditor(
        [](const wxString& s) { return 6 * static_cast<int>(s.length()); },
        [](const wxString& s) { return 7 * static_cast<int>(s.length()); }, 13);
    return m;
}

CEditorContent BigPack(int mode)
{
    CEditorContent c;
    c.m_Mode = mode;
    c.m_EditedPackRow = 1;
    c.m_ElementCount = 100;
    c.m_EditView.resize(101);
    for (int i = 1; i <= 100; ++i) {
        CEditorRow& r = c.m_EditView[i];
        r.m_LinkedRow = i;
        r.m_LanguageValues = Items("Language", 30);
        r.m_SoundValues = Items("Sound", 30);
        r.m_SubtitleValues = Items("Subtitle", 30);
        r.m_DetailValues = Items("bonus: detail", 30);
    }
    c.m_CurrentElement = 50;
    c.m_EditorMovie = 50;
    c.m_MediaTypeText = "DVD";
    c.m_PackDetailsText = Items("disc: extra", 30);
    c.m_StudioText = "Studio";
    return c;
}

void BM_LayoutAndPaintPlan(benchmark::State& state)
{
    const CEditorContent content = BigPack(static_cast<int>(state.range(0)));
    MediaEditorEnvironment env;
    env.m_Measures = &Measures();
    env.m_ButtonWidth = [](int, const wxString& caption, const wxString&) {
        return 7 * static_cast<int>(caption.length()) + 20;
    };
    MediaEditorPaintInput input;
    input.m_TileWidth = 64;
    input.m_TileHeight = 64;
    input.m_ValueWidth = [](const wxString& s) { return 7 * static_cast<int>(s.length()); };
    for (auto _ : state) {
        const MediaEditorLayout layout = LayOutMediaEditor(content, env);
        benchmark::DoNotOptimize(MakeMediaEditorPaintPlan(layout, input));
    }
}
// 3: the owned pack viewed; 6: edited, with its 150 combos.
BENCHMARK(BM_LayoutAndPaintPlan)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
