// The program-wide state record.
#include "shell/app_state.h"

app_state_record app_state;
