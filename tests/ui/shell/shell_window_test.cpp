// The main window as start-up leaves it: every name registered, the initial states, the
// operation controls, the Convert and Record menus, the right-click rule, the System Log's
// "Clear log", the message windows, the font dialog, and a picture of every page.
#include "ui_support.h"

#include "options/scanner_list_ui.h"
#include "prg/prg_list_ui.h"
#include "report/report_view.h"
#include "common/app_state.h"
#include "common/menus.h"
#include "common/signal_handlers.h"
#include "common/ui_helpers.h"
#include "tape/analysis_view.h"
#include "tape/cbm_repair_view.h"
#include "tape/tape_editor_view.h"
#include "tape/tape_split_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every widget name of the main window, the contract with every other part of the program.
const char *const main_window_names[] = {
    "alignment_cbm_file_repair_region_controls",
    "alignment_cbm_file_repair_repair_all",
    "alignment_options",
    "alignment_options_max_tolerance",
    "alignment_prgunite",
    "alignment_redirect_console_output",
    "alignment_report_save_summary",
    "alignment_scanners_exclude_all",
    "alignment_tape_analysis_layout",
    "button_cbm_file_repair_analyze",
    "button_cbm_file_repair_fix_all",
    "button_cbm_file_repair_next_region",
    "button_cbm_file_repair_previous_region",
    "button_cbm_file_repair_select_all",
    "button_options_font",
    "button_options_max_tolerance",
    "button_options_restore_defaults",
    "button_options_save_config",
    "button_report_save_summary",
    "button_scanners_select_all",
    "button_scanners_select_none",
    "button_split_analyze",
    "button_split_clear_all_split_points",
    "button_split_split",
    "button_tape_analysis_parse",
    "button_tape_editor_exclude_unrecognized",
    "button_tape_editor_include_all_files",
    "button_tape_editor_save_tape_as",
    "checkbutton_boostclean",
    "checkbutton_cbm_file_repair_fix_region",
    "checkbutton_debug",
    "checkbutton_docyberfault",
    "checkbutton_doprg",
    "checkbutton_excludeall",
    "checkbutton_extvisipatch",
    "checkbutton_incsubdirs",
    "checkbutton_move_files_after_clean",
    "checkbutton_noaddpause",
    "checkbutton_noc64eof",
    "checkbutton_noid",
    "checkbutton_preserve",
    "checkbutton_prg_dasm_comment",
    "checkbutton_prg_dasm_exclude",
    "checkbutton_prg_hex_convert",
    "checkbutton_prgunite",
    "checkbutton_redirect_console_output",
    "checkbutton_sine",
    "checkbutton_sortbycrc",
    "comboboxentry_additional_params",
    "drawingarea_tape_analysis",
    "drawingarea_tape_contents",
    "expander_region_breakdown",
    "filechooserbutton_dorvane_location",
    "frame_dorvane_options",
    "frame_tape_analysis_layout",
    "hbox_all_options",
    "hbox_cbm_file_repair_faulty_file_chain_controls",
    "hbox_cbm_file_repair_faulty_file_chain_data",
    "hbox_cbm_file_repair_healthy_file_controls",
    "hbox_cbm_file_repair_region_controls",
    "hbox_cbm_file_repair_repair_all",
    "hbox_cbm_file_repair_repair_method",
    "hbox_hscaleholder",
    "hbox_notebook_label_tab_options",
    "hbox_notebook_label_tab_prg_files",
    "hbox_notebook_label_tab_report",
    "hbox_notebook_label_tab_scanners",
    "hbox_notebook_label_tab_syslog",
    "hbox_notebook_label_tab_tools",
    "hbox_notebook_prg_label_basic",
    "hbox_notebook_prg_label_dasm",
    "hbox_notebook_prg_label_hexview",
    "hbox_prg_BASIC_filename",
    "hbox_prg_dasm_filename",
    "hbox_prg_hexview_filename",
    "hbox_redirect_console_output",
    "hbox_report_interactive_summary",
    "hbox_report_save_summary",
    "hbox_scanners_exclude_all",
    "hbox_scanners_lower",
    "hbox_scanners_upper",
    "hbox_tools_cbm_file_repair",
    "hbox_tools_file_split",
    "hbox_tools_tab_cbm_file_repair",
    "hbox_tools_tab_tape_analysis",
    "hbox_tools_tab_tape_editor",
    "hbox_tools_tab_tape_split",
    "hbox_tools_tape_analysis",
    "hbox_tools_tape_editor",
    "hboxexepathpicker",
    "hpaned_prg_files",
    "hscale_tolerance",
    "hscrollbar_tape_analysis",
    "hseparator_options",
    "image_cbm_file_repair_repair_all",
    "image_checkbyte_test",
    "image_menuitem_file",
    "image_menuitem_help",
    "image_menuitem_help_about",
    "image_menuitem_help_release_notes",
    "image_options_max_tolerance",
    "image_options_restore_defaults",
    "image_prg_basic",
    "image_prg_dasm",
    "image_prg_hexview",
    "image_read_test",
    "image_redirect_console_output",
    "image_report_save_summary",
    "image_scanners_exclude_all",
    "image_tab_options",
    "image_tab_prg_files",
    "image_tab_report",
    "image_tab_scanners",
    "image_tab_syslog",
    "image_tab_tools",
    "image_tools_tab_cbm_file_repair",
    "image_tools_tab_tape_analysis",
    "image_tools_tab_tape_editor",
    "image_tools_tab_tape_split",
    "label_additional_parameters",
    "label_cbm_file_repair_breakdown",
    "label_cbm_file_repair_faulty_current",
    "label_cbm_file_repair_faulty_files",
    "label_cbm_file_repair_faulty_of",
    "label_cbm_file_repair_faulty_region",
    "label_cbm_file_repair_faulty_size",
    "label_cbm_file_repair_faulty_size_current",
    "label_cbm_file_repair_faulty_total",
    "label_cbm_file_repair_healthy_data_plus_checkbyte_static",
    "label_cbm_file_repair_healthy_data_pulses",
    "label_cbm_file_repair_healthy_data_pulses_static",
    "label_cbm_file_repair_healthy_file",
    "label_cbm_file_repair_healthy_id",
    "label_cbm_file_repair_healthy_id_static",
    "label_cbm_file_repair_healthy_index",
    "label_cbm_file_repair_healthy_index_static",
    "label_cbm_file_repair_healthy_pulses",
    "label_cbm_file_repair_healthy_pulses_static",
    "label_cbm_file_repair_healthy_type",
    "label_cbm_file_repair_healthy_type_static",
    "label_cbm_file_repair_repair_all",
    "label_dorvane_console_location",
    "label_frequency_max",
    "label_frequency_min",
    "label_frequency_threshold",
    "label_options_dorvane_specific",
    "label_options_read_tolerance",
    "label_options_restore_defaults",
    "label_prg_BASIC_filename",
    "label_prg_basic",
    "label_prg_dasm",
    "label_prg_dasm_filename",
    "label_prg_hexview",
    "label_prg_hexview_filename",
    "label_prg_list_bottom_note",
    "label_redirect_console_output",
    "label_report_checkbyte_test",
    "label_report_read_test",
    "label_report_recognition",
    "label_report_save_summary",
    "label_report_tab_file_types",
    "label_report_tab_interactive",
    "label_report_tab_plain",
    "label_scanners_exclude_all",
    "label_tab_options",
    "label_tab_prg_files",
    "label_tab_report",
    "label_tab_scanners",
    "label_tab_syslog",
    "label_tab_tools",
    "label_tape_analysis_layout",
    "label_tools_tab_cbm_file_repair",
    "label_tools_tab_tape_analysis",
    "label_tools_tab_tape_editor",
    "label_tools_tab_tape_split",
    "mainwindow",
    "menubar_main",
    "menuitem_file",
    "menuitem_file_menu",
    "menuitem_file_open",
    "menuitem_file_quit",
    "menuitem_help",
    "menuitem_help_about",
    "menuitem_help_menu",
    "menuitem_help_release_notes",
    "menutoolbutton_convert",
    "menutoolbutton_recordaudio",
    "notebook_main",
    "notebook_prg_views",
    "notebook_report",
    "notebook_tools",
    "progressbar_prg_files_processing",
    "progressbar_recognition",
    "radiobutton_cbm_file_repair_radio_overwrite",
    "radiobutton_cbm_file_repair_radio_reconstruct",
    "radiobutton_tape_analysis_layout_histogram",
    "radiobutton_tape_analysis_layout_horizontal",
    "radiobutton_tape_analysis_layout_vertical",
    "scrolledwindow_cbm_file_repair",
    "scrolledwindow_cbm_file_repair_faulty_files",
    "scrolledwindow_file_split",
    "scrolledwindow_prgfiles",
    "scrolledwindow_prgfiles_basic",
    "scrolledwindow_prgfiles_dasm",
    "scrolledwindow_prgfiles_hex",
    "scrolledwindow_report_file_types",
    "scrolledwindow_report_interactive",
    "scrolledwindow_report_plain",
    "scrolledwindow_syslog",
    "scrolledwindow_tape_editor",
    "scrolledwindow_treeview_scanners",
    "separatortoolitem1",
    "separatortoolitem2",
    "separatortoolitem3",
    "statusbar_mainwin",
    "table_cbm_file_repair_healthy_file_info",
    "table_tape_analysis",
    "textentry_prg_basic_filename",
    "textentry_prg_dasm_filename",
    "textentry_prg_hexview_filename",
    "textview_cbm_file_repair",
    "textview_log",
    "textview_prgfiles_basic",
    "textview_prgfiles_dasm",
    "textview_prgfiles_hex",
    "textview_report",
    "toolbar_main",
    "toolbutton_batch",
    "toolbutton_clean",
    "toolbutton_open_file",
    "toolbutton_stop",
    "toolbutton_test",
    "treeview_cbm_file_repair_faulty_files",
    "treeview_file_list",
    "treeview_file_split",
    "treeview_file_types",
    "treeview_prgfiles",
    "treeview_scanners",
    "treeview_tape_editor",
    "vbox8",
    "vbox_basic_contents",
    "vbox_batch_options",
    "vbox_cbm_file_repair_buttons",
    "vbox_cbm_file_repair_faulty_file_chain_controls",
    "vbox_cbm_file_repair_region_controls",
    "vbox_dasm_contents",
    "vbox_doprg",
    "vbox_dorvane_options",
    "vbox_hex_view_contents",
    "vbox_options_buttons",
    "vbox_options_checkboxes",
    "vbox_options_contents",
    "vbox_prgfiles_contents",
    "vbox_report_interactive",
    "vbox_scanners",
    "vbox_scanners_frequency_labels",
    "vbox_split_buttons",
    "vbox_syslog_contents",
    "vbox_tape_analysis_buttons",
    "vbox_tape_editor_buttons",
    "vbox_tools_cbm_file_repair",
    "vscale_frequency_threshold",
    "vscrollbar_tape_analysis",
    "vseparator_report_summary",
    "vboxtoplovel",
    "tooltips",
};

