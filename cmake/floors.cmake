# The floors of src/, bottom up: for each folder, the folders below it that it may include and
# whose libraries its library links (PUBLIC). The build checks every include against this table
# (cmake/check_includes.cmake); CMakeLists.txt links by it. A new folder gets a line here, placed
# above the folders it reads and below those that read it, and DORVANEFE_FOLDERS names it.
set(DORVANEFE_FOLDERS common codec report prg tape options console shell)

set(DORVANEFE_FLOOR_common "")                  # the ground: nothing else from src/
set(DORVANEFE_FLOOR_codec common)               # the tape codec and readers
# (coming: audio, above codec: codec common)
set(DORVANEFE_FLOOR_report codec common)        # the console's report and its page
set(DORVANEFE_FLOOR_prg common)                 # the PRG viewers and their page
# (coming: collection, above report, prg and codec: report prg codec common)
set(DORVANEFE_FLOOR_tape report codec common)   # the tape tools and their pages
set(DORVANEFE_FLOOR_options common)             # the console's options, user.ini, the scanner list
set(DORVANEFE_FLOOR_console options report codec common)  # running the console; logic headers only
set(DORVANEFE_FLOOR_shell console options tape prg report codec common)  # the window, start-up, pages

# Folders whose UI headers (see check_includes.cmake) every folder may include: the ground.
# Any other folder's UI headers are for the shell alone.
set(DORVANEFE_UI_GROUND common)
set(DORVANEFE_UI_TOP shell)
