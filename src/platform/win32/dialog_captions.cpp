/*
 * Makes the captions of labels and buttons fit their controls. For each child of a dialog,
 * dialogCaptionLayout finds the text's area and DrawText flags, fitCaption picks a smaller font or
 * a shortened text, and a shortened caption's whole text becomes a tooltip. A shortened label is
 * made owner-drawn, with its shown text and flags kept in cut_ and pointed to by window
 * properties, which is where draw, dialogCaptionLayout and shownDialogCaption read them. A
 * shortened button simply gets the shorter text. Fonts of other sizes are made once per pixel
 * height and are deleted with the DialogCaptions, so it must outlive the controls that use them.
 */
#include "platform/win32/dialog_captions.h"

#include <commctrl.h>

#include "platform/win32/text_fit.h"

namespace qb {

namespace {

// The room a check box's or option button's mark and the gap after it take
// at 96 dpi, and the edge and focus frame around a push button's caption.
constexpr int kMarkPixels = 20;
// Scaled with MulDiv: at 144 dpi, the 20-pixel mark takes 30 pixels and the 4-pixel margin takes
// 6.
constexpr int kPushMarginPixels = 4;
// Where a label cut short keeps what it shows.
constexpr wchar_t kShownProperty[] = L"QuillbayShownCaption";
// The flags are stored as the property's handle value itself, not behind a pointer.
constexpr wchar_t kFlagsProperty[] = L"QuillbayShownFlags";

// Case-insensitive; class names longer than the 15-character buffer are cut off and never match.
bool isClass(HWND control, const wchar_t* name) {
  wchar_t kind[16] = {};
  ::GetClassNameW(control, kind, 16);
  return lstrcmpiW(kind, name) == 0;
}

std::wstring windowText(HWND control) {
  // One extra character for the terminator; the string is then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

int screenDpi() {
  const HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi;
}

} // namespace

// Fills `flags` and `area` with how DrawText would lay out the control's caption; false for
// classes and styles that are not measured, such as images or group boxes.
bool dialogCaptionLayout(HWND control, UINT& flags, RECT& area) {
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
  ::GetClientRect(control, &area);
  const int dpi = screenDpi();
  if (isClass(control, L"Static")) {
    // A label cut short draws as it was made to.
    if (::GetPropW(control, kShownProperty)) {
      // Once cut, the label's style is owner-draw, so its flags can no longer be read from the
      // style.
      flags = static_cast<UINT>(reinterpret_cast<UINT_PTR>(::GetPropW(control, kFlagsProperty)));
      return true;
    }
    const DWORD type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return false;
    // Centred in its height, a label's text keeps one line.
    const UINT lines = (style & SS_CENTERIMAGE) ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK;
    const UINT alignment = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // Tabs are expanded, and "&" marks are kept as literal characters only when the label asks for
    // SS_NOPREFIX.
    flags = DT_EXPANDTABS | lines | alignment | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    return true;
  }
  if (!isClass(control, L"Button")) return false;
  const DWORD type = style & BS_TYPEMASK;
  const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    const int margin = ::MulDiv(kPushMarginPixels, dpi, 96);
    ::InflateRect(&area, -margin, -margin);
    flags = DT_CENTER | lines;
  } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
             type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    area.left += ::MulDiv(kMarkPixels, dpi, 96);
    flags = lines;
  } else {
    return false;
  }
  // A control too small for its margins or mark gets an empty area rather than a negative one.
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  return true;
}

std::wstring shownDialogCaption(HWND control) {
  // The shortened text for a label that fit cut short; otherwise the window's text, which for a
  // shortened button is already the short one.
  if (const auto* shown = static_cast<const std::wstring*>(::GetPropW(control, kShownProperty)))
    return *shown;
  return windowText(control);
}

DialogCaptions::~DialogCaptions() {
  // Only fonts made by fontOfHeight are stored here; each control's own font is never deleted.
  for (const auto& [pixels, font] : fonts_) ::DeleteObject(font);
}

HFONT DialogCaptions::fontOfHeight(const LOGFONTW& like, int pixels) {
  // The map entry is created empty on the first request, and the font is made then.
  HFONT& font = fonts_[pixels];
  if (!font) {
    LOGFONTW sized = like;
    sized.lfHeight = -pixels;
    // A zero width lets the font's width follow its new height.
    sized.lfWidth = 0;
    font = ::CreateFontIndirectW(&sized);
  }
  return font;
}