// Buttons made of an image and a label register their four inner widgets under these stems.
const char *const image_label_stems[] = {
    "report_save_summary", "scanners_exclude_all", "scanners_select_all", "scanners_select_none",
    "options_restore_defaults", "options_font", "options_save_config", "tape_editor_exclude_unrecognized",
    "tape_editor_save_tape_as", "split_split", "split_clear_all_split_points", "cbm_file_repair_repair_all",
    "cbm_file_repair_select_all", "redirect_console_output",
};

// Reads the widget's own flag, not the effective state: a button inside an insensitive box still
// counts as sensitive here.
bool sensitive(const char *name)
{
    return gtk_widget_get_sensitive(ui::w(name)) != FALSE;
}

// The tests work on the one window in app_state, so several of them put back what they changed.
// TearDown closes menus still open, which would otherwise be taken for the next test's menu by
// ui::popup_menu_shown.
class ShellWindow : public ::testing::Test {
protected:
    void SetUp() override { ui::start_app(); }
    void TearDown() override { ui::close_popup_menus(); }
};

TEST_F(ShellWindow, EveryNameIsRegisteredOnTheWindow)
{
    // find_widget logs a warning for an unknown name. Catching the messages gives a second check:
    // the log has to be empty after all the lookups.
    ui::log_capture log;
    for (const char *name : main_window_names)
        EXPECT_NE(find_widget(app_state.main_window, name), nullptr) << name;
    for (const char *stem : image_label_stems)
        for (const char *prefix : {"alignment_", "hbox_", "image_", "label_"}) {
            // Joins each prefix to each stem: "hbox_" and "options_font" give "hbox_options_font".
            // The 14 stems with 4 prefixes make 56 names.
            std::string name = std::string(prefix) + stem;
            EXPECT_NE(find_widget(app_state.main_window, name.c_str()), nullptr) << name;
        }
    // The text after << is evaluated on failure alone, when there is at least one message, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    // The window is registered under a name on itself, so a lookup that starts at the window finds
    // it as well.
    EXPECT_EQ(ui::w("mainwindow"), app_state.main_window);
    // The tooltips object is no widget, but it is registered under a name in the same way.
    EXPECT_TRUE(GTK_IS_TOOLTIPS(ui::w("tooltips")));
}

