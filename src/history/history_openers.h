// Opening the history store for one scrape run or one posting run, as the
// window's contexts ask for it: a store that cannot be opened (another
// program holding its lock past the busy timeout, a folder that cannot be
// written, a file that is no database) is named in one log line, and the run
// goes on without it.
#pragma once

#include <filesystem>

#include "history/fetch_recorder.h"
#include "history/history_store.h"
#include "publish/posting_history.h"
#include "scrape/article_history.h"

namespace ferrowick::history {

// `tidying`: where each run's recorder tidies the store after the run.
scrape::OpenArticleHistory ArticleHistoryIn(std::filesystem::path run_directory,
                                            OpenOptions options = {},
                                            Tidying tidying = Tidying::kInBackground);
publish::OpenPostingHistory PostingHistoryIn(std::filesystem::path run_directory,
                                             OpenOptions options = {});

// 清除发布记录: removes the post records of `site` from the store in
// `run_directory` and logs "已清除本站发布记录，条数：" + how many. The number
// removed, or nullopt after logging why the store could not be changed.
std::optional<int> ForgetPostsOf(const std::filesystem::path& run_directory, std::string_view site,
                                 ui::Window& window, OpenOptions options = {});

}  // namespace ferrowick::history
