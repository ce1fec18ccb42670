/*
 * Builds an extended dialog template word by word in memory and runs it as a modal dialog box. The
 * constructor writes the header, each add appends one item and raises the header's item count, and
 * run hands the words to DialogBoxIndirectParamW with runningProcedure in front of the caller's
 * procedure. runningProcedure fits the captions at WM_INITDIALOG, draws the labels cut short,
 * answers WM_GETOBJECT for the client with an object whose role is dialog, and passes everything
 * else on with the caller's parameter.
 */
#include "platform/win32/dialog_layout.h"

#include <oleacc.h>

#include "platform/win32/accessible_objects.h"
#include "platform/win32/dialog_captions.h"
#include "platform/win32/text.h"
#include "platform/win32/user_catalog.h"

namespace qb {

namespace {

// The index of the item count in the header: the version and signature take words 0 and 1, and
// help id, extended style and style take two words each, words 2 to 7.
constexpr std::size_t kItemCount = 8; // the word that counts the items
constexpr WORD kFontPoints = 8;

void pushDword(std::vector<WORD>& words, DWORD value) {
  words.push_back(LOWORD(value));
  words.push_back(HIWORD(value));
}

// The system's object for a dialog laid out here, read as a dialog under
// every system, which not every one does for a window of its dialog class.
class DialogAccessible final : public ForwardingAccessible {
public:
  using ForwardingAccessible::ForwardingAccessible;

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!isSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_DIALOG;
    return S_OK;
  }
};

// Gives zero when the standard object cannot be made, so the caller lets the message go on to the
// dialog's procedure.
LRESULT dialogObject(HWND dialog, WPARAM wParam) {
  IAccessible* standard = nullptr;
  if (FAILED(onDemand::CreateStdAccessibleObject(dialog, OBJID_CLIENT, __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(&standard))) ||
      !standard)
    return 0;
  auto* object = new DialogAccessible(standard);
  const LRESULT answer =
      onDemand::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
  // LresultFromObject keeps its own reference to the object, so this function gives back the one
  // it had.
  object->Release();
  return answer;
}

// The dialog's own procedure and its parameter, while it runs, and its
// captions fitted to their places.
struct Running {
  DLGPROC procedure;
  LPARAM parameter;
  // The captions are fitted at WM_INITDIALOG and asked to draw at each WM_DRAWITEM, and they hold
  // their fonts and tooltip for as long as the dialog runs.
  DialogCaptions captions;
};
constexpr wchar_t kRunningProperty[] = L"QuillbayDialogRunning";

// Apart from WM_GETOBJECT, messages that come before WM_INITDIALOG find no property and get FALSE.
// From WM_INITDIALOG on, each message goes to the caller's procedure, with WM_INITDIALOG's lParam
// swapped for the caller's parameter.
INT_PTR CALLBACK runningProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* running = reinterpret_cast<Running*>(lParam);
    ::SetPropW(dialog, kRunningProperty, running);
    // Fitting happens once, before the caller's procedure sees WM_INITDIALOG, so any text it sets
    // there is not fitted.
    running->captions.fit(dialog);
    return running->procedure(dialog, message, wParam, running->parameter);
  }
  auto* running = static_cast<Running*>(::GetPropW(dialog, kRunningProperty));
  if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
    if (const LRESULT answer = dialogObject(dialog, wParam)) {
      ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
      return TRUE;
    }
  }
  if (message == WM_DRAWITEM && running &&
      running->captions.draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)))
    return TRUE;
  // The property goes with the window, but the procedure still gets WM_NCDESTROY below, because
  // running stays valid until run returns.
  if (message == WM_NCDESTROY) ::RemovePropW(dialog, kRunningProperty);
  return running ? running->procedure(dialog, message, wParam, lParam) : FALSE;
}

} // namespace

// Header order: version, signature, help id, extended style, style, item count, x, y, width,
// height, menu, class and title, then the font fields, which are present because DS_SHELLFONT
// includes DS_SETFONT. x and y stay 0 because DS_CENTER places the dialog.
DialogLayout::DialogLayout(const std::wstring& title, short width, short height) {
  // The extended template: only with it does "MS Shell Dlg" become the
  // system's own dialog font.
  words_.push_back(1);      // version
  words_.push_back(0xFFFF); // extended
  pushDword(words_, 0);     // help id
  pushDword(words_, 0);     // extended style
  pushDword(words_, DS_MODALFRAME | DS_SHELLFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  words_.push_back(0); // items, counted as they come
  for (const short value : {short{0}, short{0}, width, height}) words_.push_back(static_cast<WORD>(value));
  words_.push_back(0); // no menu
  words_.push_back(0); // the standard dialog class
  text(title);
  words_.push_back(kFontPoints);
  words_.push_back(FW_NORMAL);
  words_.push_back(MAKEWORD(FALSE, DEFAULT_CHARSET)); // not italic
  text(L"MS Shell Dlg");
}

void DialogLayout::text(const std::wstring& text) {
  for (const wchar_t c : text) words_.push_back(static_cast<WORD>(c));
  words_.push_back(0);
}

// Each item must start on a DWORD boundary: with 31 words written (62 bytes), one zero word makes
// it 64.
void DialogLayout::align() {
  if (words_.size() % 2) words_.push_back(0);
}

void DialogLayout::add(Kind kind, WORD id, const std::wstring& caption, DWORD style, short x, short y,
                       short width, short height) {
  align();
  pushDword(words_, 0); // help id
  pushDword(words_, 0); // extended style
  pushDword(words_, style | WS_CHILD | WS_VISIBLE);
  for (const short value : {x, y, width, height}) words_.push_back(static_cast<WORD>(value));
  pushDword(words_, id);
  words_.push_back(0xFFFF);
  words_.push_back(static_cast<WORD>(kind));
  text(caption);
  words_.push_back(0); // no creation data
  // The dialog manager reads exactly as many items as the header counts, so this must match the
  // items written.
  ++words_[kItemCount];
}

INT_PTR DialogLayout::run(HWND owner, DLGPROC procedure, LPARAM parameter) const {
  // This object lives on this frame while DialogBoxIndirectParamW runs its modal loop, which
  // outlasts every message the dialog gets.
  Running running{procedure, parameter, {}};
  return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr),
                                   reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()), owner, runningProcedure,
                                   reinterpret_cast<LPARAM>(&running));
}

void tellRefusal(HWND owner, const std::wstring& text) {
  ::MessageBoxW(owner, text.c_str(), kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
}

// GetWindowTextLengthW may count more than GetWindowTextW copies, so the string is cut to what was
// read; a missing control gives an empty string.
std::wstring controlText(HWND dialog, int id) {
  const HWND control = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = ::GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
  return text;
}

// On a refusal, `typed` keeps its old value and the field gets the focus back.
bool takeTyped(HWND dialog, int id, std::string& typed, const Catalog& catalog) {
  const auto held = narrowHeld(controlText(dialog, id));
  if (!held) {
    tellRefusal(
        dialog,
        shownText(catalog, trLater("The text holds characters that this system's code page cannot hold.")));
    ::SetFocus(::GetDlgItem(dialog, id));
    return false;
  }
  typed = *held;
  return true;
}

} // namespace qb
