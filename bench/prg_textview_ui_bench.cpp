// Time to put a 1 MiB listing into a PRG text view and let GTK lay it out.
#include <benchmark/benchmark.h>

#include <gtk/gtk.h>

#include <string>

#include "prg/prg_list_ui.h"
#include "common/app_state.h"
#include "common/ui_helpers.h"

namespace
{

// A window holding just the DASM view and its file-name entry, under their registered names.
bool make_window()
{
    static int state = 0; // 0 not tried, 1 ready, 2 no display
    if (state == 0) {
        state = 2;
        if (gtk_init_check(nullptr, nullptr)) {
            GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
            GtkWidget *box = gtk_vbox_new(FALSE, 0);
            GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
            GtkWidget *view = gtk_text_view_new();
            GtkWidget *entry = gtk_entry_new();
            gtk_container_add(GTK_CONTAINER(scrolled), view);
            gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
            gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
            gtk_container_add(GTK_CONTAINER(window), box);
            widget_register(window, "textview_prgfiles_dasm", view);
            widget_register(window, "textentry_prg_dasm_filename", entry);
            app_state.main_window = window;
            gtk_widget_show_all(window);
            while (gtk_events_pending())
                gtk_main_iteration();
            state = 1;
        }
    }
    return state == 1;
}

std::string listing_of_size(std::size_t size)
{
    static const char lines[] = "B0812   LDA $C010,X    ; read the table\n"
                                "        JSR $FFD2      ; CHROUT\n"
                                "T0820   .byte $52,$4C,$44,$9E,$22,$00,$2B,$08\n";
    std::string text;
    text.reserve(size + sizeof lines);
    while (text.size() < size)
        text += lines;
    return text;
}

void bm_textview_set_listing(benchmark::State &state)
{
    if (!make_window()) {
        state.SkipWithError("no display");
        return;
    }
    const std::string text = listing_of_size(0x100000);
    for (auto _ : state) {
        prg_view_show(prg_view::dasm, text, "big.prg");
        // Include the layout work GTK does after the text changes.
        while (gtk_events_pending())
            gtk_main_iteration();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(bm_textview_set_listing)->Unit(benchmark::kMillisecond)->Iterations(5);

// The part that blocks the window: GTK lays the lines out later, in idle steps between events.
void bm_textview_replace_text_only(benchmark::State &state)
{
    if (!make_window()) {
        state.SkipWithError("no display");
        return;
    }
    const std::string text = listing_of_size(0x100000);
    const std::string small = listing_of_size(100);
    for (auto _ : state) {
        prg_view_show(prg_view::dasm, text, "big.prg");
        state.PauseTiming();
        prg_view_show(prg_view::dasm, small, "small.prg");
        while (gtk_events_pending())
            gtk_main_iteration();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(bm_textview_replace_text_only)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
