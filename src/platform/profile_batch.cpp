// Batches of the profile store: writes gathered and put in the file at once.
#include <functional>
#include <string>
#include <utility>

#include "platform/profile.h"
#include "platform/profile_files.h"
#include "platform/profile_text.h"

namespace qb {

void ProfileStore::beginBatch(const std::string& path) {
  if (batchDepth_++ > 0) return;
  batchPath_ = path;
  batchFailed_ = false;
  batch_->clear();
  batchConditions_.clear();
  batchAbandoned_ = false;
}

bool ProfileStore::endBatch(std::function<bool()> commit) {
  if (batchDepth_ == 0) return true;
  if (commit) batchConditions_.push_back(std::move(commit));
  if (--batchDepth_ > 0) return true;
  if (batchAbandoned_ || batch_->empty()) {
    batch_->clear();
    batchConditions_.clear();
    return !batchAbandoned_;
  }
  if (batchFailed_ && !movedFromSettled(batchPath_)) {
    batch_->clear();
    batchConditions_.clear();
    return false;
  }
  std::function<bool()> all;
  if (!batchConditions_.empty()) {
    all = [this] {
      for (const auto& condition : batchConditions_) {
        if (!condition()) return false;
      }
      return true;
    };
  }
  const bool written = apply(batchPath_, *batch_, all);
  if (!written && lastError_ == ini::kChangedUnderWrite) {
    // Open again with its writes, for the caller to take the file in first.
    batchDepth_ = 1;
    batchFailed_ = false;
    return false;
  }
  batch_->clear();
  batchConditions_.clear();
  return written;
}

void ProfileStore::abandonBatch() {
  if (batchDepth_ == 0) return;
  batchAbandoned_ = true;
  endBatch();
}

} // namespace qb
