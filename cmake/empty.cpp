// Placeholder so that an object library of a folder without sources still builds.
