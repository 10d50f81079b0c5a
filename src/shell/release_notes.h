// The release notes shown in the plain report view at start and from Help > Release notes.
#pragma once

// The untranslated release notes text (look it up in the message catalogue before showing it).
const char *release_notes_text();
