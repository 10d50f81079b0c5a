// The text views' font: a configured family that is not installed is drawn in the system's
// fixed-width face at the chosen size, so the columns of a hex line stay in line; an installed
// family is drawn as configured; user.ini keeps the family the user chose.
#include "ui_support.h"

#include "options/options_file.h"
#include "prg/hex_dump.h"
#include "common/app_state.h"
#include "common/ui_helpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

constexpr const char *text_views[] = {"textview_report", "textview_log", "textview_prgfiles_hex",
                                      "textview_prgfiles_dasm", "textview_prgfiles_basic"};

// The font the view draws with.
std::string view_family(const char *view)
{
    const PangoFontDescription *desc =
        pango_context_get_font_description(gtk_widget_get_pango_context(ui::w(view)));
    const char *family = desc ? pango_font_description_get_family(desc) : nullptr;
    return family ? family : "";
}

int view_size(const char *view)
{
    const PangoFontDescription *desc =
        pango_context_get_font_description(gtk_widget_get_pango_context(ui::w(view)));
    return desc ? pango_font_description_get_size(desc) : 0;
}

// The first row of the hex view's text for the sample PRG file (the text begins with a newline).
std::string hex_line()
{
    std::string text;
    hex_dump(std::string(DORVANEFE_SOURCE_DIR) + "/samples/hello-basic.prg", false, text, nullptr,
             [](const std::string &message) { ADD_FAILURE() << message; });
    const std::size_t start = text.find_first_not_of('\n');
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find('\n', start) - start);
}

// The widths, in Pango units, of the glyphs of line as the hex view lays it out.
std::set<int> glyph_widths(const std::string &line)
{
    ui::text_view_set_text("textview_prgfiles_hex", line);
    PangoLayout *layout = gtk_widget_create_pango_layout(ui::w("textview_prgfiles_hex"), line.c_str());
    std::set<int> widths;
    for (const char *p = line.c_str(); *p; p = g_utf8_next_char(p)) {
        PangoRectangle box;
        pango_layout_index_to_pos(layout, static_cast<int>(p - line.c_str()), &box);
        widths.insert(box.width);
    }
    g_object_unref(layout);
    return widths;
}

// Installed families, fixed-width or not, leaving out the generic names the font configuration
// adds (which stand for some other family).
std::vector<std::string> installed_families(bool monospace)
{
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_context_list_families(gtk_widget_get_pango_context(app_state.main_window), &families, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = pango_font_family_get_name(families[i]);
        const bool generic = name == "Sans" || name == "Serif" || name == "Monospace" || name == "System-ui";
        if (!generic && (pango_font_family_is_monospace(families[i]) != FALSE) == monospace)
            names.push_back(name);
    }
    g_free(families);
    return names;
}

ui::start_options with_user_ini(const std::string &font)
{
    const std::string config = ui::make_temp_dir("dorvanefe-config");
    g_mkdir_with_parents((config + "/dorvanefe").c_str(), 0700);
    ui::write_file(config + "/dorvanefe/user.ini", "[frontend_preferences]\nfont=" + font + "\n");
    ui::start_options options;
    options.env = {{"XDG_CONFIG_HOME", config}};
    return options;
}

TEST(TextViewFont, MissingFamilyIsDrawnFixedWidthAndKeptInUserIni)
{
    const std::string chosen = "No Such Family Dorvane Bold 11";
    if (!ui::start_app_for_test(with_user_ini(chosen)))
        return;
    ASSERT_FALSE(ui::family_installed("No Such Family Dorvane"));
    EXPECT_EQ(app_state.font_name, chosen);
    for (const char *view : text_views) {
        EXPECT_EQ(view_family(view), "monospace") << view;
        EXPECT_EQ(view_size(view), 11 * PANGO_SCALE) << view;
        const PangoFontDescription *desc =
            pango_context_get_font_description(gtk_widget_get_pango_context(ui::w(view)));
        EXPECT_EQ(pango_font_description_get_weight(desc), PANGO_WEIGHT_BOLD) << view;
    }
    const std::string line = hex_line();
    ASSERT_EQ(line.rfind("0801: ", 0), 0u) << line;
    const std::set<int> widths = glyph_widths(line);
    EXPECT_EQ(widths.size(), 1u) << "glyphs of " << line << " come in " << widths.size() << " widths";
    EXPECT_GT(*widths.begin(), 0);

    // Saving the options writes the family as it was chosen, not the one drawn.
    ui::click("button_options_save_config");
    EXPECT_NE(ui::read_file(options_path).find("font=" + chosen + "\n"), std::string::npos)
        << ui::read_file(options_path);
}

TEST(TextViewFont, InstalledFamilyIsDrawnAsConfigured)
{
    if (!ui::start_app_for_test())
        return;
    // A proportional family shows best that nothing is put in its place.
    const std::vector<std::string> proportional = installed_families(false);
    const std::vector<std::string> fixed = installed_families(true);
    ASSERT_FALSE(proportional.empty());
    ASSERT_FALSE(fixed.empty());
    for (const std::string &family : {proportional.front(), fixed.front()}) {
        font_apply(family + " 10");
        EXPECT_EQ(app_state.font_name, family + " 10");
        for (const char *view : text_views) {
            EXPECT_EQ(view_family(view), family) << view;
            EXPECT_EQ(view_size(view), 10 * PANGO_SCALE) << view;
        }
    }
    // The proportional face really is drawn: the hex line's glyphs differ in width.
    font_apply(proportional.front() + " 10");
    EXPECT_GT(glyph_widths(hex_line()).size(), 1u) << proportional.front();
}

TEST(TextViewFont, DefaultFontIsFixedWidthOnAnySystem)
{
    if (!ui::start_app_for_test())
        return;
    EXPECT_EQ(app_state.font_name, "lucida console 9");
    const std::string expected = ui::family_installed("lucida console") ? "lucida console" : "monospace";
    for (const char *view : text_views) {
        EXPECT_EQ(view_family(view), expected) << view;
        EXPECT_EQ(view_size(view), 9 * PANGO_SCALE) << view;
    }
    if (expected == "monospace") {
        EXPECT_EQ(glyph_widths(hex_line()).size(), 1u);
    }
}

} // namespace