TEST_F(ShellWindow, LookupWalksUpFromAnyWidgetAndWarnsOnUnknownNames)
{
    // A label deep inside the tools page. Finding the log's view from it means climbing to the
    // main window, as the label is not an ancestor of that view.
    GtkWidget *deep = ui::w("label_cbm_file_repair_healthy_type_static");
    EXPECT_EQ(find_widget(deep, "textview_log"), ui::w("textview_log"));
    // A menu leads to the widget it is attached to: the File menu to its menu bar item, the
    // Convert menu to its tool button, both on the main window.
    EXPECT_EQ(find_widget(ui::w("menuitem_file_open"), "textview_log"), ui::w("textview_log"));
    // The menu is not a child of the tool button in the container sense, so it is fetched through
    // the button.
    GtkWidget *convert = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(ui::w("menutoolbutton_convert")));
    ASSERT_NE(convert, nullptr);
    GtkWidget *version_0 = ui::registered(convert, "menuitem_convert_to_tap_v_0");
    ASSERT_NE(version_0, nullptr);
    EXPECT_EQ(find_widget(version_0, "toolbutton_test"), ui::w("toolbutton_test"));
    // A context menu is attached to nothing: its items find the menu's own names.
    GtkWidget *popup = popupmenu_report_file_build();
    GtkWidget *item = ui::registered(popup, "popupmenu_report_show_in_graphical_tape_analysis_tool");
    ASSERT_NE(item, nullptr);
    // The item and its image are both known by the name table of the menu, and the menu itself is
    // found by name as well.
    EXPECT_EQ(find_widget(item, "image72"), ui::registered(popup, "image72"));
    EXPECT_EQ(find_widget(item, "popupmenu_report_file"), popup);
    // Being attached to no widget, the menu is not destroyed along with one, so the test does it.
    gtk_widget_destroy(popup);

    // Capturing starts after the lookups that succeed, so that the message found here comes from
    // the unknown name.
    ui::log_capture log;
    EXPECT_EQ(find_widget(app_state.main_window, "button_that_is_not_there"), nullptr);
    EXPECT_TRUE(log.contains("Widget not found: button_that_is_not_there"));
}

// With no tape attached, the operations that need one are off, and so is Stop, as nothing is
// running. The Open menu item has to agree with the Open button.
TEST_F(ShellWindow, StartsWithOnlyOpenAndBatchUsable)
{
    for (const char *name : {"toolbutton_test", "toolbutton_clean", "menutoolbutton_convert",
                             "menutoolbutton_recordaudio", "toolbutton_stop"})
        EXPECT_FALSE(sensitive(name)) << name;
    for (const char *name : {"toolbutton_open_file", "menuitem_file_open", "toolbutton_batch"})
        EXPECT_TRUE(sensitive(name)) << name;
}

// Reads the values the window has at start-up, so it relies on other tests putting back what they
// change, such as the tolerance and the selected controls.
TEST_F(ShellWindow, InitialStatesOfThePagesAndScales)
{
    EXPECT_FALSE(gtk_widget_get_visible(ui::w("progressbar_prg_files_processing")));
    for (const char *name : {"textentry_prg_hexview_filename", "textentry_prg_dasm_filename",
                             "textentry_prg_basic_filename"})
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui::w(name))), "none yet") << name;
    for (const char *name : {"textview_prgfiles_hex", "textview_prgfiles_dasm", "textview_prgfiles_basic"})
        EXPECT_EQ(ui::text_view_text(name), "Nothing yet to show here...") << name;

    GtkRange *tolerance = GTK_RANGE(ui::w("hscale_tolerance"));
    // The scale starts at 10 and ends at 15: asked for 40, it has to settle on 15. The last call
    // puts 10 back for the tests that follow.
    EXPECT_EQ(gtk_range_get_value(tolerance), 10);
    gtk_range_set_value(tolerance, 40);
    EXPECT_EQ(gtk_range_get_value(tolerance), 15);
    gtk_range_set_value(tolerance, 10);

    GtkRange *threshold = GTK_RANGE(ui::w("vscale_frequency_threshold"));
    GtkAdjustment *adj = gtk_range_get_adjustment(threshold);
    // The threshold starts at 0 on a scale that reaches 10. A vertical GTK scale has its lowest
    // value at the top unless it is inverted.
    EXPECT_EQ(gtk_range_get_value(threshold), 0);
    EXPECT_EQ(gtk_adjustment_get_upper(adj), 10);
    EXPECT_TRUE(gtk_range_get_inverted(threshold)); // 10 at the top

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(app_state.main_window)), "Dorvane Front End");
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(ui::w("notebook_main"))), 6);
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(ui::w("notebook_report"))), 3);
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(ui::w("notebook_tools"))), 5); // Merge Dumps last
    // The "prgunite" box is usable exactly when "doprg" is ticked. The two are compared with each
    // other, so the test holds for either starting value.
    EXPECT_TRUE(gtk_widget_get_sensitive(ui::w("checkbutton_prgunite")) ==
                gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_doprg"))));
    EXPECT_EQ(app_state.font_name.empty(), false);
    for (const char *name : {"textview_report", "textview_log", "textview_prgfiles_hex", "textview_prgfiles_dasm",
                             "textview_prgfiles_basic"}) {
        EXPECT_EQ(gtk_text_view_get_pixels_above_lines(GTK_TEXT_VIEW(ui::w(name))), 2) << name;
        EXPECT_EQ(gtk_text_view_get_pixels_below_lines(GTK_TEXT_VIEW(ui::w(name))), 2) << name;
    }
    // Files dragged from a file manager arrive as text/uri-list, so the window has to offer that
    // target.
    GtkTargetList *drops = gtk_drag_dest_get_target_list(app_state.main_window);
    ASSERT_NE(drops, nullptr);
    // Starts at a value the target list is not expected to give, so that the 0 checked below is
    // known to come from the lookup.
    guint info = 99;
    EXPECT_TRUE(gtk_target_list_find(drops, gdk_atom_intern_static_string("text/uri-list"), &info));
    EXPECT_EQ(info, 0u);
    // No text view or entry catches a dropped tape before the window does.
    for (const char *name : {"textview_report", "textview_log", "textview_prgfiles_hex", "textview_prgfiles_dasm",
                             "textview_prgfiles_basic", "textentry_prg_hexview_filename",
                             "textentry_prg_dasm_filename", "textentry_prg_basic_filename"})
        EXPECT_EQ(gtk_drag_dest_get_target_list(ui::w(name)), nullptr) << name;
    // The combo box holds its text entry as a child, and it is this entry that would take the
    // drop.
    EXPECT_EQ(gtk_drag_dest_get_target_list(
                  gtk_bin_get_child(GTK_BIN(ui::w("comboboxentry_additional_params")))),
              nullptr);
    EXPECT_EQ(app_state.console_dir, g_get_current_dir());

    GtkStatusbar *status = GTK_STATUSBAR(ui::w("statusbar_mainwin"));
    GtkWidget *status_label = nullptr;
    // The status bar keeps its label inside the message area, so the text is reached through the
    // first child there. The null checks make a changed layout fail the test rather than crash it.
    GList *children = gtk_container_get_children(GTK_CONTAINER(gtk_statusbar_get_message_area(status)));
    if (children)
        status_label = GTK_WIDGET(children->data);
    g_list_free(children);
    ASSERT_NE(status_label, nullptr);
    // The leading space is part of the text that is shown.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(status_label)),
                 " No TAP/DMP file or folder attached for operation or batch scan");
}

