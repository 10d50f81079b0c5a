// The page table. Each row names a page of notebook_main, its builder, its tab and its hooks
// (nullptr where the page has none); start-up, an attach and a console run's start and end
// walk it. The Tools page walks its own tools' table (tape_tools_view.cpp) in its hooks.
#include "shell/pages.h"

#include <array>

#include "common/i18n.h"
#include "common/main_page.h"
#include "common/navigation.h"
#include "common/system_log.h"
#include "common/table_order.h"
#include "console/attach_ui.h"
#include "options/options_ui.h"
#include "options/scanner_list_ui.h"
#include "prg/prg_list_ui.h"
#include "report/report_model.h"
#include "report/report_view.h"
#include "tape/analysis_view.h"
#include "tape/tape_tools_view.h"

namespace {

struct page_row {
    main_page page;
    GtkWidget *(*build)(widget_builder &);
    const char *tab_box, *tab_image, *stock, *tab_label, *title;
    guint label_padding;
    void (*startup)();                          // once, after the window is built
    void (*attached)();                         // a tape was attached
    void (*run_start)();                        // a console run starts (before its worker)
    void (*run_end)(const run_end_info &run);   // its completion is shown
};

constexpr std::array<page_row, main_page_count> pages = {{
    {main_page::report, report_page_build, "hbox_notebook_label_tab_report", "image_tab_report", GTK_STOCK_EDIT,
     "label_tab_report", N_("Report"), 2, report_startup, nullptr, nullptr, report_run_end},
    {main_page::scanners, scanners_page_build, "hbox_notebook_label_tab_scanners", "image_tab_scanners",
     GTK_STOCK_YES, "label_tab_scanners", N_("Scanners"), 2, scanners_startup, nullptr, nullptr, nullptr},
    {main_page::options, options_page_build, "hbox_notebook_label_tab_options", "image_tab_options",
     GTK_STOCK_PREFERENCES, "label_tab_options", N_("Options"), 2, options_startup, nullptr, nullptr, nullptr},
    {main_page::prg_files, prg_page_build, "hbox_notebook_label_tab_prg_files", "image_tab_prg_files",
     GTK_STOCK_EXECUTE, "label_tab_prg_files", N_("Prg Files"), 0, prg_startup, nullptr, prg_run_start, prg_run_end},
    {main_page::tools, tools_page_build, "hbox_notebook_label_tab_tools", "image_tab_tools", GTK_STOCK_DIALOG_INFO,
     "label_tab_tools", N_("Tools"), 2, tools_startup, nullptr, tools_run_start, nullptr},
    {main_page::system_log, system_log_page_build, "hbox_notebook_label_tab_syslog", "image_tab_syslog",
     GTK_STOCK_INDEX, "label_tab_syslog", N_("System Log"), 2, nullptr, nullptr, nullptr, nullptr},
}};

static_assert(rows_in_enum_order(pages, &page_row::page), "pages is indexed by main_page");

void pages_attached()
{
    for (const page_row &p : pages)
        if (p.attached)
            p.attached();
}

void pages_run_start()
{
    for (const page_row &p : pages)
        if (p.run_start)
            p.run_start();
}

void pages_run_end(const run_end_info &run)
{
    for (const page_row &p : pages)
        if (p.run_end)
            p.run_end(run);
}

}  // namespace

GtkWidget *pages_notebook_build(widget_builder &b)
{
    GtkWidget *notebook = b.reg("notebook_main", gtk_notebook_new());
    for (const page_row &p : pages)
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), p.build(b),
                                 b.tab(p.tab_box, p.tab_image, p.stock, p.tab_label, _(p.title), p.label_padding));
    return notebook;
}

void pages_startup()
{
    navigation.show_in_analysis = analysis_show_entry;
    navigation.attach = attach_from_command_line;
    navigation.attached = pages_attached;
    navigation.run_start = pages_run_start;
    navigation.run_end = pages_run_end;
    for (const page_row &p : pages)
        if (p.startup)
            p.startup();
}
