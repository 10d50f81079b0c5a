// The CBM File Repair page: the faulty regions of the last analysis and their review.
#pragma once

#include "tape/cbm_repair.h"

// Regions, counts and the region shown; emptied at start-up and whenever a console operation starts.
extern repair_state_record repair_state;

// Empties repair_state and the page (log, chain, labels); the console driver calls it when an operation starts.
void cbm_repair_reset();
