// The stand-in console's command line: the switches the front end composes and the
// operation tail that ends it.
#pragma once

#include "codec/cbm_rom_format.h"

#include <string>
#include <vector>

enum class console_operation { none, test, batch, clean, convert_v0, convert_v1, record_au, record_wav };

// Units -boostclean adds to the read tolerance for cleaning.
constexpr unsigned boost_clean_units = 12;

struct console_options {
    console_operation operation = console_operation::none;
    std::string path; // the tape image, or the folder of a batch scan, exactly as given

    unsigned tolerance = cbm_default_tolerance; // -tol
    bool debug = false;
    bool noid = false;
    bool noc64eof = false; // end-of-data markers are not required
    bool docyberfault = false;
    bool boostclean = false; // cleaning takes pulses boost_clean_units past the read tolerance
    bool noaddpause = false; // no trailing silence after cleaning
    bool doprg = false;
    bool prgunite = false;
    bool extvisipatch = false;
    bool incsubdirs = false;
    bool sortbycrc = false;
    bool sine = false;
    bool preserve = false;
    bool doc64 = false;                    // only the CBM ROM scanner
    std::vector<std::string> scanners_on;  // -do<id>
    std::vector<std::string> scanners_off; // -no<id>
    std::vector<std::string> extra;        // numeric additional parameters such as -20, -16

    std::vector<std::string> unknown; // switches this console does not know: reported and ignored
    std::vector<std::string> errors;  // a switch without its value, a second operation
};

// The Turbo Tape 250 scanner's identifier in the scanner list and in -do<id> / -no<id>.
inline constexpr char console_turbotape_id[] = "turbotape";

// Reads the arguments after the program name.
console_options console_args_parse(const std::vector<std::string> &args);
// Whether the Turbo Tape scanner runs: not with -doc64 or -noturbotape, nor when -do names
// only other scanners (a -do switch picks the one scanner that runs besides the ROM scanner).
bool console_turbotape_enabled(const console_options &options);
