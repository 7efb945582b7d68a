// make_demo_board DIR: writes a small board to try Quorbis on, and prints the
// command that runs it. make_demo_board --help: says how it is used.
//
//   DIR/C/                      the root of drive C:
//   DIR/C/ORV/VIVEDI.CNF        the board's configuration (forum data in C:\ORV)
//   DIR/C/ORV/FORUM.DAT         the forum definitions
//   DIR/C/ORV/MSGS/..., GEN/..., UPLOAD/..., ARCHIVE   the directories they name
//
// The configuration names its forum data directory as C:\ORV, so running
// `quorbis DIR/C/ORV` shows drive C: found by inference from the board
// directory. The output is the same on every run.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "record/config_file.h"
#include "record/encoding.h"
#include "record/forum_record.h"

namespace {

using quorbis::ForumField;

// Any failure to make the tree; main prints it and exits with status 1.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How a forum is run; sets the flags and the limits that go together.
enum class Kind { Public, Files, Net, Staff, Adult };

struct DemoForum {
  std::string_view name;         // at most 20 bytes, CP437
  std::string_view directory;    // under MSGS, GEN and UPLOAD; letters only, so it can be typed
  std::string_view messageFile;  // at most 8 characters
  std::string_view quote;        // at most 3 characters
  std::string_view subscribed;   // mm/dd/yy
  Kind kind;
  int level;  // level to join; the other levels follow from it
};

// The board's forums, in record order. Record 18's name carries CP437 bytes
// (0x82 is e-acute); record 33 is the imported forum with odd stored data.
constexpr DemoForum Forums[] = {
    {"General Discussion", "GENERAL", "GENERAL", ">", "01/15/93", Kind::Public, 0},
    {"Sysop Announcements", "NEWS", "NEWS", ">", "01/15/93", Kind::Public, 0},
    {"New Users", "NEWUSERS", "NEWUSER", "> ", "02/01/93", Kind::Public, 0},
    {"Technical Support", "SUPPORT", "SUPPORT", ">>", "03/10/93", Kind::Public, 10},
    {"PC Hardware", "HARDWARE", "HARDWARE", ">", "03/10/93", Kind::Public, 10},
    {"Modems & Comms", "MODEMS", "MODEMS", ">", "04/22/93", Kind::Public, 10},
    {"Programming in C", "CPROG", "CPROG", "|", "05/05/93", Kind::Public, 20},
    {"Pascal Corner", "PASCAL", "PASCAL", "|", "05/05/93", Kind::Public, 20},
    {"Assembly Language", "ASM", "ASM", ";", "06/18/93", Kind::Public, 20},
    {"Shareware Reviews", "SHAREW", "SHAREW", ">", "07/01/93", Kind::Files, 10},
    {"Upload Requests", "REQUESTS", "REQUEST", ">", "07/01/93", Kind::Files, 10},
    {"Graphics & Art", "GRAPHICS", "GRAPHIC", ">", "08/12/93", Kind::Files, 20},
    {"Music & MIDI", "MUSIC", "MUSIC", ">", "08/12/93", Kind::Files, 20},
    {"Adventure Games", "ADVENT", "ADVENT", ">", "09/09/93", Kind::Public, 10},
    {"Door Games", "DOORS", "DOORS", ">", "09/09/93", Kind::Public, 10},
    {"Chess by Mail", "CHESS", "CHESS", "::", "10/31/93", Kind::Public, 10},
    {"Sci-Fi & Fantasy", "SCIFI", "SCIFI", ">", "11/11/93", Kind::Public, 10},
    {"Caf\x82 Soci\x82t\x82", "CAFE", "CAFE", "\xAF", "12/24/93", Kind::Public, 10},
    {"Movies & Television", "MOVIES", "MOVIES", ">", "01/02/94", Kind::Public, 10},
    {"Books & Writing", "BOOKS", "BOOKS", ">", "01/02/94", Kind::Public, 10},
    {"Ham Radio", "HAMRADIO", "HAMRADIO", "de", "02/14/94", Kind::Net, 30},
    {"NetMail Echo", "NETMAIL", "NETMAIL", ">", "02/14/94", Kind::Net, 50},
    {"International Echo", "INTL", "INTL", ">", "03/03/94", Kind::Net, 30},
    {"Politics & Debate", "POLITICS", "POLITIC", ">", "04/04/94", Kind::Adult, 40},
    {"After Hours", "AFTER", "AFTER", ">", "04/04/94", Kind::Adult, 60},
    {"Trading Post", "TRADING", "TRADING", "*", "05/20/94", Kind::Public, 10},
    {"Job Board", "JOBS", "JOBS", ">", "05/20/94", Kind::Public, 10},
    {"Local Events", "EVENTS", "EVENTS", ">", "06/06/94", Kind::Public, 0},
    {"Sports Talk", "SPORTS", "SPORTS", ">", "07/04/94", Kind::Public, 10},
    {"Cooking & Recipes", "COOKING", "COOKING", ">", "08/15/94", Kind::Public, 10},
    {"Genealogy", "GENEALOG", "GENEALOG", ">", "09/30/94", Kind::Public, 10},
    {"Linux & Unix", "UNIX", "UNIX", "#", "10/05/94", Kind::Net, 20},
    {"Imported Forum", "IMPORT", "IMPORT", "> ", "12/31/91", Kind::Public, 10},
    {"Beta Testers", "BETA", "BETA", ">", "01/10/95", Kind::Staff, 80},
    {"Co-Sysops Only", "COSYSOP", "COSYSOP", ">", "02/02/95", Kind::Staff, 90},
    {"Sysop Private", "SYSOP", "SYSOP", ">>>", "02/02/95", Kind::Staff, 99},
    {"Feedback to Sysop", "FEEDBACK", "FEEDBACK", ">", "03/15/95", Kind::Public, 0},
    {"Bug Reports", "BUGS", "BUGS", ">", "03/15/95", Kind::Public, 10},
    {"Classic Computers", "CLASSIC", "CLASSIC", ">", "04/01/95", Kind::Files, 10},
    {"Test Forum", "TEST", "TEST", ">", "05/05/95", Kind::Staff, 99},
};

// Every value fits its field, and directory names hold letters only, since a
// typed path admits no digits.
constexpr bool FitsTheirFields() {
  for (const DemoForum& forum : Forums) {
    if (forum.name.size() > 20 || forum.messageFile.size() > 8 || forum.quote.size() > 3 ||
        forum.subscribed.size() != 8 || forum.directory.empty() || forum.directory.size() > 8) {
      return false;
    }
    for (char c : forum.directory) {
      if (c < 'A' || c > 'Z') return false;
    }
  }
  return true;
}
static_assert(FitsTheirFields());

constexpr int ImportedForum = 33;       // 1-based record number of "Imported Forum"
constexpr int LowerCasePathForum = 17;  // stored its path in lower case, as typed on an old tool

// The flag letters of a forum, in the list's order A to P (O and P included).
struct FlagSet {
  std::string_view field;
  char value;
};

std::vector<FlagSet> FlagsFor(const DemoForum& forum, int number) {
  const bool files = forum.kind == Kind::Files;
  const bool net = forum.kind == Kind::Net;
  const bool staff = forum.kind == Kind::Staff;
  const bool adult = forum.kind == Kind::Adult;
  auto yn = [](bool on) { return on ? 'Y' : 'N'; };
  std::vector<FlagSet> flags = {
      {"KeepUploadsPrivate", yn(staff)},
      {"KeepUploadsInForum", yn(files || staff)},
      {"AutoReJoin", yn(!staff && !adult)},
      {"AllowHandles", yn(!net && !staff)},
      {"AllMailPrivate", yn(staff)},
      {"AllMailPublic", yn(net)},
      {"NetForum", yn(net)},
      {"CommentsToMain", yn(number % 3 == 0)},
      {"ShowNewsIfNew", yn(!net)},
      {"CarbonCopies", yn(!adult)},
      {"ValidateMsgsTo", yn(net || staff)},
      {"AllowEscCodes", yn(files || number % 4 == 1)},
      {"AllowMsgKill", yn(!net)},
      {"IsForumPublic", yn(!staff && !adult)},
      {"DelExpMembers", yn(adult)},
      {"MainBoardFiles", yn(files)},
  };
  // One flag per forum differs from its kind's pattern, so no two rows look alike.
  char& varied = flags[static_cast<size_t>(number % 16)].value;
  varied = varied == 'Y' ? 'N' : 'Y';
  return flags;
}

struct IntegerSet {
  std::string_view field;
  int value;
};

std::vector<IntegerSet> IntegersFor(const DemoForum& forum, int number) {
  const int join = forum.level;
  const bool staff = forum.kind == Kind::Staff;
  const bool files = forum.kind == Kind::Files;
  return {
      {"DaysInSubscription", forum.kind == Kind::Adult ? 365 : (number % 5 == 0 ? 30 : 0)},
      {"LevelToJoin", join},
      {"LevelPublicUploads", files ? join : join + 10},
      {"LevelPrivateUploads", join + 20},
      {"LevelReadPrivateMail", staff ? join : 100},
      {"LevelReadComments", staff ? 99 : 90},
      {"MaxMessageLines", files ? 100 : (forum.kind == Kind::Net ? 200 : 80 + 20 * (number % 8))},
      {"ExtendTimeFactor", number % 10},
      {"NumberOfBulletins", number % 7},
      {"NumberOfDirectories", files ? 3 + number % 5 : number % 2},
      {"AdditionalSecurity", staff ? 50 : number % 4 * 5},
      {"AdditionalTime", files ? 15 : number % 3 * 10},
      {"ForumSysopLevel", staff ? 999 : 200 + number},
      {"AssistantSysopLevel", staff ? 990 : 150 + number},
  };
}

const ForumField& Field(std::string_view name) {
  const ForumField* field = quorbis::FindFieldNamed(name);
  if (field == nullptr) throw std::logic_error("no field " + std::string(name));
  return *field;
}

// A 213-byte record built field by field, in the encodings of the forum data
// file; a value of another kind than its field's is a fault of this program.
class Record {
 public:
  Record() : bytes_(quorbis::RecordSize, '\0') {}

