/*
 * Builds argument lists for zenity dialogs and runs the program, collecting what it prints. The
 * argument builders only assemble strings; Zenity_Run spawns the process with its standard output
 * on a pipe, reads to the end, then waits for the exit status. The started flag is set only once
 * the spawn has succeeded.
 */
#include "desktop/Zenity.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desktop/FileFilter.h"
#include "desktop/ZenityOutput.h"

extern char** environ;

namespace {

constexpr const char* kProgram = "zenity";

bool Given(const char* text) { return text != nullptr && text[0] != '\0'; }

// Keeps at most kZenityOutputLimit + 1 bytes; the extra byte is what shows that the output was too
// long.
void ReadAll(int fd, std::string& output) {
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    // Past the limit the rest is drained unread, so zenity never blocks on
    // a full pipe; the parser refuses the cut answer.
    if (output.size() <= kZenityOutputLimit)
      output.append(chunk, std::min(size_t(got), kZenityOutputLimit + 1 - output.size()));
  }
}

int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child killed by a signal has no exit code and gives -1, as a failed wait does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ZenityRun Zenity_Run(const std::vector<std::string>& arguments) {
  ZenityRun run;
  int pipeEnds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 puts on
  // its standard output does not carry the flag.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kProgram));
  // The pointers lead into the caller's strings, which must stay unchanged until the spawn
  // returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // Answers an error number instead of setting errno; zero means the child was created.
  const int failed = posix_spawnp(&child, kProgram, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, the read loop would never see the end of the pipe.
  close(pipeEnds[1]);
  if (failed == 0) {
    run.started = true;
    // Reading comes before waiting, as a child stuck on a full pipe would never exit.
    ReadAll(pipeEnds[0], run.output);
    run.exitStatus = WaitFor(child);
  }
  close(pipeEnds[0]);
  return run;
}

std::vector<std::string> Zenity_EntryArguments(const char* caption, const char* prompt,
                                               const char* defaultText) {
  std::vector<std::string> arguments = {"--entry"};
  // The joined "--title=" form keeps a caption that begins with a dash from being read as an
  // option.
  if (Given(caption)) arguments.push_back(std::string("--title=") + caption);
  arguments.push_back(std::string("--text=") + (prompt != nullptr ? prompt : ""));
  if (Given(defaultText)) arguments.push_back(std::string("--entry-text=") + defaultText);
  return arguments;
}

std::vector<std::string> Zenity_LoginArguments(const char* caption) {
  // The newline separator puts the user name and the password on lines of their own.
  std::vector<std::string> arguments = {"--forms", "--text=", "--add-entry=User name",
                                        "--add-password=Password", "--separator=\n"};
  if (Given(caption)) arguments.push_back(std::string("--title=") + caption);
  return arguments;
}

std::vector<std::string> Zenity_FileArguments(bool save, const char* filter, const char* name,
                                              const char* folder, const char* title) {
  std::vector<std::string> arguments = {"--file-selection"};
  if (save) {
    arguments.push_back("--save");
    arguments.push_back("--confirm-overwrite");
  }
  if (Given(title)) arguments.push_back(std::string("--title=") + title);
  // zenity takes the start folder and the name as one path: a folder alone
  // ends with a slash.
  std::string start;
  if (Given(folder)) {
    start = folder;
    if (start.back() != '/') start += '/';
  }
  // Folder "/saves" and name "a.sav" give "/saves/a.sav"; without a folder the name stands alone.
  if (Given(name)) start += name;
  if (!start.empty()) arguments.push_back("--filename=" + start);
  if (filter == nullptr) return arguments;
  const auto types = parseFilterString(filter);
  if (!types || types->empty()) return arguments;
  std::string patterns;
  for (const std::string& type : *types) {
    if (!patterns.empty()) patterns += ' ';
    // The types "sav" and "*" become "*.sav *".
    patterns += type == "*" ? "*" : "*." + type;
  }
  // zenity shows what stands before the bar as the filter's name and matches by what follows, so
  // the patterns serve as both.
  arguments.push_back("--file-filter=" + patterns + " | " + patterns);
  return arguments;
}
