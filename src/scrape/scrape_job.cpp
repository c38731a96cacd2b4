#include "scrape/scrape_job.h"

namespace ferrowick::scrape {

// Placeholder until the scrape pipeline lands: the buttons do nothing.
bool StartScrapeJob(ScrapeContext&) { return false; }
void StopScrapeJob(ScrapeContext&) {}
int32_t RunScrapeJob(ScrapeContext&) { return 0; }

}  // namespace ferrowick::scrape