// Starts the seven controls all on or all off, applies one mask and compares each of them. A
// group's two bits hold 0 for no change, 1 for sensitive, and 2 or 3 for insensitive.
TEST_F(ShellWindow, ControlMasksSetEachGroup)
{
    struct mask_case {
        // For example 2u << 2 is 8 and turns off the third control alone, while 1u << 10 is 1024
        // and turns on the seventh alone.
        unsigned mask;
        bool start_sensitive;      // every control before the mask is applied
        // In the order of ui::run_controls, which is also how the loop below reads it.
        bool expected[7];
    };
    // The cases with mask 0 run from both starting states, since one alone could not tell
    // "unchanged" from "set to that state". controls_mask_batch_done is also tried from both and
    // has to give the same result.
    const mask_case cases[] = {
        {0, true, {true, true, true, true, true, true, true}},          // 0 changes nothing
        {0, false, {false, false, false, false, false, false, false}},
        {controls_mask_nothing_attached, true, {true, true, true, false, false, false, false}},
        {controls_mask_file_attached, false, {false, false, false, true, true, true, true}},
        {controls_mask_batch_done, false, {true, true, true, false, false, false, false}},
        {controls_mask_batch_done, true, {true, true, true, false, false, false, false}},
        {2u << 2, true, {true, true, false, true, true, true, true}},    // 2 makes insensitive like 3
        {1u << 10, false, {false, false, false, false, false, false, true}},
    };
    for (const mask_case &c : cases) {
        // Stop belongs to no group: it follows the run, whatever the masks do.
        gtk_widget_set_sensitive(ui::w("toolbutton_stop"), !c.start_sensitive);
        // Sets the state before the mask. Stop was given the opposite state just above, so a call
        // that touched it as well would be noticed.
        if (c.start_sensitive)
            controls_enable_all();
        else
            controls_disable_all();
        controls_set_sensitive(c.mask);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(sensitive(ui::run_controls[i]), c.expected[i]) << "mask " << c.mask << ", " << ui::run_controls[i];
        // Checked after both the enable or disable call and the mask, so it covers the two
        // together.
        EXPECT_EQ(sensitive("toolbutton_stop"), !c.start_sensitive) << "mask " << c.mask;
    }
    // Goes back to the state of a window with no tape, which StartsWithOnlyOpenAndBatchUsable
    // expects.
    gtk_widget_set_sensitive(ui::w("toolbutton_stop"), FALSE);
    controls_set_sensitive(controls_mask_nothing_attached);
}

// Each menu is a pair of radio items that write 0 or 1 to a field of app_state. The test goes from
// the second item to the first and back, so the settings end as they began.
TEST_F(ShellWindow, ConvertAndRecordMenusChooseTheirSetting)
{
    struct radio_case {
        const char *button, *menu, *first, *second;
        // Points into app_state, so the loop reads the value after each choice without knowing
        // which setting it is.
        int *setting;
    };
    const radio_case cases[] = {
        {"menutoolbutton_convert", "menu_convert", "menuitem_convert_to_tap_v_0", "menuitem_convert_to_tap_v_1",
         &app_state.convert_version},
        {"menutoolbutton_recordaudio", "menu_record", "menuitem_record_as_sun_au",
         "menuitem_record_as_microsoft_wav", &app_state.record_format},
    };
    for (const radio_case &c : cases) {
        GtkWidget *menu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(ui::w(c.button)));
        ASSERT_NE(menu, nullptr) << c.button;
        // The menu is registered under its own name on itself.
        EXPECT_EQ(ui::registered(menu, c.menu), menu);
        GtkWidget *first = ui::registered(menu, c.first);
        GtkWidget *second = ui::registered(menu, c.second);
        ASSERT_TRUE(first && second) << c.menu;
        // The second item is the chosen one at start-up, and the setting has to agree with it: 1.
        EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(second))) << c.second;
        EXPECT_EQ(*c.setting, 1);
        gtk_menu_item_activate(GTK_MENU_ITEM(first));
        EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(first)));
        // Choosing one item must release the other, which shows that the two belong to one radio
        // group.
        EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(second)));
        EXPECT_EQ(*c.setting, 0) << c.first;
        gtk_menu_item_activate(GTK_MENU_ITEM(second));
        EXPECT_EQ(*c.setting, 1) << c.second;
    }
}

// A tree view of our own with a few rows, shown in a window of its own, so that the views of
// the other parts keep their models while the shell's handlers are tried on it.
struct row_view {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *view = nullptr;

