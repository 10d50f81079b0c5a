// The System Log page: the log view and the console-output redirect option.
#pragma once

#include "common/widget_builder.h"

// Builds vbox_syslog_contents and connects its signals.
GtkWidget *system_log_page_build(widget_builder &b);
