#include "platform/qt/face.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/qt/units.h"
#include "platform/qt/widgets.h"

namespace qb {

namespace {

// A control dragged in automatic drag mode carries where it comes from.
constexpr const char* kControlMimeType = "application/x-quillbay-control";

using SteadyClock = std::chrono::steady_clock;
// Window-system echoes of our own moves and resizes arrive within this time.
constexpr auto kEchoLifetime = std::chrono::milliseconds(1500);

constexpr int kMiddleButton = 4;
// A window manager hands the focus on within this time after it let a window go.
constexpr auto kHoldFocus = std::chrono::milliseconds(500);

int mouseButton(Qt::MouseButton button) {
  switch (button) {
  case Qt::LeftButton:
    return 1;
  case Qt::RightButton:
    return 2;
  case Qt::MiddleButton:
    return kMiddleButton;
  default:
    return 0;
  }
}

int mouseButtons(Qt::MouseButtons buttons) {
  return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
         (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

int shiftState(Qt::KeyboardModifiers modifiers) {
  return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
         (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

int dropEffect(Qt::DropAction action) {
  switch (action) {
  case Qt::CopyAction:
    return 1;
  case Qt::MoveAction:
    return 2;
  case Qt::LinkAction:
    return 4;
  default:
    return 0;
  }
}

bool isMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

bool isDragEvent(QEvent::Type type) {
  return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
         type == QEvent::Drop;
}

bool isInputEvent(QEvent::Type type) {
  return isMouseEvent(type) || isDragEvent(type) || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
         type == QEvent::Wheel || type == QEvent::Shortcut;
}

// Controls whose widget handles the mouse itself (pressing, scrolling,
// choosing); the others only report it.
bool widgetTakesMouse(ControlKind kind) {
  return kind == ControlKind::CommandButton || kind == ControlKind::CheckBox ||
         kind == ControlKind::OptionButton || kind == ControlKind::HScrollBar ||
         kind == ControlKind::DriveListBox;
}

// A target takes drops when its form has a handler for them.
bool takesDrops(const Form& form, const std::string& prefix) {
  for (const char* event : {"_OLEDragDrop", "_OLEDragOver", "_DragDrop", "_DragOver"}) {
    if (form.handler(prefix + event)) return true;
  }
  return false;
}

// Files only when the data lists local files; anything else is other data.
DropData dropDataFrom(const QMimeData* mime) {
  DropData data;
  if (!mime || !mime->hasUrls()) return data;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) data.files.push_back(toPath(url.toLocalFile()));
  }
  data.hasFiles = !data.files.empty();
  return data;
}

template <class T> class Echoes {
public:
  void expect(const T& value) {
    prune();
    items_.push_back({value, SteadyClock::now()});
  }
  bool matches(const T& value) {
    prune();
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item.first == value; });
  }

private:
  void prune() {
    const auto now = SteadyClock::now();
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const auto& item) { return now - item.second > kEchoLifetime; }),
                 items_.end());
  }
  std::vector<std::pair<T, SteadyClock::time_point>> items_;
};

} // namespace

// Names the form whose Left, Top, Width and Height follow the user's move
// or resize, for as long as it lives.
class QtFace::Following {
public:
  Following(FollowedForm& following, const Form& form, bool moved)
      : following_(following), before_(following) {
    following_ = FollowedForm{&form, moved};
  }
  ~Following() { following_ = before_; }
  Following(const Following&) = delete;
  Following& operator=(const Following&) = delete;

private:
  FollowedForm& following_;
  FollowedForm before_;
};

class QtFace::Router : public QObject {
public:
  explicit Router(QtFace& face) : face_(face) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return face_.filter(watched, event); }

private:
  QtFace& face_;
};

struct QtFace::FormView {
  Form* form = nullptr;
  QPointer<QWidget> window;
  std::vector<Control*> controls;
  // Frame around the inside, known once a window manager has framed it.
  QMargins margins;
  std::uint64_t generation = 0;
  // Inside placeWindow: its own resize and move events are no user's.
  bool applying = false;
  Echoes<QSize> sizes;
  Echoes<QPoint> positions;
  // Around the window manager (override-redirect on X11) while the form's
  // rectangle is not wholly on the screens: window managers pull such
  // windows back, and the shade puts the bar there on purpose.
  bool bypassing = false;
  // The flags last asked for.
  std::optional<Qt::WindowFlags> flags;
  // When the program last moved or mapped the window: until the window
  // system's answers have come, a position it reports is its own, not a
  // move by the user.
  SteadyClock::time_point placedAt{};
  // Until then the window takes back the focus it loses.
  SteadyClock::time_point holdFocusUntil{};
};

