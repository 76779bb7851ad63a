#include "cadhost/modules/doc_manager.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace cadhost::modules {
namespace {

constexpr int kOk = 0;
constexpr int kNotApplicable = 5;

class DocumentManager final : public AcApDocManager {
public:
  int disableDocumentActivation() override {
    ++disables_;
    return kOk;
  }
  int enableDocumentActivation() override {
    // An enable without its disable is refused rather than letting the count go negative.
    if (disables_ == 0) return kNotApplicable;
    --disables_;
    return kOk;
  }
  bool isDocumentActivationEnabled() override { return disables_ == 0; }

  void pushResourceHandle(HINSTANCE resources) override { resources_.push_back(resources); }
  void popResourceHandle() override {
    if (resources_.empty()) {
      std::fputs("cadhost: popResourceHandle without a matching push was ignored\n", stderr);
      return;
    }
    resources_.pop_back();
  }

  HINSTANCE current() const { return resources_.empty() ? nullptr : resources_.back(); }
  std::size_t depth() const { return resources_.size(); }
  int disables() const { return disables_; }

  // A fault skips the enables and pops of the frames it leaves: put both back.
  std::function<void()> snapshot() {
    return [this, disables = disables_, resources = resources_] {
      disables_ = disables;
      resources_ = resources;
    };
  }

private:
  int disables_ = 0;
  std::vector<HINSTANCE> resources_;
};

DocumentManager& manager() {
  static DocumentManager instance;
  return instance;
}

} // namespace

HINSTANCE currentResourceHandle() { return manager().current(); }
std::size_t resourceStackDepth() { return manager().depth(); }
int activationDisableCount() { return manager().disables(); }
AcApDocManager& documentManager() { return manager(); }
std::function<void()> documentManagerSnapshot() { return manager().snapshot(); }

} // namespace cadhost::modules

extern "C" AcApDocManager* acDocManagerPtr() { return &cadhost::modules::documentManager(); }
