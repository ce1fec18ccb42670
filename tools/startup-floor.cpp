// startup-floor: the least a Qt Widgets program of the bar's kind does before
// its window is on the screen: one window of the bar's size (2500 x 5000
// twips at 15 twips a pixel) with eight push buttons, shown and painted. The
// start-up measure times it beside the bar, as the floor the toolkit sets.
//
//   startup-floor [TITLE]      (TITLE: "Quillbay floor")

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  constexpr int kWidth = 167;
  constexpr int kHeight = 333;
  constexpr int kButtons = 8;
  constexpr int kButtonHeight = 32;
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Quillbay floor"));
  window.resize(kWidth, kHeight);
  for (int i = 0; i < kButtons; ++i) {
    auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window);
    button->setGeometry(8, 8 + i * (kButtonHeight + 4), kWidth - 16, kButtonHeight);
  }
  window.show();
  return QApplication::exec();
}
