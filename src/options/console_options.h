// The console's option switches as the Options page offers them, in one table: the Options page
// builds its check buttons from it, the options file user.ini reads and writes its keys, and the
// command line passes its switches.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/i18n.h"

// The five console operations, in toolbar order.
enum class console_op : unsigned { batch, test, clean, convert, record };

// A set of operations, one bit each.
constexpr unsigned console_op_bit(console_op op)
{
    return 1u << static_cast<unsigned>(op);
}
inline constexpr unsigned console_ops_all = console_op_bit(console_op::batch) | console_op_bit(console_op::test) |
                                            console_op_bit(console_op::clean) |
                                            console_op_bit(console_op::convert) | console_op_bit(console_op::record);

// The read tolerance scale: "-tol N" is passed unless it shows the console's own default.
inline constexpr double console_tolerance_default = 10;
inline constexpr double console_tolerance_min = 0;
inline constexpr double console_tolerance_max = 15;

// The option widgets as the user sees them: every flag is the state of its check button
// (true = ticked), named after the option's key. The defaults are the page's initial states.
struct console_command_options {
    std::string console_dir;   // folder holding the console program "dorvane"
    double tolerance = console_tolerance_default;  // hscale_tolerance
    bool debug = false;
    bool noid = true;
    bool noc64eof = true;
    bool docyberfault = true;
    bool boostclean = false;
    bool noaddpause = true;
    bool doprg = true;
    bool prgunite = true;
    bool extvisipatch = false;
    bool incsubdirs = false;
    bool sortbycrc = false;
    bool sine = false;
    bool preserve = false;
    bool excludeall = false;   // Scanners page: only the CBM ROM scanner runs ("-doc64")
};

// One console option switch, shown as a check button on the Options page. Rows name only what
// differs from an option that is off at first, stored as shown, passed when ticked, to every operation.
struct console_option {
    const char *key;       // user.ini key in [console_flags]; the switch is "-" key; the button "checkbutton_" key
    const char *label;     // the check button's text (translated where it is shown)
    const char *tooltip;
    bool console_command_options::*value;  // where the command line reads the button's state
    bool ticked = false;               // the button's initial state, and so the default in user.ini
    bool stored_inverted = false;      // user.ini holds the opposite of the button (the "no..." keys)
    bool switch_when_cleared = false;  // the button shows the positive form: the switch is passed when cleared
    unsigned operations = console_ops_all;  // the operations the switch is passed to
    const char *requires_key = nullptr;     // passed, and usable on the page, only while this option is ticked
    const char *page_box = nullptr;         // the box on the page that holds this row with its neighbours
    unsigned page_padding = 0;              // space around the row (or around its box) on the page
};

