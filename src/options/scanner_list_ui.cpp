// The Scanners page: scanner_store, its view and the page's controls.
#include "options/scanner_store.h"

GtkListStore *scanner_store = nullptr;
