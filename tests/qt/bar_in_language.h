#pragma once
// The bar's real windows started in a language, shown one after another,
// and what their texts look like there: the tests of the translated bar.

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bar/form1.h"
#include "fixtures.h"
#include "headless_bar.h"
#include "help/about.h"
#include "help/tour.h"
#include "platform/qt/face.h"
#include "platform/qt/text_fit.h"
#include "settings/module1.h"

namespace qb::testing {

// A text that must have come from the catalog: one with words in it, which
// is not a name the user gave or the program's own name.
inline bool needsCatalog(const QString& text, const std::vector<QString>& ownNames) {
  if (text.trimmed().isEmpty()) return false;
  for (const QString& name : ownNames) {
    if (text.trimmed() == name) return false;
  }
  for (int i = 1; i < text.size(); ++i) {
    if (text[i - 1].isLetter() && text[i].isLetter()) return true;
  }
  return false;
}

// The bar with its system buttons and a section of the user's, in `language`.
class BarInLanguage : public HeadlessBar {
protected:
  explicit BarInLanguage(const char* language)
      : HeadlessBar("[Options]\nEnableSound=0\nEnableSystemButtons=1\nWindowLeft=1500\n"
                    "WindowTop=1500\nSectionNum=2\nSection1Name=Tools\n",
                    {{"LANGUAGE", language}}) {}

  QWidget& widgetIn(Form& form, const char* name) { return *face->widgetOf(form.control(name)); }

  // Every text the application's widgets hold that did not pass the catalog.
  std::vector<std::string> textsOutsideTheCatalog() {
    const std::vector<QString> ownNames{QStringLiteral("Tools"), QStringLiteral("Quillbay"),
                                        QString::fromUtf8(kAppTitle)};
    std::vector<std::string> outside;
    const auto check = [&](const QObject& holder, const char* what, const QString& text) {
      if (needsCatalog(text, ownNames) && !text.contains(QLatin1Char('[')))
        outside.push_back(
            (holder.objectName() + QStringLiteral(" ") + QLatin1String(what) + QStringLiteral(": ") + text)
                .toStdString());
    };
    for (QWidget* shown : QApplication::allWidgets()) {
      if (shown->isWindow() && shown->isVisible()) check(*shown, "title", shown->windowTitle());
      if (!shown->isVisible() && !qobject_cast<QMenu*>(shown)) continue;
      check(*shown, "tooltip", shown->toolTip());
      if (auto* button = qobject_cast<QAbstractButton*>(shown)) check(*shown, "caption", button->text());
      if (auto* label = qobject_cast<QLabel*>(shown)) check(*shown, "text", label->text());
      if (auto* menu = qobject_cast<QMenu*>(shown)) {
        check(*shown, "title", menu->title());
        for (QAction* action : menu->actions()) {
          if (action->isVisible()) check(*shown, "item", action->text());
        }
      }
    }
    return outside;
  }

  // Every shown text whose drawn lines, in the font they are drawn in, run
  // past the place of its control, or that is drawn too small to read.
  static std::vector<std::string> textsNotFitting() {
    std::vector<std::string> notFitting;
    for (QWidget* shown : QApplication::allWidgets()) {
      const auto* fits = dynamic_cast<const FitsText*>(shown);
      if (!fits || !shown->isVisible()) continue;
      const TextFit fit = fits->shownText();
      const QRect area = fits->textArea();
      const QFontMetrics metrics(fit.font);
      const auto lines = static_cast<int>(fit.lines.size());
      // One line shows whole however low its control: it is drawn centred.
      bool within = lines <= 1 || lines * metrics.lineSpacing() - metrics.leading() <= area.height();
      for (const QString& line : fit.lines)
        within = within && metrics.horizontalAdvance(line) <= area.width();
      const bool readable = fit.font.pointSizeF() >= 6 || fit.font.pixelSize() >= 8;
      if (!within || !readable)
        notFitting.push_back(
            (shown->objectName() + QStringLiteral(": ") + fit.lines.join(QLatin1Char('|'))).toStdString());
    }
    return notFitting;
  }

  // Every shown text of `form`'s window cut short for want of room.
  std::vector<std::string> textsCutShortIn(const Form& form) {
    std::vector<std::string> cut;
    const QWidget* window = face->windowOf(form);
    for (QWidget* shown : QApplication::allWidgets()) {
      const auto* fits = dynamic_cast<const FitsText*>(shown);
      if (!fits || !shown->isVisible() || shown->window() != window) continue;
      const TextFit fit = fits->shownText();
      if (fit.shortened)
        cut.push_back(
            (shown->objectName() + QStringLiteral(": ") + fit.lines.join(QLatin1Char('|'))).toStdString());
    }
    return cut;
  }

  // Shows each window in turn: `look` checks what it shows.
  void showEveryWindow(const std::function<void(const char* what)>& look) {
    Form1& bar = module->form1();
    look("the bar");
    QTest::mouseClick(&widgetIn(bar, "oButton"), Qt::LeftButton);
    pumpEvents();
    look("the options panel");
    QTest::mouseClick(&widgetIn(bar, "oButton"), Qt::LeftButton);
    pumpEvents();

    QTest::mouseClick(&widgetIn(bar, "aButton"), Qt::LeftButton);
    pumpEvents();
    QTest::mouseClick(&widgetIn(module->about(), "Command1"), Qt::LeftButton);
    pumpEvents();
    look("the about window and quick help");
    QTest::mouseClick(&widgetIn(module->about(), "Command3"), Qt::LeftButton);
    pumpEvents();
    look("the tour");
  }
};

} // namespace qb::testing