// In the order of the page, the file and the command line.
inline constexpr std::array<console_option, 13> console_options = {{
    {.key = "debug",
     .label = N_("Allow detected files to _overlap (Debug mode)"),
     .tooltip = N_("This option should only be used when GAPs appear where you expect to find a data file"),
     .value = &console_command_options::debug},
    {.key = "noid",
     .label = N_("Only scan for the loader whose s_ignature is found in CBM files (Faster scan)"),
     .tooltip = N_("If this option is enabled then the set of running scanners is reduced to the one whose "
                   "signature is found in CBM files (including its variants)"),
     .value = &console_command_options::noid,
     .ticked = true,
     .stored_inverted = true,
     .switch_when_cleared = true},
    {.key = "noc64eof",
     .label = N_("_EOF markers are mandatory for CBM files"),
     .tooltip = N_("Disabling this option will improve detection percentage with CBM files that lack those markers"),
     .value = &console_command_options::noc64eof,
     .ticked = true,
     .stored_inverted = true,
     .switch_when_cleared = true},
    {.key = "docyberfault",
     .label = N_("Ignore Cyberload F3 bad _checksums of $04"),
     .tooltip = N_("If this option is enabled then a bad checksum value of $04 in Cyberload F3 files doesn't "
                   "trigger a checksum error"),
     .value = &console_command_options::docyberfault,
     .ticked = true,
     .switch_when_cleared = true},
    {.key = "boostclean",
     .label = N_("Raise cleaning _tolerance"),
     .tooltip = N_("If this option is enabled then the upper limit of the tolerance used for cleaning purposes can "
                   "grow far past the read tolerance value"),
     .value = &console_command_options::boostclean},
    {.key = "noaddpause",
     .label = N_("_Add a trailing silence at the end of the file after cleaning"),
     .tooltip = N_("If this option is enabled then a 5 second trailing silence is added at the end of the file "
                   "after cleaning"),
     .value = &console_command_options::noaddpause,
     .ticked = true,
     .stored_inverted = true,
     .switch_when_cleared = true},
    {.key = "doprg",
     .label = N_("C_reate PRG files"),
     .tooltip = N_("If this option is enabled then PRG files are created out of recognized files"),
     .value = &console_command_options::doprg,
     .ticked = true,
     .page_box = "vbox_doprg",
     .page_padding = 3},
    {.key = "prgunite",
     .label = N_("Connect _neighbouring PRG's into a single file"),
     .tooltip = N_("If this option is enabled then data spanning across mutiple files is joined into a single PRG "
                   "file"),
     .value = &console_command_options::prgunite,
     .ticked = true,
     .requires_key = "doprg",
     .page_box = "vbox_doprg"},
    {.key = "extvisipatch",
     .label = N_("Extract _Visiload loader patching files"),
     .tooltip = N_("If this option is enabled then Visiload loader patching files are decoded (and PRG files are "
                   "created out of them if PRG creation is enabled too)"),
     .value = &console_command_options::extvisipatch,
     .page_padding = 3},
    {.key = "incsubdirs",
     .label = N_("Make _batch scan include subfolders"),
     .tooltip = N_("If this option is enabled then the batch scan is performed recursively on subfolders"),
     .value = &console_command_options::incsubdirs,
     .operations = console_op_bit(console_op::batch),
     .page_box = "vbox_batch_options"},
    {.key = "sortbycrc",
     .label = N_("Batch scan _sorts report by CBM CRC values"),
     .tooltip = N_("If this option is enabled then the batch scan report will be sorted by CBM CRC values"),
     .value = &console_command_options::sortbycrc,
     .operations = console_op_bit(console_op::batch),
     .page_box = "vbox_batch_options"},
    {.key = "sine",
     .label = N_("Make audio recorder use sine _waves"),
     .tooltip = N_("If this option is enabled then sine waves are used instead of square ones by the audio "
                   "converter"),
     .value = &console_command_options::sine,
     .operations = console_op_bit(console_op::record)},
    {.key = "preserve",
     .label = N_("_Preserve loader variables between subsequent test/clean operations"),
     .tooltip = N_("If this option is enabled then loader variables are stored and re-used for subsequent "
                   "test/clean operations"),
     .value = &console_command_options::preserve},
}};

// The row of key, or console_options.size() when there is none.
constexpr std::size_t console_option_index(std::string_view key)
{
    for (std::size_t i = 0; i < console_options.size(); ++i)
        if (console_options[i].key == key)
            return i;
    return console_options.size();
}

// The option that option depends on, or null.
constexpr const console_option *console_option_required(const console_option &option)
{
    if (!option.requires_key)
        return nullptr;
    const std::size_t i = console_option_index(option.requires_key);
    return i < console_options.size() ? &console_options[i] : nullptr;
}

// Registered name of the option's check button.
inline std::string console_option_widget_name(const console_option &option)
{
    return std::string("checkbutton_") + option.key;
}

namespace console_options_check {

constexpr bool rows_are_sound()
{
    for (std::size_t i = 0; i < console_options.size(); ++i) {
        const console_option &o = console_options[i];
        if (o.requires_key && console_option_index(o.requires_key) >= console_options.size())
            return false;  // depends on an option that is not in the table
        if (console_option_index(o.key) != i)
            return false;  // the same key twice
    }
    return true;
}
static_assert(rows_are_sound(), "every key once, every dependency known");

}  // namespace console_options_check