QtFace::QtFace(Forms& forms) : forms_(forms), router_(std::make_unique<Router>(*this)) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    twipsPerPixel_ = twipsPerPixelFor(screen->logicalDotsPerInch());
    const QSize size = screen->geometry().size();
    forms_.setScreen(size.width() * twipsPerPixel_, size.height() * twipsPerPixel_);
  }
  forms_.addObserver(this);
  forms_.setMenuPresenter(this);
  for (Form* form : forms_.all()) {
    if (form->Loaded()) createWindow(*form);
  }
}

QtFace::~QtFace() {
  forms_.removeObserver(this);
  if (forms_.menuPresenter() == this) forms_.setMenuPresenter(nullptr);
  for (auto& [form, view] : views_) delete view->window.data();
}

QtFace::FormView* QtFace::viewOf(const Form& form) const {
  const auto it = views_.find(&form);
  return it == views_.end() ? nullptr : it->second.get();
}

QWidget* QtFace::windowOf(const Form& form) const {
  const FormView* view = viewOf(form);
  return view ? view->window.data() : nullptr;
}

QWidget* QtFace::widgetOf(const Control& control) const {
  const auto it = widgets_.find(&control);
  return it == widgets_.end() ? nullptr : it->second.data();
}

bool QtFace::activateByTitle(const std::string& title) {
  for (auto& [key, view] : views_) {
    Form& form = *view->form;
    if (!form.Loaded() || form.Caption() != title || !view->window) continue;
    if (form.WindowState() == 1) form.setWindowState(0);
    form.setVisible(true);
    if (!view->window) return false;
    view->window->raise();
    view->window->activateWindow();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- forms to windows

void QtFace::formLoaded(Form& form) {
  createWindow(form);
}

void QtFace::formUnloaded(Form& form) {
  destroyWindow(form);
}

void QtFace::formChanged(Form& form, FormProperty property) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  switch (property) {
  case FormProperty::Caption:
    view->window->setWindowTitle(fromBytes(form.Caption()));
    break;
  case FormProperty::Left:
  case FormProperty::Top:
  case FormProperty::Width:
  case FormProperty::Height:
    applyFormGeometry(*view);
    break;
  case FormProperty::Visible:
    applyVisibility(*view);
    break;
  case FormProperty::WindowState:
    applyWindowState(*view);
    break;
  case FormProperty::BackColor:
    applyFormColor(*view);
    break;
  case FormProperty::TopMost:
    applyWindowFlags(*view);
    break;
  }
}

void QtFace::formMoved(Form& form, FormProperty, double) {
  // An assignment of the same value puts a window the user moved back.
  if (FormView* view = viewOf(form); view && view->window) applyFormGeometry(*view);
}

void QtFace::topMostRequested(Form& form, bool onTop) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  // The model's flag follows after this call; the window follows the request.
  setWindowFlags(*view, windowFlagsFor(*view, onTop));
  if (onTop && view->window->isVisible()) view->window->raise();
}

void QtFace::focusRequested(Form& form, Control* control) {
  FormView* view = viewOf(form);
  if (!view || !view->window) return;
  if (!control) {
    view->window->activateWindow();
    return;
  }
  if (QWidget* widget = widgetOf(*control)) widget->setFocus(Qt::OtherFocusReason);
}

void QtFace::controlChanged(Control& control, Property property) {
  if (QWidget* widget = widgetOf(control)) applyControl(control, widget, property);
}

void QtFace::createWindow(Form& form) {
  destroyWindow(form);
  auto owned = std::make_unique<FormView>();
  FormView& view = *owned;
  view.form = &form;
  view.generation = ++generations_;
  auto* window = new QWidget(nullptr);
  window->setObjectName(fromBytes(form.name()));
  window->setMouseTracking(true);
  window->setAcceptDrops(takesDrops(form, "Form"));
  window->setWindowTitle(fromBytes(form.Caption()));
  view.window = window;
  bindings_.insert(window, Binding{&form, nullptr});
  views_[&form] = std::move(owned);

  view.bypassing = wantsBypass(view);
  applyWindowFlags(view);
  applyFormColor(view);
  std::vector<QWidget*> pictures;
  std::vector<QWidget*> scrollBars;
  for (Control* control : form.all()) {
    QWidget* widget = createWidget(view, *control);
    if (!widget) continue;
    if (control->kind() == ControlKind::PictureBox || control->kind() == ControlKind::Image)
      pictures.push_back(widget);
    else if (control->kind() == ControlKind::HScrollBar)
      scrollBars.push_back(widget);
  }
  // Picture boxes are backgrounds: every other control stands on them, and
  // scroll bars above all, in the order the form made them.
  for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) (*it)->lower();
  for (QWidget* bar : scrollBars) bar->raise();

  window->installEventFilter(router_.get());
  applyFormGeometry(view);
  applyWindowState(view);
  applyVisibility(view);
}

