// The release notes: this program's own change history.
#include "shell/release_notes.h"

#include "common/i18n.h"

// Returns the notes as one untranslated literal: N_ only marks it for the message catalogue, and
// release_notes_show translates it when it fills the text view. The pieces join at compile time
// into a single message, so changing any word or line break changes the key, and an existing
// translation no longer matches until it is updated. The text has static storage, so callers must
// not free it.
const char *release_notes_text()
{
    return N_("Dorvane Front End 0.40\n"
              "\n"
              "Changelog:\n"
              "\n"
              "18 Dec 2026\n"
              " - First release of the front end, built with GTK+ 2 and C++20.\n"
              " - Test, Batch, Clean, Convert (TAP v 0 or v 1) and Record (Sun AU or\n"
              " Microsoft WAV) run the Dorvane console in the background.\n"
              " - Interactive report with a coloured tape layout bar, summary and file\n"
              " types, exported as text or as an HTML page.\n"
              " - PRG viewers: hex dump, 6502 disassembly with labels, cross reference\n"
              " and KERNAL comments, and CBM BASIC listing.\n"
              " - Tape tools: graphical tape analysis, tape split, tape editor and CBM\n"
              " file repair.\n"
              " - Options and the scanner list are kept per user and per console folder.\n"
              "\n"
              "Thanks:\n"
              " - To everyone who dumped their tapes and sent reports of the ones that\n"
              " would not load.\n"
              "\n"
              "Credits:\n"
              " - The Dorvane console does the tape work; this program only drives it\n"
              " and shows its results.\n");
}
