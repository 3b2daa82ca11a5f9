/*
 * Runs the interpreter in a forked child over one job and collects its text report from one pipe
 * and its messages from another. The loop ends when both pipes close, when the deadline passes or
 * when the text outgrows kMaxJobText. A third pipe carries the child's errno if setup or exec
 * fails. Afterwards the parent kills the child's process group if it stopped early, reaps the
 * child and turns its exit status into an outcome.
 */
#include "printing/text_interpreter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

namespace printing {

namespace fs = std::filesystem;

namespace {

// Writes each complete line of `pending` with the "DEBUG: gs: " prefix and keeps the unfinished
// tail for the next call. For example, "a\nb" writes "a" and leaves "b"; with `all` set the tail
// is written as well.
void PassAsDebug(std::string& pending, bool all) {
  std::size_t start = 0;
  for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    std::fprintf(stderr, "DEBUG: gs: %.*s\n", static_cast<int>(end - start),
                 pending.data() + start);
  }
  // `start` is just past the last line feed, or 0 when there was none.
  pending.erase(0, start);
  if (all && !pending.empty()) {
    std::fprintf(stderr, "DEBUG: gs: %s\n", pending.c_str());
    pending.clear();
  }
}

// Runs only in the forked child and never returns. On any failure it writes errno to the status
// pipe and exits with 127.
[[noreturn]] void StartInChild(const fs::path& interpreter, const std::vector<std::string>& args,
                               int outputWrite, int errorWrite, int statusWrite,
                               std::chrono::milliseconds limit) {
  ::setpgid(0, 0);
  // Belt and braces beside the wall-clock limit: the processor time too.
  const rlim_t seconds = static_cast<rlim_t>(limit.count() / 1000 + 2);
  // A 30000 ms limit gives a soft limit of 32 s and a hard limit of 33 s. Reaching the soft limit
  // raises SIGXCPU, which the parent counts as a timeout.
  const rlimit cpu{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  // The pipes are close-on-exec, but the copies that dup2 makes on 0, 1 and 2 are not. Only those
  // copies survive exec.
  const int nothing = ::open("/dev/null", O_RDONLY);
  if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(outputWrite, STDOUT_FILENO) < 0 ||
      ::dup2(errorWrite, STDERR_FILENO) < 0) {
    const int code = errno;
    (void)!::write(statusWrite, &code, sizeof code);
    ::_exit(127);
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execvp(interpreter.c_str(), argv.data());
  // Reached only when execvp failed.
  const int code = errno;
  (void)!::write(statusWrite, &code, sizeof code);
  ::_exit(127);
}

}  // namespace

fs::path InterpreterPath() { return ZERURUD_GHOSTSCRIPT_PATH; }

TInterpreterRun ReadJobText(const fs::path& interpreter, const fs::path& job,
                            const std::string& paperSize, std::chrono::milliseconds limit) {
  TInterpreterRun run;
  // No -dNOSAFER, no device or file of the job's choosing: the job reads
  // nothing and writes nothing but the report on standard output; its own
  // messages (print, ==, errors) go to standard error.
  const std::vector<std::string> args = {"gs",
                                         "-q",
                                         "-dSAFER",
                                         "-dBATCH",
                                         "-dNOPAUSE",
                                         "-dPDFSTOPONERROR",
                                         "-sstdout=%stderr",
                                         "-sDEVICE=txtwrite",
                                         "-dTextFormat=0",
                                         "-r600",
                                         "-sPAPERSIZE=" + paperSize,
                                         "-sOutputFile=%stdout",
                                         "-f",
                                         job.string()};
  int outputPipe[2];
  int errorPipe[2];
  int statusPipe[2];
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
    run.FStartError = errno;
    return run;
  }
  if (::pipe2(errorPipe, O_CLOEXEC) != 0 || ::pipe2(statusPipe, O_CLOEXEC) != 0) {
    run.FStartError = errno;
    ::close(outputPipe[0]);
    ::close(outputPipe[1]);
    return run;
  }
  std::fflush(stderr);
  // The deadline is taken before the fork, so start-up counts against the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const pid_t child = ::fork();
  if (child == 0) {
    StartInChild(interpreter, args, outputPipe[1], errorPipe[1], statusPipe[1], limit);
  }
  // Saved before the closes below can change errno. Closing the parent's write ends lets the reads
  // below see end of file once the child's side exits.
  const int forkError = errno;
  ::close(outputPipe[1]);
  ::close(errorPipe[1]);
  ::close(statusPipe[1]);
  if (child > 0) {
    // Either side may make the group first; both do, so that a kill at any
    // moment reaches every process the interpreter starts.
    ::setpgid(child, child);
    // Exec closes the status pipe's write end, so a successful start reads end of file and leaves
    // 0. A failed start reads the child's errno.
    if (::read(statusPipe[0], &run.FStartError, sizeof run.FStartError) != sizeof run.FStartError) {
      run.FStartError = 0;
    }
  } else {
    run.FStartError = forkError;
  }
  ::close(statusPipe[0]);
  // FOutcome stays NotStarted here, and a started child that failed is reaped.
  if (child < 0 || run.FStartError != 0) {
    ::close(outputPipe[0]);
    ::close(errorPipe[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return run;
  }

  std::string messages;
  // Index 0 is the report and index 1 the messages. A closed pipe is set to -1, which poll skips.
  pollfd waits[2] = {{outputPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
  TInterpreterOutcome stopped = TInterpreterOutcome::Read;
  while (waits[0].fd >= 0 || waits[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      stopped = TInterpreterOutcome::TimedOut;
      break;
    }
    // The timeout is recomputed each round, so an interrupted poll only shortens the wait.
    if (::poll(waits, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      stopped = TInterpreterOutcome::Failed;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (waits[i].fd < 0 || waits[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(waits[i].fd, buffer, sizeof buffer);
      // A read of 0 is end of file; an error closes the pipe too.
      if (got <= 0) {
        ::close(waits[i].fd);
        waits[i].fd = -1;
      } else if (i == 0) {
        run.FText.Read(std::string_view(buffer, static_cast<std::size_t>(got)));
      } else {
        messages.append(buffer, static_cast<std::size_t>(got));
        PassAsDebug(messages, false);
      }
    }
    // Checked once per round, after that round's reads.
    if (run.FText.TextBytes() > kMaxJobText) {
      stopped = TInterpreterOutcome::TooMuchText;
      break;
    }
  }
  // The negative pid reaches the whole group.
  if (stopped != TInterpreterOutcome::Read) ::kill(-child, SIGKILL);
  for (pollfd& wait : waits) {
    if (wait.fd >= 0) ::close(wait.fd);
  }
  PassAsDebug(messages, true);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // After an early stop, the status only reflects the SIGKILL above, so the stop reason decides.
  if (stopped != TInterpreterOutcome::Read) {
    run.FOutcome = stopped;
    return run;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    run.FOutcome = TInterpreterOutcome::TimedOut;
    return run;
  }
  // Only a full read takes a last line that has no line feed.
  run.FText.Finish();
  // A nonzero exit or any other signal counts as Failed.
  const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.FOutcome = ended ? TInterpreterOutcome::Read : TInterpreterOutcome::Failed;
  return run;
}

}  // namespace printing
