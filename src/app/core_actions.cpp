#include "account/account_file.h"
#include "app/program.h"
#include "app/skin_style.h"
#include "publish/blog_runs.h"
#include "scrape/scrape_job.h"

namespace ferrowick::app {

CoreActions DefaultCoreActions() {
  return {
      .attach_skin = [](QWidget& window) { AttachWindowSkin(window); },
      .load_account =
          [](ui::Window& window, const std::filesystem::path& run_directory) {
            account::LoadAccount(window, run_directory);
          },
      .save_account =
          [](ui::Window& window, const std::filesystem::path& run_directory) {
            account::SaveAccount(window, run_directory);
          },
      .start_scrape =
          [](scrape::ScrapeContext& context) { return scrape::StartScrapeJob(context); },
      .stop_scrape = [](scrape::ScrapeContext& context) { scrape::StopScrapeJob(context); },
      .login = [](publish::PublishContext& context) { return publish::RunBlogLogin(context); },
      .posting = [](publish::PublishContext& context) { publish::RunBlogPosting(context); },
  };
}

}  // namespace ferrowick::app
