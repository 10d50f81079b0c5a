// The program-wide state record.
#include "common/app_state.h"

app_state_record app_state;
