// The main window in German at its default size: a picture of every page and sub-page (and of
// the About box) for people to look at, never failing on looks, and every mnemonic of a shown
// page working (no two on one key).
#include "ui_support.h"

#include "shell/about.h"
#include "common/app_state.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

const char *const picture_dir = TEST_BINARY_DIR "/screenshots-de";

// One picture: the notebook pages to bring forward (notebook name, page number), in order, and
// whether the repair page's region breakdown is open, and a radio button to choose first.
struct picture {
    const char *file;
    std::vector<std::pair<const char *, int>> pages;
    bool breakdown_open = false;
    const char *radio = nullptr;
};

const picture pictures[] = {
    {"main_0_report_plain", {{"notebook_main", 0}, {"notebook_report", 0}}},
    {"main_0_report_interactive", {{"notebook_main", 0}, {"notebook_report", 1}}},
    {"main_0_report_file_types", {{"notebook_main", 0}, {"notebook_report", 2}}},
    {"main_1_scanners", {{"notebook_main", 1}}},
    {"main_2_options", {{"notebook_main", 2}}},
    {"main_3_prg_hex", {{"notebook_main", 3}, {"notebook_prg_views", 0}}},
    {"main_3_prg_dasm", {{"notebook_main", 3}, {"notebook_prg_views", 1}}},
    {"main_3_prg_basic", {{"notebook_main", 3}, {"notebook_prg_views", 2}}},
    {"main_4_tools_0_tape_editor", {{"notebook_main", 4}, {"notebook_tools", 0}}},
    {"main_4_tools_1_tape_split", {{"notebook_main", 4}, {"notebook_tools", 1}}},
    {"main_4_tools_2_cbm_file_repair", {{"notebook_main", 4}, {"notebook_tools", 2}}},
    {"main_4_tools_3_tape_analysis", {{"notebook_main", 4}, {"notebook_tools", 3}}, false,
     "radiobutton_tape_analysis_layout_vertical"},
    {"main_4_tools_3_tape_analysis_histogram", {{"notebook_main", 4}, {"notebook_tools", 3}}, false,
     "radiobutton_tape_analysis_layout_histogram"},
    {"main_4_tools_4_merge_dumps", {{"notebook_main", 4}, {"notebook_tools", 4}}},
    {"main_5_system_log", {{"notebook_main", 5}}},
    // Last: the window stays as wide as the opened breakdown asks.
    {"main_4_tools_2_cbm_file_repair_breakdown", {{"notebook_main", 4}, {"notebook_tools", 2}}, true},
};

void for_each_shown(GtkWidget *widget, const std::function<void(GtkWidget *)> &visit)
{
    if (!gtk_widget_get_mapped(widget))
        return;
    visit(widget);
    if (GTK_IS_CONTAINER(widget)) {
        // gtk_container_forall: an expander's or frame's label widget is not one of its children.
        std::vector<GtkWidget *> children;
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget *child, gpointer data) {
                static_cast<std::vector<GtkWidget *> *>(data)->push_back(child);
            },
            &children);
        for (GtkWidget *child : children)
            for_each_shown(child, visit);
    }
}

// Mnemonic keys shown more than once in window, each with the labels that share it.
std::map<guint, std::vector<std::string>> shared_mnemonics(GtkWidget *window)
{
    std::map<guint, std::vector<std::string>> by_key;
    for_each_shown(window, [&by_key](GtkWidget *w) {
        if (!GTK_IS_LABEL(w))
            return;
        guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(w));
        if (key != GDK_VoidSymbol)
            by_key[gdk_keyval_to_lower(key)].push_back(gtk_label_get_label(GTK_LABEL(w)));
    });
    std::map<guint, std::vector<std::string>> shared;
    for (const auto &[key, labels] : by_key)
        if (labels.size() > 1)
            shared[key] = labels;
    return shared;
}