    // Fills a one-column list, shows it and returns when the view is on screen, so that a test can
    // send clicks to it at once.
    explicit row_view(int rows)
    {
        GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
        for (int i = 0; i < rows; ++i) {
            GtkTreeIter iter;
            gtk_list_store_append(store, &iter);
            // The -1 ends the list of column and value pairs.
            gtk_list_store_set(store, &iter, 0, "row", -1);
        }
        view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        // The view holds its own reference to the model, so the store now lives as long as the
        // view.
        g_object_unref(store);
        gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "row", gtk_cell_renderer_text_new(),
                                                    "text", 0, nullptr);
        // Needed for the cases with two selected rows: in GTK's default mode a second selection
        // would replace the first.
        gtk_tree_selection_set_mode(selection(), GTK_SELECTION_MULTIPLE);
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show_all(window);
        // A press needs a mapped window to land in. The call after it deals with events still
        // waiting, so that the rows are laid out as well.
        ui::pump_until([this] { return gtk_widget_get_mapped(view) != FALSE; });
        ui::pump_pending();
    }
    // Destroying the window destroys the view inside it, which lets go of the model.
    ~row_view() { gtk_widget_destroy(window); }

    GtkTreeSelection *selection() { return gtk_tree_view_get_selection(GTK_TREE_VIEW(view)); }

    // Selects rows 1 .. count (row 0, where the clicks land, stays unselected).
    void select(int count)
    {
        // Clears what an earlier case selected, so that exactly count rows are selected at the
        // end.
        gtk_tree_selection_unselect_all(selection());
        for (int i = 0; i < count; ++i) {
            // With three rows, select(2) marks rows 1 and 2. count must stay below the number of
            // rows, since row 0 is skipped.
            GtkTreePath *path = gtk_tree_path_new_from_indices(i + 1, -1);
            gtk_tree_selection_select_path(selection(), path);
            // The selection does not take over the path, so it is freed here.
            gtk_tree_path_free(path);
        }
    }
};

using press_handler = gboolean (*)(GtkWidget *, GdkEventButton *, gpointer);
using keyboard_handler = gboolean (*)(GtkWidget *, gpointer);

// The four views of the report and the tape tools, with their handlers and menus.
struct opener {
    const char *tree_view;
    press_handler press;
    keyboard_handler keyboard;
    const char *menu;
};
// The handlers are named here so that they can be checked as connected to the real views and then
// called directly with a view of the test's own.
const opener tape_tool_openers[] = {
    {"treeview_file_list", on_treeview_file_list_button_press_event, on_treeview_file_list_popup_menu,
     "popupmenu_report_file"},
    {"treeview_tape_editor", on_treeview_tape_editor_button_press_event, on_treeview_tape_editor_popup_menu,
     "popupmenu_tape_editor"},
    {"treeview_file_split", on_treeview_file_split_button_press_event, on_treeview_file_split_popup_menu,
     "popupmenu_file_split"},
    {"treeview_cbm_file_repair_faulty_files", on_treeview_cbm_file_repair_faulty_files_button_press_event,
     on_treeview_cbm_file_repair_faulty_files_popup_menu, "popupmenu_cbm_file_repair"},
};

// Turns the state of the screen into text, so that a failed comparison says whether no menu or a
// wrong one was open. The result is a literal or the caller's own string, so nothing has to be
// freed.
const char *shown_menu_name(const char *expected)
{
    GtkWidget *menu = ui::popup_menu_shown();
    if (!menu)
        return "none";
    return ui::registered(menu, expected) == menu ? expected : "another menu";
}

template <typename Handler>
bool connected(const char *widget, Handler handler)
{
    // Matching is by function alone; the zeros and nulls for the other fields are ignored. The
    // result is a handler id, and 0 means that none was found.
    return g_signal_handler_find(ui::w(widget), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                 reinterpret_cast<gpointer>(handler), nullptr) != 0;
}

// Checks the link between the real widgets and their handlers. Most of the tests that follow call
// the handlers directly and so would not notice a missing connection.
TEST_F(ShellWindow, ContextMenuHandlersAreConnected)
{
    for (const opener &o : tape_tool_openers) {
        EXPECT_TRUE(connected(o.tree_view, o.press)) << o.tree_view;
        EXPECT_TRUE(connected(o.tree_view, o.keyboard)) << o.tree_view;
    }
    EXPECT_TRUE(connected("treeview_scanners", on_treeview_scanners_button_press_event));
    EXPECT_TRUE(connected("treeview_scanners", on_treeview_scanners_popup_menu));
    EXPECT_TRUE(connected("treeview_prgfiles", on_treeview_prgfiles_button_press_event));
    EXPECT_TRUE(connected("treeview_prgfiles", on_treeview_prgfiles_popup_menu));
    EXPECT_TRUE(connected("textview_log", on_textview_log_populate_popup));
    EXPECT_TRUE(connected("mainwindow", on_mainwindow_delete_event));
    EXPECT_TRUE(connected("menuitem_file_quit", on_menuitem_file_quit_activate));
    EXPECT_TRUE(connected("menuitem_help_about", on_menuitem_help_about_activate));
    EXPECT_TRUE(connected("menuitem_help_release_notes", on_menuitem_help_release_notes_activate));
}

