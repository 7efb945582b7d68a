// The floor of start-up and of the save: the least any program must do to
// show a board's first list and to save it, run beside the real program in
// the same pseudo-terminal (run_bench.py).
//
// Usage: quorbis_startup_floor FORUM-DATA COPY FRAME
//
// Start-up: the exec, a copy of FORUM-DATA to the new file COPY, ten records
// read from the copy, and one frame: the bytes of the file FRAME (what the
// real program's first frame sent), in one write. Then it reads a line: one
// starting with Y saves (COPY copied to a new file beside FORUM-DATA,
// flushed to disk and renamed over it), anything else just ends it. Nothing
// is checked or kept that the real program would: no lock, no backup, no
// fingerprint; of the terminal's modes only the output processing is turned
// off, so that the frame's bytes arrive as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t RecordSize = 213;
constexpr int RecordsShown = 10;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "quorbis_startup_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  _exit(1);
}

// The kernel's copy, as cp makes it.
void CopyAll(int in, int out) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (copied < 0) Fail("copy");
    if (copied == 0) return;
  }
}

std::string ReadFrame(const char* path) {
  const int in = ::open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail(path);
  std::string frame;
  char block[8192];
  for (ssize_t got; (got = ::read(in, block, sizeof block)) != 0;) {
    if (got < 0) Fail(path);
    frame.append(block, static_cast<size_t>(got));
  }
  ::close(in);
  return frame;
}

void Save(int copy, const std::string& forumData) {
  const std::string temporary = forumData + ".floor-new";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) Fail(temporary);
  if (::lseek(copy, 0, SEEK_SET) != 0) Fail("seek");
  CopyAll(copy, out);
  if (::fsync(out) != 0) Fail("fsync");
  ::close(out);
  if (::rename(temporary.c_str(), forumData.c_str()) != 0) Fail("rename");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quorbis_startup_floor FORUM-DATA COPY FRAME\n");
    return 2;
  }
  const std::string forumData = argv[1];
  const std::string frame = ReadFrame(argv[3]);

  const int in = ::open(forumData.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail(forumData);
  const int copy = ::open(argv[2], O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (copy < 0) Fail(argv[2]);
  CopyAll(in, copy);
  ::close(in);

  char record[RecordSize];
  for (int n = 0; n < RecordsShown; ++n) {
    if (::pread(copy, record, sizeof record, static_cast<off_t>(n * RecordSize)) < 0) {
      Fail("read");
    }
  }
  termios modes{};
  if (::tcgetattr(STDOUT_FILENO, &modes) == 0) {
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  if (::write(STDOUT_FILENO, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
    Fail("write");
  }

  char answer[256];
  const ssize_t got = ::read(STDIN_FILENO, answer, sizeof answer);
  if (got > 0 && (answer[0] == 'Y' || answer[0] == 'y')) Save(copy, forumData);
  ::close(copy);
  return 0;
}
