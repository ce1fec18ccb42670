#pragma once
// What a shell copy asks the user, as dialogs: replacing a file, and the
// progress of a long copy with its Cancel button.

#include <QPointer>
#include <string>

#include "platform/posix/shell.h"

class QProgressDialog;

namespace qb {

class QtCopyQuestions final : public CopyQuestions {
public:
  QtCopyQuestions();
  ~QtCopyQuestions() override;
  QtCopyQuestions(const QtCopyQuestions&) = delete;
  QtCopyQuestions& operator=(const QtCopyQuestions&) = delete;

  bool overwrite(const std::string& path) override;
  bool progress(double fraction, const std::string& current) override;

private:
  void finish();

  QPointer<QProgressDialog> dialog_;
};

} // namespace qb
