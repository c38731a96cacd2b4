// The rows a posting run without a scrape posts: those of the last scrape
// of the run directory, by the window or by ferrowick-run, as its history
// store kept them.
#pragma once

#include <filesystem>
#include <string>

#include "ui/window.h"

namespace ferrowick::cli {

// Whether the run directory has a history store at all (one that may hold
// a scrape run); checked before anything of the run directory is touched.
bool HasHistory(const std::filesystem::path& run_directory);

// Appends the rows of the store's newest scrape run to the Results table,
// in their order, as records with the ID, title and content cells as the
// run's table held them and the source address the history kept with each.
// Empty when they are there (none, for a run that found nothing new);
// otherwise a one-line reason: no scrape on record, a run whose rows were
// not all recorded, a store that cannot be read.
// `task` is the task's history key (Rules::task, empty for the first task).
std::string LoadLastScrape(ui::Window& window, const std::filesystem::path& run_directory,
                           const text::Text& task = {});

}  // namespace ferrowick::cli
