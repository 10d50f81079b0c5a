// Drawing the analysis plot: one full 396-line page, and the segments of a page alone.
#include "tape/tape_analysis.h"

#include "bench_tapes.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>


namespace {

const analysis_layout &layout()
{
    static analysis_layout laid_out = [] {
        analysis_layout l;
        analysis_layout_build(bench_rom_like_tap(1 << 20), l);
        return l;
    }();
    return laid_out;
}

void page_segments(benchmark::State &state)
{
    std::vector<analysis_segment> segments;
    for (auto _ : state) {
        segments.clear();
        analysis_lines_segments(layout(), 1000, 396, 0, true, 396, segments);
        benchmark::DoNotOptimize(segments.data());
    }
    state.counters["dots"] = static_cast<double>(segments.size());
}
BENCHMARK(page_segments)->Unit(benchmark::kMicrosecond);

// The whole page into a 512 x 396 backing pixmap, as the plot redraws it (needs a display).
void page_draw(benchmark::State &state)
{
    static bool display = gtk_init_check(nullptr, nullptr);
    if (!display) {
        state.SkipWithError("no display");
        return;
    }
    GdkPixmap *pixmap = gdk_pixmap_new(gdk_get_default_root_window(), 512, 396, -1);
    GdkGC *background = gdk_gc_new(pixmap);
    GdkGC *dots = gdk_gc_new(pixmap);
    GdkColor green;
    gdk_color_parse("green", &green);
    gdk_gc_set_rgb_fg_color(dots, &green);
    std::vector<analysis_segment> segments;
    for (auto _ : state) {
        gdk_draw_rectangle(pixmap, background, TRUE, 0, 0, 512, 396);
        segments.clear();
        analysis_lines_segments(layout(), 1000, 396, 0, true, 396, segments);
        gdk_draw_segments(pixmap, dots, reinterpret_cast<GdkSegment *>(segments.data()),
                          static_cast<gint>(segments.size()));
        gdk_flush();  // wait until the X server has drawn it
    }
    g_object_unref(dots);
    g_object_unref(background);
    g_object_unref(pixmap);
}
BENCHMARK(page_draw)->Unit(benchmark::kMillisecond);

} // namespace
