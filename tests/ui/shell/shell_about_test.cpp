// Help menu: the About box with its picture chosen by month, and the release notes.
#include "ui_support.h"

#include "shell/about.h"
#include "common/app_state.h"
#include "shell/release_notes.h"
#include "common/signal_handlers.h"
#include "common/ui_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Appends the widget itself, then its descendants depth first, so a parent always stands before
// its children in out. Children a container holds internally, such as a frame's label widget, are
// not reached.
void collect(GtkWidget *widget, std::vector<GtkWidget *> &out)
{
    out.push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList *l = children; l; l = l->next)
            collect(GTK_WIDGET(l->data), out);
        // Only the list belongs to the caller; the widgets in it stay owned by their container.
        g_list_free(children);
    }
}

// Tests root as well as everything below it and returns the first match in collect's order, or
// null. No reference is taken, so the result is good only while its window lives.
template <typename Pred>
GtkWidget *find_in(GtkWidget *root, Pred pred)
{
    std::vector<GtkWidget *> all;
    collect(root, all);
    for (GtkWidget *w : all)
        if (pred(w))
            return w;
    return nullptr;
}

// Each label's text is followed by a newline, so a search string ending in "\n" also proves that
// nothing follows on that line.
std::string all_label_texts(GtkWidget *root)
{
    std::vector<GtkWidget *> all;
    collect(root, all);
    std::string text;
    for (GtkWidget *w : all)
        if (GTK_IS_LABEL(w))
            text += std::string(gtk_label_get_text(GTK_LABEL(w))) + "\n";
    return text;
}

class ShellAbout : public ::testing::Test {
protected:
    void SetUp() override { ui::start_app(); }
};

TEST_F(ShellAbout, PictureFollowsTheMonth)
{
    struct month_case {
        int month;
        int width, height;
    };
    // The size stands in for the picture: 48x48 is expected on both sides of the middle of the
    // year and still in month 11, 57x50 in month 12.
    const month_case cases[] = {{1, 48, 48}, {6, 48, 48}, {11, 48, 48}, {12, 57, 50}};
    for (const month_case &c : cases) {
        GtkWidget *about = about_box_show(c.month);
        // The storage type is part of the match because gtk_image_get_pixmap may not be used on an
        // image filled from a stock icon or a pixbuf.
        GtkWidget *image = find_in(about, [](GtkWidget *w) {
            return GTK_IS_IMAGE(w) && gtk_image_get_storage_type(GTK_IMAGE(w)) == GTK_IMAGE_PIXMAP;
        });
        ASSERT_NE(image, nullptr) << c.month;
        GdkPixmap *pixmap = nullptr;
        // The pixmap stays owned by the image, so its size has to be read before the box is
        // destroyed.
        gtk_image_get_pixmap(GTK_IMAGE(image), &pixmap, nullptr);
        gint width = 0, height = 0;
        gdk_drawable_get_size(pixmap, &width, &height);
        EXPECT_EQ(width, c.width) << "month " << c.month;
        EXPECT_EQ(height, c.height) << "month " << c.month;
        gtk_widget_destroy(about);
    }
}