  void Text(std::string_view name, std::string_view value) {
    quorbis::StoreText(bytes_, Field(name), value);
  }
  void Flag(std::string_view name, char value) { quorbis::StoreFlag(bytes_, Field(name), value); }
  void Integer(std::string_view name, int value) {
    quorbis::StoreInteger(bytes_, Field(name), static_cast<uint16_t>(value));
  }

  void Raw(int offset, std::string_view bytes) {
    bytes_.replace(static_cast<size_t>(offset), bytes.size(), bytes);
  }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string MakeRecord(const DemoForum& forum, int number) {
  Record record;
  record.Text("ForumName", forum.name);
  std::string dir(forum.directory);
  record.Text("ForumDirPath", "C:\\ORV\\MSGS\\" + dir);
  record.Text("GenDirPath", "C:\\ORV\\GEN\\" + dir);
  // File forums keep their own upload directory; the rest share the board's.
  record.Text("UploadDirPath",
              forum.kind == Kind::Files ? "C:\\ORV\\UPLOAD\\" + dir : "C:\\ORV\\UPLOAD");
  record.Text("MessageFileName", forum.messageFile);
  record.Text("QuoteCharacter", forum.quote);
  record.Text("SubscriptionDate", forum.subscribed);
  for (const FlagSet& flag : FlagsFor(forum, number)) record.Flag(flag.field, flag.value);
  for (const IntegerSet& value : IntegersFor(forum, number))
    record.Integer(value.field, value.value);
  // The board keeps its own bookkeeping in the reserved bytes: the record's
  // number and a message counter. Quorbis must carry them through untouched.
  record.Raw(quorbis::ReservedOffset, std::string{static_cast<char>(number), '\0',
                                                  static_cast<char>(number * 37 % 251), '\x01'});

  if (number == LowerCasePathForum) {
    record.Text("ForumDirPath", "c:\\orv\\msgs\\" + std::string("scifi"));
  }
  if (number == ImportedForum) {
    // Written by an older tool: a lower-case flag, a flag byte that is no
    // letter, and a line limit beyond what the editor accepts (it lists as 000).
    record.Flag("AllowHandles", 'y');
    record.Flag("NetForum", '?');
    record.Integer("MaxMessageLines", 1000);
  }
  return record.bytes();
}

// The configuration: the three fields the program reads, the rest blank-padded
// texts and zero bytes the way the board leaves them.
std::string MakeConfig(int forumCount) {
  std::string bytes(1024, '\0');
  auto put = [&bytes](int offset, int width, std::string_view value) {
    bytes.replace(static_cast<size_t>(offset), static_cast<size_t>(width),
                  quorbis::PaddedText(value, static_cast<size_t>(width)));
  };
  put(0, 40, "Quorbis Demo Board");
  put(40, 36, "The Sysop");
  put(quorbis::ConfigNameOffset, quorbis::ConfigNameSize, "FORUM");
  put(96, 25, "C:\\ORV\\MAIL");
  put(128, 25, "C:\\ORV\\FILES");
  put(quorbis::ConfigDirOffset, quorbis::ConfigDirSize, "C:\\ORV");
  put(300, 12, "555-0100");
  bytes.replace(quorbis::ConfigCountOffset, 2,
                quorbis::Uint16Bytes(static_cast<uint16_t>(forumCount)));
  return bytes;
}

void MakeDirectory(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw WriteError("cannot create " + path.string() + ": " + error.message());
  if (!std::filesystem::is_directory(path, error)) {
    throw WriteError("cannot create " + path.string() + ": not a directory");
  }
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    throw WriteError("cannot write " + path.string() + ": " + std::strerror(errno));
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  const int writeErrno = errno;
  // fclose flushes the buffer: a full disk shows up here as often as in fwrite.
  const bool closed = std::fclose(file) == 0;
  const int closeErrno = errno;
  if (written != bytes.size()) {
    throw WriteError("cannot write " + path.string() + ": " + std::strerror(writeErrno));
  }
  if (!closed) throw WriteError("cannot write " + path.string() + ": " + std::strerror(closeErrno));
}

void MakeBoard(const std::filesystem::path& root) {
  const std::filesystem::path board = root / "C" / "ORV";
  MakeDirectory(board);
  for (const DemoForum& forum : Forums) {
    for (const char* area : {"MSGS", "GEN"}) MakeDirectory(board / area / forum.directory);
    if (forum.kind == Kind::Files) MakeDirectory(board / "UPLOAD" / forum.directory);
  }
  // Spare directories for trying path edits.
  MakeDirectory(board / "UPLOAD");
  MakeDirectory(board / "ARCHIVE");
  MakeDirectory(board / "MSGS" / "SPARE");

  constexpr int count = static_cast<int>(std::size(Forums));
  std::string data;
  data.reserve(static_cast<size_t>(count) * quorbis::RecordSize);
  for (int number = 1; number <= count; ++number) data += MakeRecord(Forums[number - 1], number);
  WriteFile(board / "FORUM.DAT", data);
  WriteFile(board / "VIVEDI.CNF", MakeConfig(count));
}

// `text` as one word for a POSIX shell: as it is when it holds nothing the
// shell would act on, else in single quotes (a quote in it as '\'').
std::string ShellWord(std::string_view text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789@%+=:,./_-") == std::string_view::npos;
  if (plain) return std::string(text);
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

constexpr std::string_view Usage =
    "usage: make_demo_board DIR\n"
    "Writes a demo board under DIR; run it with: quorbis DIR/C/ORV\n"
    "A DIR whose name begins with '-' is given as ./-NAME.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help") {
    std::fwrite(Usage.data(), 1, Usage.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Any other option is refused rather than taken for a directory's name.
  if (argc != 2 || argument.empty() || argument.front() == '-') {
    std::fwrite(Usage.data(), 1, Usage.size(), stderr);
    return 2;
  }
  try {
    MakeBoard(argv[1]);
  } catch (const WriteError& error) {
    std::fprintf(stderr, "make_demo_board: %s\n", error.what());
    return 1;
  }
  const std::filesystem::path board = std::filesystem::path(argv[1]) / "C" / "ORV";
  std::printf("Demo board written; run: quorbis %s\n", ShellWord(board.string()).c_str());
  return 0;
}