void QtFace::destroyWindow(Form& form) {
  const auto it = views_.find(&form);
  if (it == views_.end()) return;
  FormView& view = *it->second;
  for (Control* control : view.controls) {
    const auto widget = widgets_.find(control);
    if (widget == widgets_.end()) continue;
    bindings_.remove(widget->second.data());
    widgets_.erase(widget);
  }
  if (QWidget* window = view.window) {
    bindings_.remove(window);
    window->hide();
    // Unloading may run inside one of the window's own events.
    window->deleteLater();
  }
  views_.erase(it);
}

QWidget* QtFace::createWidget(FormView& view, Control& control) {
  QWidget* parent = view.window;
  QWidget* widget = nullptr;
  switch (control.kind()) {
  case ControlKind::CommandButton: {
    auto* button = new CommandButtonWidget(parent);
    QObject::connect(button, &QAbstractButton::clicked, router_.get(),
                     [this, button] { raiseClick(button); });
    widget = button;
    break;
  }
  case ControlKind::PictureBox:
    widget = new PictureWidget(parent, true);
    break;
  case ControlKind::Image:
    widget = new PictureWidget(parent, false);
    break;
  case ControlKind::Label: {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget = label;
    break;
  }
  case ControlKind::CheckBox: {
    auto* box = new QCheckBox(parent);
    box->setTristate(true);
    QObject::connect(box, &QAbstractButton::clicked, router_.get(), [this, box] { raiseClick(box); });
    widget = box;
    break;
  }
  case ControlKind::OptionButton: {
    auto* option = new QRadioButton(parent);
    // The program sets the other options of a group itself.
    option->setAutoExclusive(false);
    QObject::connect(option, &QAbstractButton::clicked, router_.get(),
                     [this, option] { raiseClick(option); });
    widget = option;
    break;
  }
  case ControlKind::HScrollBar: {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    // Change comes when the thumb is let go, not while it is dragged.
    bar->setTracking(false);
    QObject::connect(bar, &QScrollBar::valueChanged, router_.get(), [this, bar](int value) {
      const auto it = bindings_.constFind(bar);
      if (it == bindings_.cend() || !it->control) return;
      Control& scrolled = *it->control;
      if (ended() || !scrolled.Enabled()) {
        applyControl(scrolled, bar, Property::Value);
        return;
      }
      scrolled.setValue(value);
    });
    widget = bar;
    break;
  }
  case ControlKind::DriveListBox:
    widget = new QComboBox(parent);
    break;
  case ControlKind::Menu:
  case ControlKind::MenuItem:
    return nullptr;
  }
  widget->setObjectName(fromBytes(control.path()));
  widget->setMouseTracking(true);
  widget->setAttribute(Qt::WA_NoMousePropagation);
  widget->setAcceptDrops(takesDrops(*view.form, control.name()));
  bindings_.insert(widget, Binding{view.form, &control});
  widgets_[&control] = widget;
  view.controls.push_back(&control);
  for (std::size_t i = 0; i < static_cast<std::size_t>(Property::Count); ++i) {
    const auto property = static_cast<Property>(i);
    if (control.has(property)) applyControl(control, widget, property);
  }
  widget->installEventFilter(router_.get());
  return widget;
}

void QtFace::applyControl(Control& control, QWidget* widget, Property property) {
  switch (property) {
  case Property::Left:
  case Property::Top:
  case Property::Width:
  case Property::Height:
    applyControlGeometry(control, widget);
    break;
  case Property::Caption: {
    const QString caption = fromBytes(control.Caption());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(withoutAccessKeys(caption));
    break;
  }
  case Property::ToolTipText:
    widget->setToolTip(fromBytes(control.ToolTipText()));
    break;
  case Property::Visible:
    widget->setVisible(control.Visible());
    break;
  case Property::Enabled:
    widget->setEnabled(control.Enabled());
    break;
  case Property::BackColor:
  case Property::ForeColor:
    applyColors(control, widget);
    break;
  case Property::FontName:
  case Property::FontSize:
  case Property::FontBold:
  case Property::FontItalic:
    applyFont(control, widget);
    break;
  case Property::Value:
  case Property::Min:
  case Property::Max:
  case Property::SmallChange:
  case Property::LargeChange: {
    if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
      const QSignalBlocker quiet(bar);
      const auto whole = [&](Property p) { return static_cast<int>(std::lround(control.number(p))); };
      bar->setRange(std::min(whole(Property::Min), whole(Property::Max)),
                    std::max(whole(Property::Min), whole(Property::Max)));
      bar->setSingleStep(std::max(1, whole(Property::SmallChange)));
      bar->setPageStep(std::max(1, whole(Property::LargeChange)));
      bar->setValue(whole(Property::Value));
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      const QSignalBlocker quiet(box);
      const double value = control.Value();
      box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      const QSignalBlocker quiet(option);
      option->setChecked(control.OptionValue());
    }
    break;
  }
  case Property::Default:
    if (auto* button = qobject_cast<QPushButton*>(widget)) button->setDefault(control.Default());
    break;
  case Property::Style:
  case Property::Picture:
    applyPicture(control, widget);
    break;
  case Property::List:
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const QSignalBlocker quiet(combo);
      combo->clear();
      for (const std::string& entry : control.List()) combo->addItem(fromBytes(entry));
    }
    break;
  case Property::DragMode:
  case Property::AutoRedraw:
  case Property::Checked:
  case Property::Count:
    break;
  }
}

