#include "window_shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>

#include "app/program.h"
#include "app/table_feed.h"
#include "demo-blog/demo_blog.h"
#include "publish/admin_pages.h"
#include "publish/login.h"
#include "publish/posting.h"
#include "sample_site.h"
#include "scrape/messages.h"
#include "ui/window.h"

namespace ferrowick::window_shots {
namespace {

constexpr char kAccount[] = "admin";

// A run directory of its own, removed at the end: the program writes its run
// log there.
class RunDirectory {
 public:
  RunDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrowick-shots-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RunDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// True when nothing listens on 127.0.0.1:`port`. The servers bind with
// SO_REUSEPORT, which would let them share a port another server of this user
// holds (and split its connections with it), so a port is probed first with
// a socket that shares with nobody.
bool PortIsFree(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// `preferred` when it is free, else 0 (any free port).
int PortToUse(int preferred) { return preferred > 0 && PortIsFree(preferred) ? preferred : 0; }

// A password for this run only; the blog lives as long as the run.
std::string RunPassword() {
  std::random_device random;
  std::string password = "shot-";
  for (int i = 0; i < 12; ++i) password += "abcdefghijkmnpqrstuvwxyz23456789"[random() % 32];
  return password;
}

class ShotDriver {
 public:
  explicit ShotDriver(const ShotOptions& options) : options_(options) {}

  ShotRun Run() {
    ShotRun run;
    run.ok = Steps(run) && failure_.empty();
    run.failure = failure_;
    if (program_) {
      // Let the last run end before the window goes.
      Serve("the job's end", [this] { return !program_->job_thread().IsRunning(); });
      program_->RunExitRoutine();
      program_.reset();
    }
    return run;
  }

 private:
  bool Steps(ShotRun& run) {
    if (!StartServers() || !OpenProgram()) return false;
    if (!ImportRule() || !Scrape()) return false;
    if (!TakeShot(run, "window.png", 0) || !TakeShot(run, "window-rules.png", 1)) return false;
    if (!LogInAndPost()) return false;
    return TakeShot(run, "window-posted.png", 0);
  }

  bool Fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
    return false;
  }

  bool StartServers() {
    sample_site::SiteOptions site_options;
    site_options.list_pages = 5;
    site_options.articles_per_page = 10;
    site_ = std::make_unique<sample_site::SampleSite>(site_options);
    if (!site_->Start(PortToUse(options_.site_port))) {
      return Fail("the sample site cannot listen on 127.0.0.1");
    }
    demo_blog::Options blog_options;
    blog_options.account = kAccount;
    blog_options.password = password_;
    blog_ = std::make_unique<demo_blog::DemoBlog>(blog_options);
    if (blog_->Start(PortToUse(options_.blog_port)) <= 0) {
      return Fail("the demo blog cannot listen on 127.0.0.1");
    }
    return true;
  }

  bool OpenProgram() {
    if (run_directory_.path().empty()) return Fail("no temporary run directory");
    app::CoreActions actions = app::DefaultCoreActions();
    // The run's password must not replace the one the user saved in the
    // desktop's keyring, so this run writes no Account file.
    actions.save_account = nullptr;
    actions.login = [this](publish::PublishContext& context) {
      const bool ok = publish::RunLogin(context);
      ++background_done_;
      WakeWindow();
      return ok;
    };
    actions.posting = [this](publish::PublishContext& context) {
      publish::RunPosting(context);
      ++background_done_;
      WakeWindow();
    };
    program_ = std::make_unique<app::Program>(run_directory_.path(), std::move(actions));
    program_->Open();
    // A message box would stop the run: answer it and fail.
    QObject::connect(&dismiss_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Fail("the window showed a message: " + box->text().toStdString());
        box->accept();
      }
    });
    dismiss_.start(50);
    // The rule fields' defaults name the site on its usual port.
    if (site_->port() != 18631) {
      const QString root = QString::fromStdString(site_->Root());
      Field(ui::kFieldTarget)->setText(root + "/news/list.html");
      Field(ui::kFieldLinkPrefix)->setText(root);
      Field(ui::kFieldImageReplacement)->setText("<img src=\"" + root + "/uploads");
    }
    return true;
  }

  // 导入正则, answered in the dialog with the rule file's path.
  bool ImportRule() {
    QFileDialog* dialog = program_->window().OpenFileDialog();
    bool answered = false;
    QTimer::singleShot(0, dialog, [&] {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (name == nullptr) {
        dialog->reject();
        return;
      }
      // The whole path, as the dialog's own folder is the run directory.
      name->setText(QString::fromStdString(std::filesystem::absolute(options_.rule_file).string()));
      static_cast<QDialog*>(dialog)->accept();  // runs the dialog's own accept
      // A file the dialog cannot find keeps it open (after its message box).
      answered = !dialog->isVisible();
      if (!answered) dialog->reject();
    });
    Click("按钮3");
    if (!answered || program_->link_rule().Get().empty()) {
      return Fail("the link rule was not imported from " + options_.rule_file.string());
    }
    return true;
  }