// The menu opens for a single right press with exactly one row selected and a report on a tape
// ending in .tap or .TAP. Each of the four views goes through the same nine cases.
TEST_F(ShellWindow, RightClickOpensTheToolMenuOnlyForOneRowOfATapReport)
{
    struct click_case {
        const char *tape;
        int selected;
        guint button;
        GdkEventType type;
        // What the handler returns: true stops GTK from handling the press any further, even when
        // no menu opens.
        bool consumed;
        bool menu;
    };
    // The ending is matched in all small or all capital letters, so GAME.Tap gets no menu. The
    // double press and the left button are passed on to the tree view, while the refused right
    // presses are still consumed.
    const click_case cases[] = {
        {"/tapes/game.tap", 1, 3, GDK_BUTTON_PRESS, true, true},
        {"/tapes/GAME.TAP", 1, 3, GDK_BUTTON_PRESS, true, true},
        {"/tapes/GAME.Tap", 1, 3, GDK_BUTTON_PRESS, true, false},
        {"/tapes/game.dmp", 1, 3, GDK_BUTTON_PRESS, true, false},
        {"", 1, 3, GDK_BUTTON_PRESS, true, false},
        {"/tapes/game.tap", 0, 3, GDK_BUTTON_PRESS, true, false},
        {"/tapes/game.tap", 2, 3, GDK_BUTTON_PRESS, true, false},
        {"/tapes/game.tap", 1, 3, GDK_2BUTTON_PRESS, false, false},
        {"/tapes/game.tap", 1, 1, GDK_BUTTON_PRESS, false, false},
    };
    // Three rows are enough for the largest case, which selects rows 1 and 2.
    row_view rows(3);
    for (const opener &o : tape_tool_openers) {
        for (const click_case &c : cases) {
            // The handlers take the tape's name from this field, so it has to be set before the
            // call.
            app_state.report_tape_file = c.tape;
            rows.select(c.selected);
            // Set to zero first; the cases fill in just the type and the button.
            GdkEventButton press{};
            press.type = c.type;
            press.button = c.button;
            bool consumed = false;
            // Calls the handler without going through a signal, as it is not connected to this
            // view. The return value is kept for the check below.
            auto right_click = [&] { consumed = o.press(rows.view, &press, nullptr); };
            // When a menu is due, ui::open_menu_with makes the call; otherwise the call is made
            // plainly. Pending events are then run before the check, so that a menu opened by
            // mistake would show.
            if (c.menu)
                ui::open_menu_with(right_click);
            else
                right_click();
            ui::pump_pending();
            EXPECT_EQ(consumed, c.consumed) << o.tree_view << " " << c.tape << " " << c.selected;
            EXPECT_STREQ(shown_menu_name(o.menu), c.menu ? o.menu : "none")
                << o.tree_view << " " << c.tape << " " << c.selected << " button " << c.button;
            // Closed before the next call, which would otherwise find this menu and take it for
            // its own.
            ui::close_popup_menus();

            // A keyboard request has no button or event type. The cases that differ in those alone
            // would repeat the first one, so they are left out here.
            if (c.type == GDK_BUTTON_PRESS && c.button == 3) {
                // The keyboard request follows the same rule and is always taken.
                bool taken = false;
                auto keyboard = [&] { taken = o.keyboard(rows.view, nullptr); };
                if (c.menu)
                    ui::open_menu_with(keyboard);
                else
                    keyboard();
                ui::pump_pending();
                // The handler takes the request whether or not a menu opened, unlike a press,
                // where the button and type decide.
                EXPECT_TRUE(taken);
                EXPECT_STREQ(shown_menu_name(o.menu), c.menu ? o.menu : "none") << o.tree_view << " keyboard";
                ui::close_popup_menus();
            }
        }
    }
    // The field is shared by all tests of the process; emptied, it means that there is no report.
    app_state.report_tape_file.clear();
}

// Sends real presses through the widget, unlike the test before it, to see what the tree view does
// after the handler. A consumed right press must not select the row under the pointer, or the next
// one would find a row selected and open the menu.
TEST_F(ShellWindow, RightClickOnAnEmptySelectionLeavesTheRowUnselected)
{
    row_view rows(2);
    // Handlers connected this way run before the tree view's own, and their true return keeps that
    // one from running.
    g_signal_connect(rows.view, "button_press_event", G_CALLBACK(on_treeview_file_split_button_press_event), nullptr);
    app_state.report_tape_file = "/tapes/game.tap";
    EXPECT_TRUE(ui::send_button_press(rows.view, 3, 5, 5));
    // Had the tree view handled the press, the row would be selected now and the count would be 1.
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(rows.selection()), 0);
    EXPECT_EQ(ui::popup_menu_shown(), nullptr);
    // The same place with the left button selects the row: the right press was really on it.
    ui::send_button_press(rows.view, 1, 5, 5);
    // The left press is not consumed by the handler, so the tree view selects the row as usual.
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(rows.selection()), 1);
    app_state.report_tape_file.clear();
}

TEST_F(ShellWindow, ScannerAndPrgListsOfferTheirMenus)
{
    // Brings the list's page to the front first, as a view on a hidden page is not on screen to be
    // clicked.
    ui::show_page_of(ui::w("treeview_scanners"));
    // A left press must open nothing. Without this check a menu that opens on any button would
    // pass.
    ui::send_button_press(ui::w("treeview_scanners"), 1);
    ui::pump_pending();
    EXPECT_EQ(ui::popup_menu_shown(), nullptr);
    bool taken = false;
    // Sent through the real view, so this covers the connection and the handler together. No row
    // is selected for it here.
    ui::open_menu_with([&] { taken = ui::send_button_press(ui::w("treeview_scanners"), 3); });
    EXPECT_TRUE(taken);
    EXPECT_STREQ(shown_menu_name("popupmenu_scanners"), "popupmenu_scanners");
    // The menu is asked for its own names while it is open, since it is closed right afterwards.
    GtkWidget *menu = ui::popup_menu_shown();
    for (const char *name : {"popupmenuitem_manually_add_a_scanner", "popupmenuitem_save_current_list", "image30",
                             "image31", "tooltips"})
        EXPECT_NE(ui::registered(menu, name), nullptr) << name;
    ui::close_popup_menus();

    // The PRG list's own model belongs to the PRG viewers: try the handlers on a view of our own.
    row_view rows(3);
    GdkEventButton press{};
    press.type = GDK_BUTTON_PRESS;
    press.button = 3;
    // No row and two rows are both refused, yet the event is taken. The keyboard handler and the
    // press handler have to agree.
    for (int selected : {0, 2}) {
        rows.select(selected);
        EXPECT_TRUE(on_treeview_prgfiles_popup_menu(rows.view, nullptr)) << selected; // taken, no menu
        EXPECT_TRUE(on_treeview_prgfiles_button_press_event(rows.view, &press, nullptr)) << selected;
        ui::pump_pending();
        EXPECT_EQ(ui::popup_menu_shown(), nullptr);
    }
    // With one row the menu opens. No tape name is set for it, so this list does not follow the
    // rule of the tape tools' views.
    rows.select(1);
    ui::open_menu_with([&] { taken = on_treeview_prgfiles_button_press_event(rows.view, &press, nullptr); });
    EXPECT_TRUE(taken);
    EXPECT_STREQ(shown_menu_name("popupmenu_prg_handlers"), "popupmenu_prg_handlers");
    ui::close_popup_menus();
    // The first menu was closed above, so the one seen now was opened by the keyboard handler.
    ui::open_menu_with([&] { taken = on_treeview_prgfiles_popup_menu(rows.view, nullptr); });
    EXPECT_TRUE(taken);
    EXPECT_STREQ(shown_menu_name("popupmenu_prg_handlers"), "popupmenu_prg_handlers");
}