void QtFace::applyControlGeometry(Control& control, QWidget* widget) {
  const double unit = control.form().scalePixels() ? 1.0 : twipsPerPixel_;
  widget->setGeometry(controlRect(control.Left(), control.Top(), control.Width(), control.Height(), unit));
}

void QtFace::applyFont(Control& control, QWidget* widget) {
  if (control.FontName().empty() && control.FontSize() <= 0) return;
  QFont font = widget->font();
  if (!control.FontName().empty()) font.setFamily(fromBytes(control.FontName()));
  if (control.FontSize() > 0) font.setPointSizeF(control.FontSize());
  font.setBold(control.FontBold());
  font.setItalic(control.FontItalic());
  widget->setFont(font);
}

void QtFace::applyColors(Control& control, QWidget* widget) {
  const QPalette base = QApplication::palette(widget);
  QPalette palette = widget->palette();
  if (control.has(Property::BackColor)) {
    const double back = control.number(Property::BackColor);
    // A picture box always paints its colour; other controls hold 0 until the
    // program gives them one, and keep the style's face until then.
    if (control.kind() == ControlKind::PictureBox || back != 0) {
      const QColor color = colorFromValue(back, base);
      palette.setColor(QPalette::Window, color);
      palette.setColor(QPalette::Button, color);
      if (control.kind() != ControlKind::CommandButton) widget->setAutoFillBackground(true);
    }
  }
  if (control.has(Property::ForeColor)) {
    const double fore = control.number(Property::ForeColor);
    if (fore != 0) {
      const QColor color = colorFromValue(fore, base);
      palette.setColor(QPalette::WindowText, color);
      palette.setColor(QPalette::ButtonText, color);
      palette.setColor(QPalette::Text, color);
    }
  }
  widget->setPalette(palette);
}

void QtFace::applyPicture(Control& control, QWidget* widget) {
  const Picture& picture = control.Picture();
  QImage image = imageFromPicture(picture);
  if (image.isNull() && !picture.source.empty()) image.load(fromPath(picture.source));
  const QPixmap pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
  // Pictures are drawn pixel for pixel at 96 dpi and grow with the twips.
  const QSize size(static_cast<int>(std::lround(image.width() * 15.0 / twipsPerPixel_)),
                   static_cast<int>(std::lround(image.height() * 15.0 / twipsPerPixel_)));
  if (auto* button = dynamic_cast<CommandButtonWidget*>(widget)) {
    button->setGraphical(std::lround(control.number(Property::Style)) == 1);
    button->setPicture(pixmap, size);
  } else if (auto* box = dynamic_cast<PictureWidget*>(widget)) {
    box->setPicture(pixmap, size);
  }
}

Qt::WindowFlags QtFace::windowFlagsFor(const FormView& view, bool onTop) const {
  const Form& form = *view.form;
  Qt::WindowFlags flags;
  const Qt::WindowFlags fixedFrame =
      Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (form.border()) {
  case Form::Border::Sizable:
    flags = Qt::Window;
    break;
  case Form::Border::None:
    flags = Qt::Window | Qt::FramelessWindowHint;
    break;
  case Form::Border::FixedToolWindow:
    flags = Qt::Tool | fixedFrame;
    break;
  case Form::Border::FixedDialog:
    flags = Qt::Dialog | fixedFrame;
    break;
  }
  if (!form.showInTaskbar()) flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
  if (onTop) flags |= Qt::WindowStaysOnTopHint;
  if (view.bypassing) flags |= Qt::X11BypassWindowManagerHint;
  return flags;
}

void QtFace::applyWindowFlags(FormView& view) {
  setWindowFlags(view, windowFlagsFor(view, view.form->TopMost()));
}