TEST_F(ShellAbout, ShowsNameBuildAndWebPageAndClosesOnOk)
{
    std::string dir = std::string(TEST_BINARY_DIR) + "/screenshots";
    g_mkdir_with_parents(dir.c_str(), 0755);
    GtkWidget *first = about_box_show(3);
    EXPECT_TRUE(ui::save_screenshot(first, dir + "/about.png"));
    GtkWidget *second = about_box_show(12); // several may be open at once
    EXPECT_TRUE(ui::save_screenshot(second, dir + "/about_december.png"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(first)), "About Dorvane Front End");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(first)), GTK_WINDOW(app_state.main_window));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(first)));
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(first)));
    EXPECT_TRUE(gtk_widget_get_visible(second));

    std::string labels = all_label_texts(first);
    EXPECT_NE(labels.find("Dorvane Front End 0.40\n"), std::string::npos) << labels;
    // The date the program was compiled, as the compiler writes it ("Jan  2 2027"): not this
    // test's own date, which a build across midnight makes another.
    const std::size_t compiled = labels.find("Compiled on: ");
    // Going on with npos would wrap: npos + 13 is 12, and the date would be cut from the wrong
    // place.
    ASSERT_NE(compiled, std::string::npos) << labels;
    // "Compiled on: " is 13 characters long. The date takes 11 and the newline after it makes 12,
    // so in "Jan  2 2027" the day's last digit is at index 5, the year at 7 to 10 and the newline
    // at 11.
    const std::string date = labels.substr(compiled + 13, 12);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size is tested first, since substr returns less near the end of the text and the indexes
    // after it would then be out of range. Index 4 is a blank for days below 10.
    EXPECT_TRUE(date.size() == 12 && std::isupper(static_cast<unsigned char>(date[0])) && date[3] == ' ' &&
                (date[4] == ' ' || digit(date[4])) && digit(date[5]) && date[6] == ' ' && digit(date[7]) &&
                digit(date[8]) && digit(date[9]) && digit(date[10]) && date[11] == '\n')
        << date;
    // These variables come from the GTK library loaded at run time, unlike the GTK_MAJOR_VERSION
    // macros, which are fixed by the headers.
    std::string gtk_version = "GTK+ runtime in use: " + std::to_string(gtk_major_version) + "." +
                              std::to_string(gtk_minor_version) + "." + std::to_string(gtk_micro_version);
    EXPECT_NE(labels.find(gtk_version), std::string::npos) << labels;
    EXPECT_NE(labels.find("Compiled with gcc version: " + std::to_string(__GNUC__) + "."), std::string::npos);
    GtkWidget *link = find_in(first, [](GtkWidget *w) { return GTK_IS_LINK_BUTTON(w); });
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(gtk_link_button_get_uri(GTK_LINK_BUTTON(link)), DORVANEFE_WEB_PAGE);


    for (GtkWidget *about : {first, second}) {
        // A second pointer to the box, which GObject sets to null when the box is destroyed; that
        // is how the wait below sees it go.
        GtkWidget *alive = about;
        g_object_add_weak_pointer(G_OBJECT(about), reinterpret_cast<gpointer *>(&alive));
        // A stock button's label is its stock id, whatever the language. g_strcmp0 also accepts
        // the null label of a button that has none.
        GtkWidget *ok = find_in(about, [](GtkWidget *w) {
            return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), GTK_STOCK_OK) == 0;
        });
        ASSERT_NE(ok, nullptr);
        gtk_button_clicked(GTK_BUTTON(ok));
        EXPECT_TRUE(ui::pump_until([&] { return alive == nullptr; }));
    }
}

TEST_F(ShellAbout, HelpMenuOpensTheAboutBox)
{
    ui::click("menuitem_help_about");
    GtkWidget *about = nullptr;
    // The condition stores what it finds in about, so the wait ends with the window at hand.
    EXPECT_TRUE(ui::pump_until([&] { return (about = ui::window_titled("About Dorvane Front End")) != nullptr; }));
    ASSERT_NE(about, nullptr);
    // Closing the window destroys it as OK does.
    g_object_add_weak_pointer(G_OBJECT(about), reinterpret_cast<gpointer *>(&about));
    ui::close_window(about);
    EXPECT_TRUE(ui::pump_until([&] { return about == nullptr; }));
}

TEST_F(ShellAbout, ReleaseNotesShowOnThePlainPageOfTheReport)
{
    GtkNotebook *main = GTK_NOTEBOOK(ui::w("notebook_main"));
    GtkNotebook *report = GTK_NOTEBOOK(ui::w("notebook_report"));
    // Start-up put them there already.
    EXPECT_EQ(ui::text_view_text("textview_report"), release_notes_text());
    EXPECT_TRUE(app_state.report_shows_release_notes);

    // Both notebooks are moved off page 0, the text replaced and the flag cleared, so the checks
    // after the click can't pass on what start-up left behind.
    gtk_notebook_set_current_page(main, 0);
    gtk_notebook_set_current_page(report, 1);
    gtk_notebook_set_current_page(main, 3);
    ui::text_view_set_text("textview_report", "a console report\n");
    app_state.report_shows_release_notes = false;
    ui::click("menuitem_help_release_notes");
    EXPECT_EQ(gtk_notebook_get_current_page(main), 0);
    EXPECT_EQ(gtk_notebook_get_current_page(report), 0);
    EXPECT_EQ(ui::text_view_text("textview_report"), release_notes_text());
    EXPECT_TRUE(app_state.report_shows_release_notes);
}

} // namespace
