// Writes what it was started with to the file named by QUILLBAY_ARGUMENTS_OUT:
// its working folder, then each argument as the C runtime split its command
// line, each in UTF-8 and followed by a NUL. Written to a temporary name and
// then renamed, so that a reader never sees half of it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  if (length > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* target = _wgetenv(L"QUILLBAY_ARGUMENTS_OUT");
  if (!target) return 2;
  wchar_t folder[MAX_PATH * 4] = {};
  ::GetCurrentDirectoryW(MAX_PATH * 4, folder);
  std::string record = utf8(folder);
  record += '\0';
  for (int i = 1; i < argc; ++i) {
    record += utf8(argv[i]);
    record += '\0';
  }
  const std::wstring partial = std::wstring(target) + L".part";
  FILE* file = _wfopen(partial.c_str(), L"wb");
  if (!file) return 3;
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
  return ::MoveFileExW(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