// Builds each context menu and dialog once and looks up its names from the top widget. Nothing is
// shown or answered; only the structure is checked.
TEST_F(ShellWindow, MenuBuildersRegisterTheirChildren)
{
    struct menu_case {
        GtkWidget *(*build)();
        // The first name has to be that of the top widget itself, as the loop compares the two.
        std::vector<const char *> names;
    };
    const menu_case cases[] = {
        {popupmenu_prg_handlers_build,
         {"popupmenu_prg_handlers", "popupmenuitem_view_as_hex", "popupmenuitem_view_in_dasm",
          "popupmenuitem_view_as_basic_listing", "separator1", "popupmenuitem_save_a_copy", "image84", "image85",
          "image86", "image87"}},
        {popupmenu_report_file_build,
         {"popupmenu_report_file", "popupmenu_report_show_in_graphical_tape_analysis_tool", "image72"}},
        {popupmenu_drawing_area_tape_contents_build,
         {"popupmenu_drawing_area_tape_contents", "popupmenu_drawing_area_show_in_graphical_tape_analysis_tool",
          "image80"}},
        {popupmenu_tape_editor_build,
         {"popupmenu_tape_editor", "popupmenu_editor_show_in_graphical_tape_analysis_tool", "image73"}},
        {popupmenu_file_split_build,
         {"popupmenu_file_split", "popupmenu_file_split_show_in_graphical_tape_analysis_tool", "image74"}},
        {popupmenu_cbm_file_repair_build,
         {"popupmenu_cbm_file_repair", "popupmenu_cbm_file_repair_show_in_graphical_tape_analysis_tool", "image75"}},
        {popupmenu_drawing_area_tape_analysis_build,
         {"popupmenu_drawing_area_tape_analysis", "popupmenuitem_save_tape_analysis_as_png", "image70"}},
        {filechooserdialog_open_file_build,
         {"filechooserdialog_open_file", "dialog_vbox1", "dialog_action_area1", "button_open_file_cancel",
          "button_open_file_open", "tooltips"}},
        {filechooserdialog_open_batch_location_build,
         {"filechooserdialog_open_batch_location", "dialog_vbox2", "dialog_action_area2", "button_open_batch_cancel",
          "button_open_batch_open", "tooltips"}},
        {filechooserdialog_save_generic_build,
         {"filechooserdialog_save_generic", "dialog_vbox3", "dialog_action_area3", "button_save_as_png_cancel",
          "button_save_as_png_save"}},
        {fontselectiondialog_select_font_build,
         {"fontselectiondialog_select_font", "ok_button1", "cancel_button1", "apply_button1", "font_selection1"}},
    };
    // Catches warnings for the whole loop, so a name that is not found shows up here as well as in
    // its own check.
    ui::log_capture log;
    for (const menu_case &c : cases) {
        GtkWidget *top = c.build();
        EXPECT_EQ(find_widget(top, c.names.front()), top);
        for (const char *name : c.names)
            EXPECT_NE(find_widget(top, name), nullptr) << name;
        // GTK keeps a top-level window until it is destroyed, so the dialogs are removed here;
        // left alone they would stay among the program's windows.
        if (GTK_IS_WINDOW(top))
            gtk_widget_destroy(top);
    }
    EXPECT_TRUE(log.messages().empty());

    GtkWidget *open = filechooserdialog_open_file_build();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(open)), "Select a file");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(open)));
    // Callers learn from the response which button was pressed, so Open has to answer with OK.
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(open), find_widget(open, "button_open_file_open")),
              GTK_RESPONSE_OK);
    // As the default widget, the Open button is the one Enter activates.
    EXPECT_TRUE(gtk_widget_has_default(find_widget(open, "button_open_file_open")));
    gtk_widget_destroy(open);
    GtkWidget *save = filechooserdialog_save_generic_build();
    // The save dialog differs from the open dialog: it is built without being modal.
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(save)));
    EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(save)), "gtk-save-as");
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(save)), GTK_FILE_CHOOSER_ACTION_SAVE);
    gtk_widget_destroy(save);
}

// Compares the label of each item with text and returns the item, or null when none matches. If
// several match, the last one wins.
GtkWidget *menu_item_labelled(GtkMenu *menu, const char *text)
{
    GtkWidget *found = nullptr;
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList *l = items; l; l = l->next) {
        GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
        // A separator has no label inside, so the child is tested before its text is read.
        if (child && GTK_IS_LABEL(child) && g_strcmp0(gtk_label_get_text(GTK_LABEL(child)), text) == 0)
            found = GTK_WIDGET(l->data);
    }
    g_list_free(items);
    return found;
}

TEST_F(ShellWindow, ClearLogEmptiesTheSystemLog)
{
    // Puts something in the log, as emptying an empty log would prove nothing.
    log_append("a line for the log\n");
    GtkWidget *menu = gtk_menu_new();
    g_object_ref_sink(menu);
    // Stands for the items a text view has put in its menu before the signal is sent, so that the
    // position of the new ones can be seen.
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Copy"));
    g_signal_emit_by_name(ui::w("textview_log"), "populate_popup", menu);
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    // The handler adds two items in front: "Clear log", a separator, then "Copy" make three. The
    // assertion also guards the accesses to the first two items below.
    ASSERT_EQ(g_list_length(items), 3u);
    GtkWidget *clear = GTK_WIDGET(items->data);
    EXPECT_TRUE(GTK_IS_IMAGE_MENU_ITEM(clear));
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 1)));
    g_list_free(items);
    // The item with this text has to be the very one found in first place.
    EXPECT_EQ(menu_item_labelled(GTK_MENU(menu), "Clear log"), clear);
    // Building the menu must not clear the log yet; that happens when the item is activated.
    EXPECT_NE(ui::text_view_text("textview_log"), "");
    gtk_menu_item_activate(GTK_MENU_ITEM(clear));
    EXPECT_EQ(ui::text_view_text("textview_log"), "");
    g_object_unref(menu);
}

TEST_F(ShellWindow, LogAndStatusHelpers)
{
    ui::text_view_set_text("textview_log", "first\n");
    // log_append adds no newline of its own: "second" and " and more\n" end up on one line. It
    // also writes at the end and keeps "first\n".
    log_append("second");
    log_append(" and more\n");
    EXPECT_EQ(ui::text_view_text("textview_log"), "first\nsecond and more\n");
    status_set(" one");
    status_set(" two");
    GtkStatusbar *bar = GTK_STATUSBAR(ui::w("statusbar_mainwin"));
    // Removes the top message of context 0. If status_set piled its messages up, " one" would come
    // to light again.
    gtk_statusbar_pop(bar, 0);
    GList *children = gtk_container_get_children(GTK_CONTAINER(gtk_statusbar_get_message_area(bar)));
    // One message at a time: with " two" gone nothing is left.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(children->data)), "");
    g_list_free(children);
    // The fraction is read back from the bar of the PRG page, which shows which bar progress_set
    // drives. 0.25 has an exact binary form.
    progress_set(0.25);
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(ui::w("progressbar_prg_files_processing"))),
                     0.25);
}