void QtFace::setWindowFlags(FormView& view, Qt::WindowFlags flags) {
  QWidget* window = view.window;
  // Compared with what was asked before: Qt adds hints of its own.
  if (view.flags && *view.flags == flags) return;
  const Qt::WindowFlags changed = view.flags ? *view.flags ^ flags : ~Qt::WindowFlags();
  view.flags = flags;
  const bool wasVisible = window->isVisible();
  QWindow* handle = window->windowHandle();
  constexpr Qt::WindowFlags kInPlace = Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
  if (!handle || (changed & ~kInPlace)) {
    // Another kind of window: Qt takes it down to make it anew.
    window->setWindowFlags(flags);
    if (wasVisible) {
      placeWindow(view);
      window->show();
      view.placedAt = SteadyClock::now();
    }
    return;
  }
  // The same widget: the stacking hint changes in place, and the window
  // manager takes or leaves a window only as it is mapped.
  const Qt::WindowFlags kept = (window->windowFlags() & ~kInPlace) | (flags & kInPlace);
  window->overrideWindowFlags(kept);
  handle->setFlags(kept);
  if (!changed.testFlag(Qt::X11BypassWindowManagerHint) || !wasVisible) return;
  const bool wasActive = window->isActiveWindow();
  window->hide();
  // A new native window: one the window manager still holds may be taken
  // down by it as it lets it go, after it was shown again.
  handle->destroy();
  placeWindow(view);
  // Shown again without a trip through the event loop, so that it is
  // gone for as short a time as the window system allows.
  window->show();
  view.placedAt = SteadyClock::now();
  if (flags.testFlag(Qt::WindowStaysOnTopHint)) window->raise();
  if (!wasActive) return;
  window->activateWindow();
  // A window manager hands the focus to another window as it lets this one
  // go, a moment later; the window takes it back.
  if (view.bypassing) view.holdFocusUntil = SteadyClock::now() + kHoldFocus;
}

QRect QtFace::outerRect(const FormView& view) const {
  const Form& form = *view.form;
  return QRect(twipsToPixels(form.Left(), twipsPerPixel_), twipsToPixels(form.Top(), twipsPerPixel_),
               std::max(1, twipsToPixels(form.Width(), twipsPerPixel_)),
               std::max(1, twipsToPixels(form.Height(), twipsPerPixel_)));
}

bool QtFace::wantsBypass(const FormView& view) const {
  // Wayland places windows itself; no client can put one off the screen.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  QRegion screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens += screen->geometry();
  if (screens.isEmpty()) return false;
  return !QRegion(outerRect(view)).subtracted(screens).isEmpty();
}

void QtFace::applyFormGeometry(FormView& view) {
  const bool followed = view.form == following_.form;
  // The window is where the user put it; Left and Top only catch up, one
  // after the other.
  if (followed && following_.moved) return;
  // A window the user sized beyond the screen's edge stays with the window
  // manager, which lets the user take it back.
  const bool bypass = followed ? view.bypassing : wantsBypass(view);
  if (bypass != view.bypassing) {
    view.bypassing = bypass;
    applyWindowFlags(view);
  }
  placeWindow(view);
}

void QtFace::placeWindow(FormView& view) {
  QWidget* window = view.window;
  const Form& form = *view.form;
  const QMargins frame = view.margins;
  const QRect outer = outerRect(view);
  // A window is moved by its frame's corner. Around the window manager no
  // frame is drawn, and the inside stays where the frame would hold it.
  QPoint position = outer.topLeft();
  if (view.bypassing)
    position += QPoint(frame.left(), frame.top()) - (window->geometry().topLeft() - window->pos());
  const QSize inside(std::max(1, outer.width() - frame.left() - frame.right()),
                     std::max(1, outer.height() - frame.top() - frame.bottom()));
  const bool fixed =
      form.border() == Form::Border::FixedToolWindow || form.border() == Form::Border::FixedDialog;

  view.applying = true;
  if (window->size() != inside || (fixed && window->minimumSize() != inside)) {
    view.sizes.expect(inside);
    if (fixed)
      window->setFixedSize(inside);
    else
      window->resize(inside);
  }
  if (window->pos() != position) {
    view.positions.expect(position);
    view.placedAt = SteadyClock::now();
    window->move(position);
  }
  view.applying = false;
}

void QtFace::applyVisibility(FormView& view) {
  QWidget* window = view.window;
  const Form& form = *view.form;
  if (form.Visible() == window->isVisible()) return;
  if (!form.Visible()) {
    window->hide();
    return;
  }
  applyFormGeometry(view);
  view.placedAt = SteadyClock::now();
  if (form.WindowState() == 1)
    window->showMinimized();
  else if (form.WindowState() == 2)
    window->showMaximized();
  else
    window->show();
  if (form.WindowState() != 1) {
    window->raise();
    window->activateWindow();
  }
}

