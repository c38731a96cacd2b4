// A demo blog on loopback that goes away after accepting a given number of
// posts, so that the next post fails: a failed post among good ones.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "demo-blog/demo_blog.h"
#include "publish/publish_rig.h"

namespace ferrowick::cli::testing {

class FailingBlog {
 public:
  explicit FailingBlog(int accepted) {
    demo_blog::Options options = publish::testing::BlogRig::DefaultOptions();
    options.on_save = [this, accepted](const demo_blog::Post&) {
      if (++saves_ == accepted) blog_pointer_.load()->StopListening();
    };
    blog_ = std::make_unique<demo_blog::DemoBlog>(options);
    EXPECT_GT(blog_->Start(0), 0);
    blog_pointer_.store(blog_.get());
  }

  demo_blog::DemoBlog& blog() { return *blog_; }

 private:
  std::atomic<int> saves_{0};
  // Set once the blog runs; read on its server's thread.
  std::atomic<demo_blog::DemoBlog*> blog_pointer_{nullptr};
  std::unique_ptr<demo_blog::DemoBlog> blog_;
};

}  // namespace ferrowick::cli::testing
