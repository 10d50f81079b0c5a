// CBM file repair: finds ROM-loader copies whose checkbyte failed while their twin copy is healthy,
// and writes a copy of the tape with each chosen faulty stretch replaced by the healthy twin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/report_entry.h"
#include "tape/tape_tools_io.h"

// One entry of a faulty region's file chain, as the review page lists it.
struct repair_chain_row {
    bool include = true;          // belongs to the stretch to replace
    int index = 0;                // entry index in the report
    long pulses = 0;
    std::string file_id;          // "FIRST" or "REPEAT" for a ROM-loader copy, else empty
    std::string type_descriptor;
    long data_start = 0;
    long end_offset = 0;
    long data_pulses = 0;         // end_offset + 1 - data_start, or pulses without a data start
    long offset = 0;
};

// A faulty copy, the entries that follow it up to the end of its damage, and its healthy twin.
struct repair_region {
    int faulty_index = 0;
    int healthy_index = 0;
    int row_count = 0;            // entries in the chain, the faulty copy first
    bool fix = true;              // whether the writer replaces this region
    long chain_size = 0;          // data pulses of the leading ticked chain rows
    std::vector<repair_chain_row> chain_rows;
};

struct repair_state_record {
    std::vector<repair_region> regions;  // in tape order
    int faulty_count = 0;                // faulty ROM copies, less the known exceptions
    int fixable_count = 0;               // faulty copies with a matching healthy twin
    int current_region = 0;              // position of the region shown
    // pairing memory of the analysis
    int pending_first_index = -1;
    bool pending_first_faulty = false;
    std::optional<std::string> pending_load;
    std::optional<std::string> pending_end;
};

// Empties the state, as at start-up and when a console operation starts.
void repair_state_clear(repair_state_record &state);

// Rebuilds state from rows (report order) and returns the repair log text.
std::string repair_analyze(const std::vector<report_entry> &rows, repair_state_record &state);

// Sum of the data pulses of the chain's leading ticked rows.
long repair_chain_size(const repair_region &region);
// Sets the include tick of a chain row so that the ticked rows stay at the top of the chain
// (the faulty copy itself stays ticked), then recomputes chain_size.
void repair_chain_toggle(repair_region &region, std::size_t row, bool include);
// Ticks every chain row and recomputes chain_size.
void repair_chain_select_all(repair_region &region);

// The first region to fix whose faulty copy or healthy twin the writer could not use as the
// report gives it: the faulty copy's data start inside its entry, the twin in the report, its
// data and checkbyte inside its entry (and so inside the tape) and of the faulty copy's kind
// (header for header, data for data). bytes_per_pulse: 2 on a tape of half waves, else 1. A
// message naming the entry, or nullopt when all fit.
std::optional<std::string> repair_regions_check(const std::vector<report_entry> &rows,
                                                const repair_state_record &state, long bytes_per_pulse);

enum class repair_status {
    done,
    no_file,               // nothing to repair
    cannot_open_source,    // message says why
    not_a_tap,             // the tape is a DMP image; nothing written
    report_refused,        // an entry or a region does not fit the tape (message names it); nothing written
    output_exists,         // existing_output::refuse and a file is at the output's name
    cannot_create_output,  // the output could not be made whole (message says why); nothing is left of it
};

struct repair_result {
    repair_status status = repair_status::done;
    std::string output_name;  // "repaired_" and the tape's base name
    std::string message;      // "<path>: <reason>", or the entry that does not fit
};

// "repaired_" and the base name of tape_file.
std::string repair_output_name(const std::string &tape_file);

// The checks repair_write makes before it writes anything, alone: no_file, cannot_open_source,
// not_a_tap or report_refused as repair_write would give them, else done with output_name set.
repair_result repair_check(const std::vector<report_entry> &rows, const repair_state_record &state,
                           const std::string &tape_file);

// Writes "repaired_<base name>" into out_dir with every region marked fix replaced by its twin.
// Nothing is written unless every entry lies inside the tape, in order, and every region fits.
repair_result repair_write(const std::vector<report_entry> &rows, const repair_state_record &state,
                           const std::string &tape_file, const std::string &out_dir,
                           existing_output existing = existing_output::replace);
