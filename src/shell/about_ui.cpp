// Help menu: the About box and the release notes.
#include "shell/about.h"

#include "report/report_model.h"
#include "shell/about_pictures.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "shell/main_window.h"
#include "shell/release_notes.h"
#include "common/shell_logic.h"
#include "common/signal_handlers.h"
#include "common/ui_helpers.h"

#include <string_view>

namespace {

// The program's name and version as the About box shows them (through the catalogue like every
// other text); it must follow the version the build sets.
constexpr const char *program_title = N_("Dorvane Front End 0.40");
// Compared at compile time on the untranslated literal: with this title DORVANEFE_VERSION has to
// be the string "0.40", so raising the version in the build alone stops compilation until the
// title follows.
static_assert(std::string_view(program_title) == "Dorvane Front End " DORVANEFE_VERSION,
              "the About title names another version than the build");

// Labels stack downwards in the order of the calls. With use_markup the caller must have escaped
// any plain text in markup; without it, characters such as < and & are shown as they are.
GtkWidget *centred_label(GtkWidget *box, const char *markup, bool use_markup)
{
    GtkWidget *label = gtk_label_new(nullptr);
    if (use_markup)
        gtk_label_set_markup(GTK_LABEL(label), markup);
    else
        gtk_label_set_text(GTK_LABEL(label), markup);
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
    gtk_misc_set_padding(GTK_MISC(label), 5, 5);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    return label;
}

// In UTC, so the month can differ from the local one for some hours around its turn. The result is
// 1 to 12, the range about_box_show takes.
int current_utc_month()
{
    GDateTime *now = g_date_time_new_now_utc();
    int month = g_date_time_get_month(now);
    g_date_time_unref(now);
    return month;
}

} // namespace

GtkWidget *about_box_show(int month)
{
    // No nested main loop is run: the box is modal, yet the caller goes on at once. The response
    // id does not matter, as the handler connected below treats every response alike.
    GtkWidget *dialog = gtk_dialog_new_with_buttons(
        _("About Dorvane Front End"), GTK_WINDOW(app_state.main_window),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_STOCK_OK,
        GTK_RESPONSE_NONE, nullptr);
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(box), 6);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, FALSE, FALSE, 0);

    GdkBitmap *mask = nullptr;
    // With no drawable given, the colormap has to be; the main window's serves because the dialog
    // is not on screen yet. mask stays null for a picture without transparent pixels.
    GdkPixmap *pixmap = gdk_pixmap_colormap_create_from_xpm_d(
        nullptr, gtk_widget_get_colormap(app_state.main_window), &mask, nullptr,
        const_cast<gchar **>(about_uses_december_picture(month) ? about_picture_december : about_picture_regular));
    GtkWidget *picture = gtk_image_new_from_pixmap(pixmap, mask);
    // The image holds its own references to the pixmap and mask, so the ones made here are
    // dropped; g_object_unref must not be given null, hence the test on mask.
    g_object_unref(pixmap);
    if (mask)
        g_object_unref(mask);
    gtk_misc_set_padding(GTK_MISC(picture), 0, 5);
    gtk_box_pack_start(GTK_BOX(box), picture, FALSE, FALSE, 0);

    // The title is escaped as it goes in, so a translation holding & or < cannot break the markup.
    gchar *title = g_markup_printf_escaped("<span size=\"xx-large\"><b>%s</b></span>", _(program_title));
    centred_label(box, title, true);
    g_free(title);

    gchar *build = g_strdup_printf(_("Multi-platform tape handling tool\n\nCompiled on: %s\n"
                                     "Compiled with gcc version: %d.%d.%d\nGTK+ runtime in use: %u.%u.%u"),
                                   __DATE__, __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__, gtk_major_version,
                                   gtk_minor_version, gtk_micro_version);
    centred_label(box, build, false);
    g_free(build);

    // Joined without escaping, so a translation of the notice must itself be valid markup.
    gchar *notice = g_strconcat("<span size=\"small\">",
                                _("Copyright \xC2\xA9 2026 the Dorvane Front End developers.\n"
                                  "Free to use, share and change."),
                                "</span>", nullptr);
    centred_label(box, notice, true);
    g_free(notice);

    const char *web_page = _(DORVANEFE_WEB_PAGE);
    gtk_box_pack_start(GTK_BOX(box), gtk_link_button_new(web_page), FALSE, FALSE, 0);

    // Swapped, so that the dialog arrives as the first argument, the one gtk_widget_destroy takes.
    g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
    gtk_widget_show_all(dialog);
    return dialog;
}

void on_menuitem_help_about_activate(GtkMenuItem *, gpointer)
{
    about_box_show(current_utc_month());
}

void release_notes_show()
{
    main_page_show(main_page::report);
    report_show_page(report_page::plain);
    gtk_text_buffer_set_text(
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(find_widget(app_state.main_window, "textview_report"))),
        _(release_notes_text()), -1);
    app_state.report_shows_release_notes = true;
}

void on_menuitem_help_release_notes_activate(GtkMenuItem *, gpointer)
{
    release_notes_show();
}
