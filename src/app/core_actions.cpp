/*
 * Builds a table of functions that lead to the skin, account, rule, history, scraping and blog
 * code. Each entry is a lambda without captures that forwards its arguments, so nothing is
 * remembered here between calls and the caller supplies the window, folder or context every time.
 * What load_rules, start_scrape and login return goes back to the caller.
 */
#include "account/account_file.h"
#include "account/rule_file.h"
#include "app/program.h"
#include "app/skin_style.h"
#include "history/history_openers.h"
#include "publish/blog_runs.h"
#include "scrape/scrape_job.h"

namespace ferrowick::app {

CoreActions DefaultCoreActions() {
  // Designated initializers must keep the order in which CoreActions declares its members, so a
  // new entry goes at the matching place.
  return {
      .attach_skin = [](QWidget& window) { AttachWindowSkin(window); },
      .load_account =
          [](ui::Window& window, const std::filesystem::path& run_directory) {
            // The qualifier picks ferrowick::account; ferrowick::app has functions of the same
            // names.
            account::LoadAccount(window, run_directory);
          },
      .save_account =
          [](ui::Window& window, const std::filesystem::path& run_directory) {
            account::SaveAccount(window, run_directory);
          },
      .load_rules =
          [](ui::Window& window, const std::filesystem::path& run_directory) {
            return account::LoadRules(window, run_directory);
          },
      .save_rules =
          [](ui::Window& window, const std::filesystem::path& run_directory,
             const text::Text& link_rule) {
            account::SaveRules(window, run_directory, link_rule);  // a failed write is not reported
          },
      .select_saved_category =
          [](ui::Window& window, const std::filesystem::path& run_directory) {
            account::SelectSavedCategory(window, run_directory);
          },
      .forget_posts =
          [](ui::Window& window, const std::filesystem::path& run_directory,
             const text::Text& site) { history::ForgetPostsOf(run_directory, site, window); },
      .start_scrape =
          [](scrape::ScrapeContext& context) { return scrape::StartScrapeJob(context); },
      .stop_scrape = [](scrape::ScrapeContext& context) { scrape::StopScrapeJob(context); },
      .login = [](publish::PublishContext& context) { return publish::RunBlogLogin(context); },
      .posting = [](publish::PublishContext& context) { publish::RunBlogPosting(context); },
  };
}

}  // namespace ferrowick::app