// Labels drawn narrower than they ask for, or reaching past the window's right edge: a note
// for whoever looks at the pictures.
void note_squeezed_labels(GtkWidget *window, const std::string &picture_name)
{
    GtkAllocation window_size;
    gtk_widget_get_allocation(window, &window_size);
    for_each_shown(window, [&](GtkWidget *w) {
        // A list's column headers scroll with the list.
        if (!GTK_IS_LABEL(w) || gtk_widget_get_ancestor(w, GTK_TYPE_TREE_VIEW))
            return;
        GtkRequisition wanted;
        gtk_widget_size_request(w, &wanted);
        GtkAllocation got;
        gtk_widget_get_allocation(w, &got);
        gint x = 0, y = 0;
        gtk_widget_translate_coordinates(w, window, 0, 0, &x, &y);
        if (got.width < wanted.width || x + got.width > window_size.width)
            std::cout << picture_name << ": label \"" << gtk_label_get_text(GTK_LABEL(w)) << "\" is " << got.width
                      << " of " << wanted.width << " pixels wide at x " << x << "\n";
    });
}

// The window has taken the size its contents ask for (a bigger page or an opened expander
// resizes it a moment later).
bool window_fits_its_contents(GtkWidget *window)
{
    GtkRequisition wanted;
    gtk_widget_size_request(window, &wanted);
    GtkAllocation got;
    gtk_widget_get_allocation(window, &got);
    return got.width >= wanted.width && got.height >= wanted.height;
}

std::string shot(GtkWidget *window, const std::string &name)
{
    std::string path = std::string(picture_dir) + "/" + name + ".png";
    EXPECT_TRUE(ui::save_screenshot(window, path)) << path;
    note_squeezed_labels(window, name);
    return path;
}

class GermanWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::start_options options;
        options.env = {{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}, {"TAPHOME", std::nullopt}};
        ui::start_app(options);
        // The catalogue is really in use, or the window would speak English.
        ASSERT_STREQ(gtk_label_get_text(GTK_LABEL(ui::w("label_tab_report"))), "Bericht");
    }

    // Brings p's pages forward and waits until they are on screen and the window has its size.
    static void show(const picture &p)
    {
        for (const auto &[notebook, page] : p.pages)
            gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w(notebook)), page);
        if (p.radio)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w(p.radio)), TRUE);
        GtkWidget *breakdown = ui::w("expander_region_breakdown");
        gtk_expander_set_expanded(GTK_EXPANDER(breakdown), p.breakdown_open);
        const auto &[last_notebook, last_page] = p.pages.back();
        GtkWidget *shown = p.breakdown_open ? gtk_bin_get_child(GTK_BIN(breakdown))
                                            : gtk_notebook_get_nth_page(GTK_NOTEBOOK(ui::w(last_notebook)), last_page);
        ASSERT_TRUE(ui::pump_until([shown] { return gtk_widget_get_mapped(shown) != FALSE; }));
        GtkWidget *window = app_state.main_window;
        ASSERT_TRUE(ui::pump_until([window] { return window_fits_its_contents(window); }));
        ui::pump_pending();
    }
};

TEST_F(GermanWindow, PictureOfEveryPageAndTheAboutBox)
{
    GtkWidget *window = app_state.main_window;
    g_mkdir_with_parents(picture_dir, 0755);
    gint width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    std::cout << "default window size: " << width << "x" << height << "\n";
    for (const picture &p : pictures) {
        SCOPED_TRACE(p.file);
        show(p);
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        std::cout << shot(window, p.file) << " (" << width << "x" << height << ")\n";
    }

    GtkWidget *about = about_box_show(1);
    ASSERT_TRUE(ui::pump_until([about] { return gtk_widget_get_mapped(about) != FALSE; }));
    ui::pump_pending();
    std::cout << shot(about, "about_box") << "\n";
    gtk_widget_destroy(about);
}

TEST_F(GermanWindow, NoTwoMnemonicsOfAShownPageShareAKey)
{
    for (const picture &p : pictures) {
        SCOPED_TRACE(p.file);
        show(p);
        // The menu bar's mnemonics are shown on every page, so they count on each.
        for (const auto &[key, labels] : shared_mnemonics(app_state.main_window)) {
            std::string list;
            for (const std::string &l : labels)
                list += " \"" + l + "\"";
            ADD_FAILURE() << "mnemonic " << gdk_keyval_name(key) << " shared by" << list;
        }
    }
}

} // namespace
