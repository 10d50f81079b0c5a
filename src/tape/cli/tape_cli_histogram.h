// dorvanefe-tape histogram: the pulse-length histogram of the Tape Analysis page as text.
#pragma once

// Runs the subcommand with the words after its name; gives the exit status.
int tape_cli_histogram(int argc, char **argv);