void QtFace::applyWindowState(FormView& view) {
  QWidget* window = view.window;
  const int state = view.form->WindowState();
  const Qt::WindowStates wanted = state == 1   ? Qt::WindowMinimized
                                  : state == 2 ? Qt::WindowMaximized
                                               : Qt::WindowNoState;
  const Qt::WindowStates mask = Qt::WindowMinimized | Qt::WindowMaximized;
  if ((window->windowState() & mask) == wanted) return;
  window->setWindowState((window->windowState() & ~mask) | wanted);
}

void QtFace::applyFormColor(FormView& view) {
  QWidget* window = view.window;
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, colorFromValue(view.form->BackColor(), QApplication::palette(window)));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
}

void QtFace::toControlUnits(const Form& form, QPointF pixels, double& x, double& y) const {
  const double unit = form.scalePixels() ? 1.0 : twipsPerPixel_;
  x = pixels.x() * unit;
  y = pixels.y() * unit;
}

// ---------------------------------------------------------------- input to handlers

bool QtFace::filter(QObject* watched, QEvent* event) {
  const auto it = bindings_.constFind(watched);
  if (it == bindings_.cend()) return false;
  const Binding binding = *it;
  FormView* view = viewOf(*binding.form);
  if (!view) return false;
  const QEvent::Type type = event->type();
  if (isInputEvent(type) && ended()) {
    event->ignore();
    return true;
  }
  auto* widget = static_cast<QWidget*>(watched);
  if (!binding.control) return windowEvent(*view, event);
  if (isInputEvent(type) && !binding.control->Enabled()) {
    // As on the platform the bar was made for, the mouse on a disabled
    // control is the mouse on its form: a click on the disabled buttons of a
    // bar shaded to the top restores it.
    if (isMouseEvent(type)) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      QMouseEvent onForm(type, widget->mapTo(view->window, mouse->position()), mouse->scenePosition(),
                         mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
      mouseEvent(*binding.form, nullptr, view->window, &onForm);
    }
    event->ignore();
    return true;
  }
  if (isMouseEvent(type)) return mouseEvent(*binding.form, binding.control, widget, event);
  if (isDragEvent(type)) return dragEvent(*binding.form, binding.control, widget, event);
  return false;
}

bool QtFace::windowEvent(FormView& view, QEvent* event) {
  Form& form = *view.form;
  QWidget* window = view.window;
  switch (event->type()) {
  case QEvent::Close: {
    // The window goes with the form: unloading runs Form_Unload.
    event->ignore();
    if (ended()) return true;
    const bool mainForm = &form == mainForm_;
    form.Unload();
    if (mainForm) QCoreApplication::exit(0);
    return true;
  }
  case QEvent::Resize:
    if (!view.applying && !ended() && !updateMargins(view)) userResized(view);
    return false;
  case QEvent::Move:
    if (!view.applying && !ended() && !updateMargins(view)) userMoved(view);
    return false;
  case QEvent::Show:
    updateMargins(view);
    return false;
  case QEvent::WindowDeactivate:
    if (view.bypassing && SteadyClock::now() < view.holdFocusUntil) {
      QPointer<QWidget> alive(window);
      // Unless one of the program's own windows took it.
      QTimer::singleShot(0, router_.get(), [alive] {
        if (alive && alive->isVisible() && !QApplication::activeWindow()) alive->activateWindow();
      });
    }
    return false;
  case QEvent::WindowStateChange: {
    if (ended()) return false;
    const Qt::WindowStates states = window->windowState();
    const int state = states.testFlag(Qt::WindowMinimized) ? 1 : states.testFlag(Qt::WindowMaximized) ? 2 : 0;
    if (state != form.WindowState()) form.setWindowState(state);
    return false;
  }
  default:
    break;
  }
  if (isMouseEvent(event->type())) return mouseEvent(form, nullptr, window, event);
  if (isDragEvent(event->type())) return dragEvent(form, nullptr, window, event);
  return false;
}

bool QtFace::updateMargins(FormView& view) {
  QWidget* window = view.window;
  if (!window->isVisible()) return false;
  if (view.bypassing) {
    // No frame is drawn around it, and it keeps the one it had, to have it
    // again; its inside goes where that frame would hold it.
    placeWindow(view);
    return true;
  }
  const QRect inside = window->geometry();
  const QRect outer = window->frameGeometry();
  const QMargins frame(inside.left() - outer.left(), inside.top() - outer.top(),
                       outer.right() - inside.right(), outer.bottom() - inside.bottom());
  if (frame == view.margins) return false;
  // Mapped again but not framed yet: the frame it had comes back.
  if (frame.isNull() && view.form->border() != Form::Border::None &&
      SteadyClock::now() - view.placedAt < kEchoLifetime)
    return false;
  view.margins = frame;
  applyFormGeometry(view);
  return true;
}