std::string dialog_message(GtkWidget *dialog) { return ui::message_text(dialog); }

// The text holds %d, %s and a lone percent sign. If it were used as a format string, it would come
// out changed or read arguments that are not there.
TEST_F(ShellWindow, ErrorWindowShowsItsTextLiterally)
{
    std::string seen;
    bool was_modal_run = false;
    // Must come before error_dialog, which waits for an answer. Everything about the box is read
    // inside the callback, because the box is gone when the call returns.
    ui::when_window_appears("Error", [&](GtkWidget *dialog) {
        seen = dialog_message(dialog);
        // Notes whether the box belongs to the main window, which keeps it above that window.
        was_modal_run = gtk_window_get_transient_for(GTK_WINDOW(dialog)) == GTK_WINDOW(app_state.main_window);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    });
    error_dialog(app_state.main_window, "Cannot read file %d %s 100%");
    EXPECT_EQ(seen, "Cannot read file %d %s 100%");
    EXPECT_TRUE(was_modal_run);
    // The answer must also remove the box, not just end the wait.
    EXPECT_EQ(ui::window_titled("Error"), nullptr);
}

TEST_F(ShellWindow, InformationWindowReturnsAtOnceAndClosesOnOk)
{
    // No watcher is needed here: the call comes back while the window is still open, so the test
    // can look for it directly.
    info_dialog("Tape Split", "3 files written");
    GtkWidget *dialog = ui::window_titled("Tape Split");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NONE);
    // The closing is waited for rather than checked at once, so it may take some turns of the main
    // loop.
    EXPECT_TRUE(ui::pump_until([] { return ui::window_titled("Tape Split") == nullptr; }));
}

// Gives the font of the widget's style as one string, such as "Monospace 11", with family, weight
// and size together. The description belongs to the style and is left alone; the string is a new
// one and is freed.
std::string view_font(const char *name)
{
    PangoFontDescription *desc = gtk_widget_get_style(ui::w(name))->font_desc;
    gchar *text = pango_font_description_to_string(desc);
    std::string result = text;
    g_free(text);
    return result;
}

TEST_F(ShellWindow, FontApplyKeepsTheDialogOpenAndCancelKeepsTheAppliedFont)
{
    const char *views[] = {"textview_report", "textview_log", "textview_prgfiles_hex", "textview_prgfiles_dasm",
                           "textview_prgfiles_basic"};
    // Gives the views a known font that differs from the one chosen later, so that the change can
    // be seen.
    font_apply("Monospace 11");
    for (const char *v : views)
        EXPECT_EQ(view_font(v), "Monospace 11") << v;

    bool open_after_apply = false;
    // Set up before font_choose, which runs the dialog until it is cancelled. The callback plays
    // the user: choose a font, press Apply, then later Cancel.
    ui::when_window_appears("Select Font", [&](GtkWidget *dialog) {
        // Changes just the choice inside the dialog; the views get the font when Apply is pressed.
        gtk_font_selection_dialog_set_font_name(GTK_FONT_SELECTION_DIALOG(dialog), "Sans Bold 13");
        gtk_button_clicked(GTK_BUTTON(ui::registered(dialog, "apply_button1")));
        // Answering Apply runs the dialog again: look once more a little later, then cancel.
        g_timeout_add(100, [](gpointer d) -> gboolean {
            // A lambda passed as a C callback cannot capture, so the flag comes in through the
            // data pointer. It stays valid because font_choose is still running in the test when
            // the timer fires.
            auto *open = static_cast<bool *>(d);
            GtkWidget *again = ui::window_titled("Select Font");
            *open = again != nullptr;
            // If Apply had closed the dialog, there would be nothing to cancel, and the flag stays
            // false for the check below.
            if (again)
                gtk_button_clicked(GTK_BUTTON(ui::registered(again, "cancel_button1")));
            return FALSE;
        }, &open_after_apply);
    });
    font_choose();
    EXPECT_TRUE(open_after_apply);
    // Cancel ends the dialog but does not go back to "Monospace 11": the font applied before it
    // stays, both in app_state and in the views.
    EXPECT_EQ(app_state.font_name, "Sans Bold 13");
    for (const char *v : views)
        EXPECT_EQ(view_font(v), "Sans Bold 13") << v;
    EXPECT_EQ(ui::window_titled("Select Font"), nullptr);
    // Puts the default font back, so that later tests and the pictures do not depend on this one.
    font_apply("lucida console 9");
}

// Saves a picture of each page for people to look at. The test itself checks that the pictures
// could be saved, not what they show.
TEST_F(ShellWindow, ScreenshotOfEveryMainPage)
{
    std::string dir = std::string(TEST_BINARY_DIR) + "/screenshots";
    g_mkdir_with_parents(dir.c_str(), 0755);
    // A fixed size makes the pictures comparable from run to run.
    gtk_window_resize(GTK_WINDOW(app_state.main_window), 800, 560);
    ui::pump_display(); // the server's configure has come back and the window is laid out
    GtkNotebook *notebook = GTK_NOTEBOOK(ui::w("notebook_main"));
    // The page count comes from the notebook, so a page added later gets its picture too. Numbers
    // start at 0: six pages give main_page_0.png to main_page_5.png.
    for (int page = 0; page < gtk_notebook_get_n_pages(notebook); ++page) {
        gtk_notebook_set_current_page(notebook, page);
        std::string path = dir + "/main_page_" + std::to_string(page) + ".png";
        EXPECT_TRUE(ui::save_screenshot(app_state.main_window, path)) << path;
    }
    GtkNotebook *tools = GTK_NOTEBOOK(ui::w("notebook_tools"));
    // Page 4 of the main notebook holds the tools. It has to be in front, or the pictures below
    // would show some other page.
    gtk_notebook_set_current_page(notebook, 4);
    for (int page = 0; page < gtk_notebook_get_n_pages(tools); ++page) {
        gtk_notebook_set_current_page(tools, page);
        // The third tool has an expander, which is opened so that the picture includes what is
        // inside.
        if (page == 2)
            gtk_expander_set_expanded(GTK_EXPANDER(ui::w("expander_region_breakdown")), TRUE);
        std::string path = dir + "/tools_page_" + std::to_string(page) + ".png";
        EXPECT_TRUE(ui::save_screenshot(app_state.main_window, path)) << path;
    }
    // Leaves the window on its first page for the tests that follow.
    gtk_notebook_set_current_page(notebook, 0);
}

} // namespace
