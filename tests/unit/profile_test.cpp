/*
 * Checks the profile store against tables of cases, each traced through both of its ways in. Every
 * read case runs through readFromBytes on the raw text and through read on a file holding the same
 * bytes, so the two must agree. Every write case is applied twice: once write by write with a
 * fresh store, and once inside a ProfileBatch on a second file, and both files must end byte for
 * byte alike. Further tests check that failed writes leave the folder untouched, that file modes
 * and links survive, and that the tables can be saved as fuzzer seeds through
 * test::encodeProfileInput.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/files.h"
#include "support/profile_input.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::fileBytes;
using test::putFileBytes;
using test::statOf;
using test::TempFolder;

// A file's bytes, or a mark for a folder.
std::string contentOf(const std::string& path) {
  // Lets the failed-write test snapshot every entry alike, including the folder made in the
  // "target is a folder" case, which cannot be read as a file.
  return fs::is_directory(path) ? std::string("<folder>") : fileBytes(path);
}

// ---------------------------------------------------------------- reading

struct ReadCase {
  std::string_view name;
  std::optional<std::string_view> file; // nullopt: no file at all
  std::string_view section;
  std::string_view key;
  std::string_view defaultValue;
  // Counts room for a terminator: the buffer cases show a size of 4 yields at most 3 bytes, and 0
  // or 1 yield an empty result.
  std::size_t buffer;
  std::string_view expected;
};

// Each row is a whole rule on its own. For example, "cut before a character" has a buffer of 5,
// which allows 4 bytes: "ab" plus the first byte of the three-byte euro sign. Because that byte
// cannot stand alone, the result backs off to "ab". In "quotes removed before cutting", "\"abcd\""
// is first unquoted to "abcd" and then cut to 2 bytes, "ab".
const ReadCase readCases[] = {
    // Line ends.
    {"crlf", "[A]\r\nk=v\r\n", "A", "k", "d", 128, "v"},
    {"lf", "[A]\nk=v\n", "A", "k", "d", 128, "v"},
    {"cr", "[A]\rk=v\rj=w", "A", "j", "d", 128, "w"},
    {"lf then cr are two ends", "[A]\n\rk=v", "A", "k", "d", 128, "v"},
    {"cr does not stay in the value", "[A]\rk=v\r", "A", "k", "d", 128, "v"},
    // Section headers.
    {"indented header", " \t\v[A]\r\nk=v", "A", "k", "d", 128, "v"},
    {"header name trimmed of blanks", "[ \tA\v ]\r\nk=v", "A", "k", "d", 128, "v"},
    {"text after the bracket ignored", "[A] j=1\r\nk=v", "A", "j", "d", 128, "d"},
    {"header without closing bracket", "[A\r\nk=v", "A", "k", "d", 128, "v"},
    {"empty section name", "[]\r\nk=v", "", "k", "d", 128, "v"},
    {"header not first on its line", "x[A]\r\nk=v", "A", "k", "d", 128, "d"},
    {"lines before the first header", "k=v\r\n[A]\r\n", "A", "k", "d", 128, "d"},
    {"key stays in its section", "[A]\r\nk=1\r\n[B]\r\nj=2", "A", "j", "d", 128, "d"},
    // Comments and key lines.
    {"comment line", "[A]\r\n;k=v\r\nk=w", "A", "k", "d", 128, "w"},
    {"indented comment", "[A]\r\n \t;k=v", "A", "k", "d", 128, "d"},
    {"semicolon inside a value", "[A]\r\nk=v ;w", "A", "k", "d", 128, "v ;w"},
    {"hash is text", "[A]\r\n#k=v", "A", "#k", "d", 128, "v"},
    {"split at the first equals", "[A]\r\nk=a=b", "A", "k", "d", 128, "a=b"},
    {"key trimmed of spaces and tabs", "[A]\r\n \tk \t=v", "A", "k", "d", 128, "v"},
    {"key keeps a vertical tab", "[A]\r\n\vk=v", "A", "k", "d", 128, "d"},
    {"value trimmed of blanks", "[A]\r\nk= \t\vv x\v\t ", "A", "k", "d", 128, "v x"},
    {"line without equals", "[A]\r\nk\r\nk=v", "A", "k", "d", 128, "v"},
    {"present but empty", "[A]\r\nk=\r\n", "A", "k", "d", 128, ""},
    {"empty key name", "[A]\r\n=v\r\n", "A", "", "d", 128, "v"},
    // Name matching.
    {"names ignore ascii case", "[Options]\r\nWindowLeft=5", "OPTIONS", "windowleft", "d", 128, "5"},
    {"caller names lose spaces", "[A]\r\nk=v", "  A ", " k  ", "d", 128, "v"},
    {"caller names keep tabs", "[A]\r\nk=v", "\tA", "k", "d", 128, "d"},
    {"no folding beyond ascii", "[\xC3\x89]\r\nk=v", "\xC3\xA9", "k", "d", 128, "d"},
    {"first section wins", "[A]\r\nk=1\r\n[a]\r\nk=2", "A", "k", "d", 128, "1"},
    {"later copy ignored whole", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nj=3", "A", "j", "d", 128, "d"},
    {"later copy right after", "[A]\r\nk=1\r\n[a]\r\nj=3", "A", "j", "d", 128, "d"},
    {"first key wins", "[A]\r\nk=1\r\nK=2", "A", "K", "d", 128, "1"},
    // Quotes.
    {"double quotes", "[A]\r\nk=\"v w\"", "A", "k", "d", 128, "v w"},
    {"single quotes", "[A]\r\nk='v'", "A", "k", "d", 128, "v"},
    {"quotes after trimming", "[A]\r\nk= \" v \" ", "A", "k", "d", 128, " v "},
    {"one pair only", "[A]\r\nk=\"\"x\"\"", "A", "k", "d", 128, "\"x\""},
    {"mismatched quotes", "[A]\r\nk=\"v'", "A", "k", "d", 128, "\"v'"},
    {"lone quote", "[A]\r\nk=\"", "A", "k", "d", 128, "\""},
    {"empty quotes", "[A]\r\nk=''", "A", "k", "d", 128, ""},
    {"inner quote only", "[A]\r\nk=a\"b\"", "A", "k", "d", 128, "a\"b\""},
    // Buffer sizes.
    {"fits", "[A]\r\nk=abcdef", "A", "k", "d", 7, "abcdef"},
    {"cut to buffer less one", "[A]\r\nk=abcdef", "A", "k", "d", 4, "abc"},
    {"buffer of one", "[A]\r\nk=abcdef", "A", "k", "d", 1, ""},
    {"buffer of zero", "[A]\r\nk=abcdef", "A", "k", "d", 0, ""},
    {"quotes removed before cutting", "[A]\r\nk=\"abcd\"", "A", "k", "d", 3, "ab"},
    // Defaults.
    {"missing file", std::nullopt, "A", "k", "dflt", 128, "dflt"},
    {"empty file", "", "A", "k", "dflt", 128, "dflt"},
    {"missing section", "[B]\r\nk=v", "A", "k", "dflt", 128, "dflt"},
    {"missing key", "[A]\r\nj=v", "A", "k", "dflt", 128, "dflt"},
    {"default loses trailing spaces", "[A]\r\n", "A", "k", "  d e  ", 128, "  d e"},
    {"default keeps a trailing tab", "[A]\r\n", "A", "k", "d\t", 128, "d\t"},
    {"default is not unquoted", "[A]\r\n", "A", "k", "\"d\"", 128, "\"d\""},
    {"default cut to buffer", std::nullopt, "A", "k", "abcdef  ", 4, "abc"},
    {"default trimmed before cutting", "", "A", "k", "ab    ", 4, "ab"},
    // Bytes.
    {"0xFF passes through",
     "[Buttons]\r\nButton1=/bin/a\xFF"
     "1\xFF\xFF\xFF",
     "Buttons", "Button1", "", 512,
     "/bin/a\xFF"
     "1\xFF\xFF\xFF"},
    {"utf-8 passes through", "[A]\r\nk=\xE2\x82\xAC", "A", "k", "", 128, "\xE2\x82\xAC"},
    {"cut before a character", "[A]\r\nk=ab\xE2\x82\xAC", "A", "k", "", 5, "ab"},
    {"default cut before a character", "", "A", "k", "a\xC3\xA9", 3, "a"},
    // A byte-order mark at the start is no part of the first line.
    {"byte-order mark", "\xEF\xBB\xBF[A]\r\nk=v", "A", "k", "d", 128, "v"},
    {"a mark further on is text", "[A]\r\n\xEF\xBB\xBFk=v", "A", "\xEF\xBB\xBFk", "d", 128, "v"},
};

TEST(ProfileRead, FollowsTheProfileRules) {
  TempFolder folder;
  ProfileStore store;
  int index = 0;
  for (const ReadCase& c : readCases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own file name so no earlier case can leak into a later one. For the
    // missing-file cases the name is never created, so read sees no file at all.
    const std::string path = folder.file("case" + std::to_string(index++) + ".ini");
    if (c.file) {
      putFileBytes(path, *c.file);
      // Only cases with a file have bytes to hand to readFromBytes; the nullopt cases are checked
      // through read alone.
      EXPECT_EQ(ProfileStore::readFromBytes(*c.file, c.section, c.key, c.defaultValue, c.buffer), c.expected);
    }
    EXPECT_EQ(store.read(path, c.section, c.key, c.defaultValue, c.buffer), c.expected);
  }
}

// ---------------------------------------------------------------- writing

struct KeyWrite {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

struct WriteCase {
  std::string_view name;
  std::optional<std::string_view> before; // nullopt: no file yet
  std::vector<KeyWrite> writes;
  std::string_view after;
};

// Traces for the longest case, "writes of every kind": "C" has no match, so it is appended after
// "j=2", which first gets its line end. "b"/"J" matches "[B]" and "j" without regard to case, and
// the file's own spelling "j" is kept. Then "n=3" comes after "j" as the last key line of B. "m=5"
// follows "k" in A, "c"/"X" rewrites "x", and the last write of "A"/"k" gives "k=10".
const WriteCase writeCases[] = {
    {"creates a missing file", std::nullopt, {{"A", "k", "v"}}, "[A]\r\nk=v\r\n"},
    {"fills an empty file", "", {{"A", "k", "v"}}, "[A]\r\nk=v\r\n"},
    {"keeps the file's spelling",
     "[Opt]\r\nKey=1\r\nz=2\r\n",
     {{"OPT", "key", "9"}},
     "[Opt]\r\nKey=9\r\nz=2\r\n"},
    {"rewrites only the key's line",
     "; c\r\n[ A ] x\r\n  k \t= old  \r\nz = 1 \r\n",
     {{"A", "k", "new"}},
     "; c\r\n[ A ] x\r\nk=new\r\nz = 1 \r\n"},
    {"ends a last line it rewrites", "[A]\r\nk=1", {{"A", "k", "2"}}, "[A]\r\nk=2\r\n"},
    {"written line ends in crlf", "[A]\nk=1\nz=2\n", {{"A", "k", "2"}}, "[A]\nk=2\r\nz=2\n"},
    {"first key of a name changes", "[A]\r\nk=1\r\nK=2\r\n", {{"A", "K", "9"}}, "[A]\r\nk=9\r\nK=2\r\n"},
    {"first section of a name changes",
     "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n",
     {{"A", "k", "8"}, {"a", "j", "9"}},
     "[A]\r\nk=8\r\nj=9\r\n[a]\r\nk=2\r\nj=3\r\n"},
    {"new key after the last key line",
     "[A]\r\nk=1\r\n\r\n;c\r\n[B]\r\nj=2\r\n",
     {{"A", "n", "3"}},
     "[A]\r\nk=1\r\nn=3\r\n\r\n;c\r\n[B]\r\nj=2\r\n"},
    {"new keys in write order",
     "[A]\r\nk=1\r\n[B]\r\n",
     {{"A", "x", "1"}, {"A", "y", "2"}},
     "[A]\r\nk=1\r\nx=1\r\ny=2\r\n[B]\r\n"},
    {"new key after a header with no keys",
     "[A]\r\n; k=0\r\n[B]\r\n",
     {{"A", "k", "v"}},
     "[A]\r\nk=v\r\n; k=0\r\n[B]\r\n"},
    {"header is the unended last line", "[A]", {{"A", "k", "v"}}, "[A]\r\nk=v\r\n"},
    {"key is the unended last line", "[A]\r\nk=1", {{"A", "n", "2"}}, "[A]\r\nk=1\r\nn=2\r\n"},
    {"lines before the first header stay apart",
     "k=0\r\n[A]\r\n",
     {{"A", "k", "1"}},
     "k=0\r\n[A]\r\nk=1\r\n"},
    {"new section appended", "[A]\r\nk=1\r\n", {{"B", "j", "2"}}, "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
    {"new section after an unended line", "[A]\r\nk=1", {{"B", "j", "2"}}, "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
    {"new section after blank lines",
     "[A]\r\nk=1\r\n\r\n",
     {{"B", "j", "2"}},
     "[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n"},
    {"cr file keeps its ends", "[A]\rk=1\r", {{"B", "j", "2"}}, "[A]\rk=1\r[B]\r\nj=2\r\n"},
    {"names lose spaces, value kept", std::nullopt, {{"  B ", " j  ", " v "}}, "[B]\r\nj= v \r\n"},
    {"empty value", "[A]\r\nk=1\r\n", {{"A", "k", ""}, {"A", "n", ""}}, "[A]\r\nk=\r\nn=\r\n"},
    {"0xFF passes through",
     std::nullopt,
     {{"Buttons", "Button1",
       "/bin/a\xFF"
       "1\xFF\xFF\xFF"}},
     "[Buttons]\r\nButton1=/bin/a\xFF"
     "1\xFF\xFF\xFF\r\n"},
    {"keeps a byte-order mark",
     "\xEF\xBB\xBF[A]\r\nk=1\r\n",
     {{"A", "k", "2"}},
     "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
    {"new section after a lone mark", "\xEF\xBB\xBF", {{"A", "k", "v"}}, "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
    {"writes of every kind",
     "[A]\r\nk=1\r\n[B]\r\nj=2",
     {{"C", "x", "1"},
      {"B", "n", "3"},
      {"A", "k", "9"},
      {"b", "J", "4"},
      {"A", "m", "5"},
      {"c", "X", "6"},
      {"A", "k", "10"}},
     "[A]\r\nk=10\r\nm=5\r\n[B]\r\nj=4\r\nn=3\r\n[C]\r\nx=6\r\n"},
    {"a run of writes",
     std::nullopt,
     {{"Options", "SectionNum", "2"},
      {"Sections", "Color1", "8421504"},
      {"Options", "EnableSound", "1"},
      {"Options", "SectionNum", "3"}},
     "[Options]\r\nSectionNum=3\r\nEnableSound=1\r\n[Sections]\r\nColor1=8421504\r\n"},
};

TEST(ProfileWrite, EditsTheFileInPlace) {
  TempFolder folder;
  int index = 0;
  for (const WriteCase& c : writeCases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("case" + std::to_string(index++) + ".ini");
    if (c.before) {
      putFileBytes(path, *c.before);
    }
    ProfileStore store;
    for (const KeyWrite& w : c.writes) {
      // Each write must succeed on its own, and the file after the last one must match the case's
      // expected bytes.
      EXPECT_TRUE(store.write(path, w.section, w.key, w.value));
    }
    EXPECT_EQ(fileBytes(path), c.after);
    // What the store kept after writing reads as the file does.
    const KeyWrite& last = c.writes.back();
    EXPECT_EQ(store.read(path, last.section, last.key, "<none>", 512),
              ProfileStore::readFromBytes(c.after, last.section, last.key, "<none>", 512));

    // The same writes in one batch reach the file in one pass, alike.
    const std::string batched = folder.file("batch" + std::to_string(index) + ".ini");
    if (c.before) {
      putFileBytes(batched, *c.before);
    }
    ProfileStore batchStore;
    {
      // Ending the scope destroys the batch, which must flush every write; the file is compared
      // only after that point.
      ProfileBatch batch(batchStore, batched);
      for (const KeyWrite& w : c.writes) {
        EXPECT_TRUE(batchStore.write(batched, w.section, w.key, w.value));
      }
    }
    EXPECT_EQ(fileBytes(batched), c.after);
  }
  // Nothing but the settings files is left in the folder.
  EXPECT_EQ(folder.entries().size(), 2 * std::size(writeCases));
}

// Lowers the file size limit so that writes fail as on a full disk.
class FileSizeLimit {
public:
  // Saves the current limit and lowers only the soft limit. Ignoring SIGXFSZ makes a write past
  // the limit fail with an error instead of ending the test process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  // Puts back the saved limit and then the earlier SIGXFSZ handler, so later tests run as before.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  // Not copyable, so the saved limit and handler are restored exactly once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(ProfileWrite, AFailedWriteChangesNothing) {
  const std::string original = "[A]\r\nk=1\r\n";
  struct Case {
    std::string_view name;
    std::function<std::string(const TempFolder&)> prepare; // returns the path to write
    std::function<bool(ProfileStore&, const std::string&)> write;
  };
  const auto plainWrite = [](ProfileStore& store, const std::string& path) {
    return store.write(path, "A", "k", "2");
  };
  const Case cases[] = {
      {"missing folder", [](const TempFolder& f) { return f.file("missing/Quillbay.ini"); }, plainWrite},
      {"folder is a file",
       [&](const TempFolder& f) {
         putFileBytes(f.file("plain"), original);
         return f.file("plain/Quillbay.ini");
       },
       plainWrite},
      {"target is a folder",
       [](const TempFolder& f) {
         // The settings path itself is a folder, so there is no file to read or replace.
         fs::create_directory(f.file("Quillbay.ini"));
         return f.file("Quillbay.ini");
       },
       plainWrite},
      {"disk full while writing",
       [&](const TempFolder& f) {
         putFileBytes(f.file("Quillbay.ini"), original);
         return f.file("Quillbay.ini");
       },
       [](ProfileStore& store, const std::string& path) {
         // 4096 bytes is far past the 64-byte limit, so writing the new contents fails partway
         // through.
         const std::string big(4096, 'x');
         // The limit lasts only for this write call; it is lifted before the test compares bytes.
         const FileSizeLimit limit(64);
         return store.write(path, "A", "k", big);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = c.prepare(folder);
    // A snapshot of names and contents, so any new, removed or changed entry shows up after the
    // failed write.
    const std::set<std::string> entriesBefore = folder.entries();
    std::vector<std::string> bytesBefore;
    for (const std::string& name : entriesBefore) {
      bytesBefore.push_back(contentOf(folder.file(name)));
    }

    ProfileStore store;
    EXPECT_FALSE(c.write(store, path));

    EXPECT_EQ(folder.entries(), entriesBefore);
    std::vector<std::string> bytesAfter;
    for (const std::string& name : entriesBefore) {
      bytesAfter.push_back(contentOf(folder.file(name)));
    }
    EXPECT_EQ(bytesAfter, bytesBefore);
    EXPECT_FALSE(fs::exists(folder.file("missing")));
    // Where a regular file stood, it must still read the old "1". In the other cases the path
    // holds no regular file, so read gives the default.
    EXPECT_EQ(store.read(path, "A", "k", "none", 128), fs::is_regular_file(path) ? "1" : "none");
  }
}

TEST(ProfileWrite, KeepsTheFileModeAndLinks) {
  TempFolder folder;
  ProfileStore store;

  const std::string kept = folder.file("kept.ini");
  putFileBytes(kept, "[A]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  // The file was set to 0640 just before; the write must keep that mode.
  ASSERT_TRUE(store.write(kept, "A", "k", "2"));
  EXPECT_EQ(statOf(kept).st_mode & 07777, 0640u);

  const std::string created = folder.file("created.ini");
  // The umask is applied to a new file's mode. 027 clears group write and every bit for others, so
  // 0640 is expected; the old mask is restored right after the call.
  const mode_t mask = ::umask(027);
  const bool wroteNew = store.write(created, "A", "k", "1");
  ::umask(mask);
  ASSERT_TRUE(wroteNew);
  EXPECT_EQ(statOf(created).st_mode & 07777, 0640u);

  // A write through a symbolic link changes the file it names.
  const std::string link = folder.file("link.ini");
  // An absolute link to kept.ini, which already holds k=2 from the write above.
  fs::create_symlink(kept, link);
  ASSERT_TRUE(store.write(link, "A", "j", "3"));
  EXPECT_TRUE(fs::is_symlink(link));
  // "j=3" lands after "k=2" in the named file, and the link itself stays a link.
  EXPECT_EQ(fileBytes(kept), "[A]\r\nk=2\r\nj=3\r\n");
  EXPECT_EQ(store.read(link, "A", "j", "", 128), "3");
}

// Seeds for the fuzzer: written only when QUILLBAY_FUZZ_CORPUS names a folder.
TEST(SeedCorpus, WritesProfileFilesAndWrites) {
  const char* corpus = std::getenv("QUILLBAY_FUZZ_CORPUS");
  // Skips when the variable is unset or empty, so ordinary runs write nothing outside the
  // temporary folders.
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLBAY_FUZZ_CORPUS is not set";
  const fs::path folder = fs::path(corpus) / "profile";
  fs::create_directories(folder);
  std::vector<test::ProfileInput> seeds;
  // Each read case with a file becomes a seed that writes "new value" to its section and key.
  // Cases without a file are left out.
  for (const ReadCase& c : readCases) {
    if (c.file)
      seeds.push_back({{{std::string(c.section), std::string(c.key), "new value"}}, std::string(*c.file)});
  }
  for (const WriteCase& c : writeCases) {
    // A write case with no file yet starts from empty bytes, followed by its writes in order.
    test::ProfileInput seed{{}, std::string(c.before.value_or(""))};
    for (const KeyWrite& w : c.writes)
      seed.writes.push_back({std::string(w.section), std::string(w.key), std::string(w.value)});
    seeds.push_back(seed);
  }
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    // Seeds are named case0 up to caseN-1 and overwrite files of the same names from an earlier
    // run.
    putFileBytes((folder / ("case" + std::to_string(i))).string(), test::encodeProfileInput(seeds[i]));
  }
  // Inputs a fuzzer found in an earlier run stay beside the seeds, under
  // names of their own.
  std::ptrdiff_t written = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    written += entry.path().filename().string().rfind("case", 0) == 0;
  EXPECT_EQ(written, static_cast<std::ptrdiff_t>(seeds.size()));
}

} // namespace
} // namespace qb