void QtFace::userResized(FormView& view) {
  QWidget* window = view.window;
  if (!window->isVisible()) return;
  const QSize inside = window->size();
  if (view.sizes.matches(inside)) return;
  Form& form = *view.form;
  const Following following(following_, form, false);
  const int outerWidth = inside.width() + view.margins.left() + view.margins.right();
  const int outerHeight = inside.height() + view.margins.top() + view.margins.bottom();
  // Each setter raises Form_Resize, which may change the window again.
  if (outerWidth != twipsToPixels(form.Width(), twipsPerPixel_)) form.setWidth(outerWidth * twipsPerPixel_);
  if (!form.Loaded()) return;
  if (outerHeight != twipsToPixels(form.Height(), twipsPerPixel_))
    form.setHeight(outerHeight * twipsPerPixel_);
}

void QtFace::userMoved(FormView& view) {
  QWidget* window = view.window;
  if (!window->isVisible()) return;
  const QPoint position = window->pos();
  if (view.positions.matches(position)) return;
  // No one but the program moves a window around the window manager, and
  // a window manager answering the program's placement (pulling the window
  // back on screen, keeping its title bar visible) moves nothing the
  // program holds: Left and Top stay as the program set them.
  if (view.bypassing || SteadyClock::now() - view.placedAt < kEchoLifetime) return;
  Form& form = *view.form;
  const Following following(following_, form, true);
  // A move raises no event: only Left and Top follow the window.
  if (position.x() != twipsToPixels(form.Left(), twipsPerPixel_)) form.setLeft(position.x() * twipsPerPixel_);
  if (position.y() != twipsToPixels(form.Top(), twipsPerPixel_)) form.setTop(position.y() * twipsPerPixel_);
}

bool QtFace::mouseEvent(Form& form, Control* control, QWidget* widget, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const std::string prefix = control ? control->name() : std::string("Form");
  const bool reportOnly = !control || !widgetTakesMouse(control->kind());
  EventArgs args;
  args.index = control ? control->index() : -1;
  args.shift = shiftState(mouse->modifiers());
  toControlUnits(form, mouse->position(), args.x, args.y);

  // Automatic drag mode: a left press drags the control, and the control
  // reports no mouse events at all.
  if (control && control->DragMode() == 1) {
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
      startControlDrag(*control, widget, mouse->position().toPoint());
    return true;
  }

  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    args.button = mouseButton(mouse->button());
    if (args.button == 0) return false;
    pressedWidget_ = widget;
    pressedButton_ = args.button;
    form.raise(prefix + "_MouseDown", args);
    return reportOnly;
  }
  case QEvent::MouseButtonRelease: {
    args.button = mouseButton(mouse->button());
    if (args.button == 0) return false;
    const bool samePress = pressedWidget_ == widget && pressedButton_ == args.button;
    pressedWidget_ = nullptr;
    QPointer<QWidget> alive(widget);
    form.raise(prefix + "_MouseUp", args);
    // Buttons click through their own signal, the others here with the left
    // or right button.
    if (reportOnly && samePress && args.button != kMiddleButton && alive && !ended() &&
        widget->rect().contains(mouse->position().toPoint()) && form.Loaded() &&
        (!control || control->Enabled())) {
      EventArgs click;
      click.index = args.index;
      form.raise(prefix + "_Click", click);
    }
    return reportOnly;
  }
  case QEvent::MouseMove:
    args.button = mouseButtons(mouse->buttons());
    form.raise(prefix + "_MouseMove", args);
    return reportOnly;
  default:
    return false;
  }
}

void QtFace::raiseClick(QWidget* widget) {
  if (ended()) return;
  const auto it = bindings_.constFind(widget);
  if (it == bindings_.cend() || !it->control) return;
  Form& form = *it->form;
  Control& control = *it->control;
  if (!control.Enabled()) return;
  if (control.kind() == ControlKind::CheckBox) {
    // A click checks an unchecked or greyed box and clears a checked one.
    control.setValue(control.Value() == 1 ? 0 : 1);
    applyControl(control, widget, Property::Value);
  } else if (control.kind() == ControlKind::OptionButton) {
    control.setOptionValue(true);
    applyControl(control, widget, Property::Value);
  }
  EventArgs args;
  args.index = control.index();
  form.raise(control.name() + "_Click", args);
}

Control* QtFace::dragSource(const QMimeData* mime) const {
  if (!mime || !mime->hasFormat(kControlMimeType)) return nullptr;
  const QList<QByteArray> fields = mime->data(kControlMimeType).split('\n');
  if (fields.size() != 4) return nullptr;
  // Only controls of this program's own forms; another copy's drag is data.
  if (fields[0].toLongLong() != QCoreApplication::applicationPid()) return nullptr;
  Form* form = forms_.find(fields[1].toStdString());
  if (!form || !form->Loaded() || !viewOf(*form)) return nullptr;
  bool ok = false;
  const int index = fields[3].toInt(&ok);
  return ok ? form->find(fields[2].toStdString(), index) : nullptr;
}