void DialogCaptions::addTip(HWND dialog, HWND control, const std::wstring& tip) {
  // One tooltip control serves every control of the dialog and is created on the first tip.
  if (!tooltips_) {
    tooltips_ = ::CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN));
  }
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tool is the control window itself, and subclassing it lets the tooltip see its mouse
  // messages without any relaying.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(tip.c_str());
  ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void DialogCaptions::fit(HWND dialog) {
  const HDC dc = ::GetDC(dialog);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
    UINT flags = 0;
    RECT area{};
    if (!dialogCaptionLayout(control, flags, area)) continue;
    const std::wstring caption = windowText(control);
    LOGFONTW font{};
    const auto own = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    // Controls with no caption, no font of their own or an unreadable font are left as they are.
    if (caption.empty() || !own || !::GetObjectW(own, sizeof font, &font)) continue;
    const HGDIOBJ before = ::SelectObject(dc, own);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, before);
    // A negative lfHeight is already the character height; otherwise the internal leading is taken
    // from the cell height, so both cases compare in character pixels.
    const int pixels = font.lfHeight < 0 ? -font.lfHeight : metrics.tmHeight - metrics.tmInternalLeading;
    const CaptionFit fit =
        fitCaption(dc, caption, pixels, dpi, SIZE{area.right - area.left, area.bottom - area.top}, flags,
                   [&](int size) { return size == pixels ? own : fontOfHeight(font, size); });
    // Only a size different from the own font's size needs one of the made fonts.
    if (fit.pixels != pixels)
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontOfHeight(font, fit.pixels)), TRUE);
    if (!fit.shortened) continue;
    // The tooltip shows the caption without its "&" access-key marks unless they are literal text.
    const std::wstring whole = (flags & DT_NOPREFIX) ? caption : withoutAccessKeys(caption);
    if (isClass(control, L"Static")) {
      // Drawn by the dialog: the window keeps the whole caption, which names
      // the field after it and holds its access key. It hears the mouse for
      // the tooltip.
      Cut& kept = cut_[control] = Cut{fit.shown, whole, flags};
      ::SetPropW(control, kShownProperty, &kept.shown);
      ::SetPropW(control, kFlagsProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(flags)));
      // Owner-draw makes the dialog's draw method paint the label, and SS_NOTIFY lets it receive
      // the mouse for the tooltip.
      const auto style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
      ::SetWindowLongPtrW(control, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_OWNERDRAW | SS_NOTIFY);
      addTip(dialog, control, kept.whole);
    } else {
      ::SetWindowTextW(control, fit.shown.c_str());
      // The button's window text becomes the short text, so the whole caption survives only in
      // cut_.
      addTip(dialog, control, cut_[control].whole = whole);
    }
    ::InvalidateRect(control, nullptr, TRUE);
  }
  ::ReleaseDC(dialog, dc);
}

bool DialogCaptions::draw(const DRAWITEMSTRUCT& item) const {
  if (item.CtlType != ODT_STATIC) return false;
  const auto found = cut_.find(item.hwndItem);
  if (found == cut_.end()) return false;
  RECT area = item.rcItem;
  // The parent's WM_CTLCOLORSTATIC answer gives the same background an ordinary label would get,
  // with the button face colour when the parent returns no brush.
  const HWND dialog = ::GetParent(item.hwndItem);
  auto brush =
      reinterpret_cast<HBRUSH>(::SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(item.hDC),
                                              reinterpret_cast<LPARAM>(item.hwndItem)));
  ::FillRect(item.hDC, &area, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(item.hDC, TRANSPARENT);
  // Enabled labels keep the text colour the parent's colour message set in the DC.
  if (!::IsWindowEnabled(item.hwndItem)) ::SetTextColor(item.hDC, ::GetSysColor(COLOR_GRAYTEXT));
  const HGDIOBJ before =
      ::SelectObject(item.hDC, reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  ::DrawTextW(item.hDC, found->second.shown.c_str(), -1, &area, found->second.flags);
  ::SelectObject(item.hDC, before);
  // True tells the caller this item was painted here; false leaves any other item to its own
  // drawing.
  return true;
}

} // namespace qb