  bool Scrape() {
    Click("按钮_开始任务");
    if (!Serve("the scrape", [this] { return LogShows(scrape::kJobDone); })) return false;
    if (program_->core_window().RowCount(ui::Table::kResults) == 0) {
      return Fail("the scrape filled no Results row");
    }
    return true;
  }

  bool LogInAndPost() {
    Field(ui::kFieldSite)->setText(QString::fromStdString(blog_->SiteAddress()));
    Field(ui::kFieldAccount)->setText(kAccount);
    Field(ui::kFieldPassword)->setText(QString::fromStdString(password_));
    int before = background_done_;
    Click("按钮_登录");
    if (!Serve("the login", [&] { return background_done_ > before; })) return false;
    QComboBox* categories = program_->window().Categories();
    if (!LogShows(publish::kLoginSucceeded) || categories->count() == 0) {
      return Fail("the login to the demo blog failed");
    }
    categories->setCurrentIndex(0);
    before = background_done_;
    Click("按钮5");
    if (!Serve("the posting", [&] { return background_done_ > before; })) return false;
    if (!LogShows(publish::kAllPosted) || blog_->Posts().empty()) {
      return Fail("the posting stored nothing at the demo blog");
    }
    return true;
  }

  // Brings both tables and the log box up to date, shows `page` and saves
  // the window as `name`.
  bool TakeShot(ShotRun& run, const char* name, int page) {
    app::MainWindow& window = program_->window();
    window.Tabs()->setCurrentIndex(page);
    window.Feed(ui::Table::kResults)->Refresh();
    window.Feed(ui::Table::kLinks)->Refresh();
    QCoreApplication::processEvents();
    const QPixmap picture = window.grab();
    Shot shot;
    shot.file = options_.out_dir / name;
    shot.page = page;
    shot.result_rows = window.Results()->model()->rowCount();
    shot.link_rows = window.Links()->model()->rowCount();
    shot.categories = window.Categories()->count();
    shot.selected_category = window.Categories()->currentIndex();
    shot.log_lines = LogLines();
    QTreeView* results = window.Results();
    for (int row = 0; row < shot.result_rows; ++row) {
      const QModelIndex status = results->model()->index(row, ui::kResultsStatusColumn);
      if (!status.data().toString().isEmpty()) ++shot.status_cells;
    }
    const QHeaderView* header = results->header();
    const int status_left = header->sectionViewportPosition(ui::kResultsStatusColumn);
    shot.status_in_view =
        status_left >= 0 &&
        status_left + header->sectionSize(ui::kResultsStatusColumn) <= results->viewport()->width();
    if (shot.result_rows > 0) {
      shot.first_status =
          RectIn(window, results,
                 results->visualRect(results->model()->index(0, ui::kResultsStatusColumn)));
    }
    QTreeView* table = page == 0 ? window.Results() : window.Links();
    const int rows = table->model()->rowCount();
    if (rows > 0) {
      shot.first_row = RectIn(window, table, table->visualRect(table->model()->index(0, 1)));
      QRect last = table->visualRect(table->model()->index(rows - 1, 1));
      shot.below_last_row = RectIn(window, table, last.translated(0, last.height()));
    }
    shot.width = picture.width();
    shot.height = picture.height();
    std::error_code ignored;
    std::filesystem::create_directories(options_.out_dir, ignored);
    if (!picture.save(QString::fromStdString(shot.file.string()), "PNG")) {
      return Fail("cannot write " + shot.file.string());
    }
    run.shots.push_back(shot);
    return true;
  }

  // `rect` of `view`'s viewport in the window's coordinates.
  static std::array<int, 4> RectIn(QWidget& window, QTreeView* view, const QRect& rect) {
    const QPoint at = view->viewport()->mapTo(&window, rect.topLeft());
    return {at.x(), at.y(), rect.width(), rect.height()};
  }

  // Serves the window's events until `done` holds; false (and the run
  // failed) when `what` takes longer than a step may.
  bool Serve(const std::string& what, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > options_.step_seconds * 1000LL) {
        return Fail(what + " did not end within " + std::to_string(options_.step_seconds) + " s");
      }
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
  }

  // True once the log box itself (not only the queue to it) holds `message`.
  bool LogShows(std::string_view message) {
    return program_->window().Log()->toPlainText().contains(
        QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
  }

  int LogLines() {
    const QString text = program_->window().Log()->toPlainText();
    int lines = 0;
    for (const QString& line : text.split('\n')) lines += line.isEmpty() ? 0 : 1;
    return lines;
  }

  QLineEdit* Field(std::string_view name) { return program_->window().Field(name); }
  void Click(std::string_view button) { program_->window().Button(button)->click(); }

  static void WakeWindow() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  }

  const ShotOptions& options_;
  const std::string password_ = RunPassword();
  std::string failure_;
  RunDirectory run_directory_;
  std::unique_ptr<sample_site::SampleSite> site_;
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  std::unique_ptr<app::Program> program_;
  QTimer dismiss_;
  std::atomic<int> background_done_ = 0;
};

}  // namespace

ShotRun TakeWindowShots(const ShotOptions& options) { return ShotDriver(options).Run(); }

}  // namespace ferrowick::window_shots