QMimeData* QtFace::controlDragData(const Control& control) {
  QByteArray payload = QByteArray::number(QCoreApplication::applicationPid());
  payload += '\n' + QByteArray::fromStdString(control.form().name()) + '\n' +
             QByteArray::fromStdString(control.name()) + '\n' + QByteArray::number(control.index());
  auto* mime = new QMimeData;
  mime->setData(kControlMimeType, payload);
  return mime;
}

void QtFace::startControlDrag(Control& control, QWidget* widget, QPoint hotSpot) {
  QPointer<QDrag> drag = new QDrag(router_.get());
  drag->setMimeData(controlDragData(control));
  drag->setPixmap(widget->grab());
  drag->setHotSpot(hotSpot);
  drag->exec(Qt::MoveAction, Qt::MoveAction);
  if (drag) drag->deleteLater();
}

bool QtFace::dragEvent(Form& form, Control* control, QWidget* widget, QEvent* event) {
  const std::string prefix = control ? control->name() : std::string("Form");
  EventArgs args;
  args.index = control ? control->index() : -1;

  if (event->type() == QEvent::DragLeave) {
    if (dragTarget_ != widget) return true;
    dragTarget_ = nullptr;
    args.state = 1;
    Control* source = dragInternal_ ? dragSource(&dragMime_) : nullptr;
    if (dragInternal_) {
      if (!source) return true;
      args.source = source;
      form.raise(prefix + "_DragOver", args);
    } else {
      DropData data = dropDataFrom(&dragMime_);
      args.data = &data;
      form.raise(prefix + "_OLEDragOver", args);
    }
    return true;
  }

  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* mime = drop->mimeData();
  Control* source = dragSource(mime);
  const bool internal = source != nullptr;
  const std::string over = prefix + (internal ? "_DragOver" : "_OLEDragOver");
  const std::string dropped = prefix + (internal ? "_DragDrop" : "_OLEDragDrop");
  if (!form.handler(over) && !form.handler(dropped)) {
    drop->ignore();
    return true;
  }
  if (internal) {
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
  } else {
    drop->acceptProposedAction();
  }
  toControlUnits(form, drop->position(), args.x, args.y);
  args.button = mouseButtons(drop->buttons());
  args.shift = shiftState(drop->modifiers());
  args.effect = dropEffect(drop->proposedAction());
  DropData data;
  if (internal) {
    args.source = source;
  } else {
    data = dropDataFrom(mime);
    args.data = &data;
  }

  if (event->type() == QEvent::Drop) {
    dragTarget_ = nullptr;
    form.raise(dropped, args);
    return true;
  }
  args.state = event->type() == QEvent::DragEnter ? 0 : 2;
  if (event->type() == QEvent::DragEnter) {
    // What is dragged, for the leave that carries no data.
    dragTarget_ = widget;
    dragInternal_ = internal;
    dragMime_.clear();
    if (mime) {
      for (const QString& format : mime->formats()) dragMime_.setData(format, mime->data(format));
    }
  }
  form.raise(over, args);
  return true;
}

// ---------------------------------------------------------------- menus

namespace {

void addMenuItems(QMenu& menu, const Control& parent, std::vector<std::pair<QAction*, Control*>>& actions) {
  for (Control* item : parent.items()) {
    if (!item->Visible()) continue;
    if (item->Caption() == "-") {
      menu.addSeparator();
      continue;
    }
    if (!item->items().empty()) {
      QMenu* submenu = menu.addMenu(fromBytes(item->Caption()));
      submenu->setEnabled(item->Enabled());
      addMenuItems(*submenu, *item, actions);
      continue;
    }
    QAction* action = menu.addAction(fromBytes(item->Caption()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    actions.emplace_back(action, item);
  }
}

} // namespace

void QtFace::popup(Form& form, Control& menu) {
  if (ended()) return;
  const FormView* before = viewOf(form);
  if (!before) return;
  const std::uint64_t generation = before->generation;
  QMenu shown;
  std::vector<std::pair<QAction*, Control*>> actions;
  addMenuItems(shown, menu, actions);
  if (actions.empty()) return;
  QAction* chosen = shown.exec(QCursor::pos());
  if (!chosen || ended()) return;
  // The menu's loop may have run an unload; its items went with the form.
  const FormView* after = viewOf(form);
  if (!after || after->generation != generation) return;
  const auto found =
      std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.first == chosen; });
  if (found == actions.end()) return;
  EventArgs args;
  args.index = found->second->index();
  form.raise(found->second->name() + "_Click", args);
}

} // namespace qb
