// The service program: several clients reach each other through it.
//
//   CorvanService [--address A] [--port N] [--data FOLDER] [--settings FILE]
//                 [--port-file FILE] [--key FILE] [--log FILE] [--print-key-pin]
//   CorvanService --password-keys < password
//
// It keeps its data in FOLDER/CorvanService.db (default: the program's
// folder); at its first start it imports the accounts, friends and groups of
// the settings file (default: CorvanService.ini beside the program). It
// listens on A (default 127.0.0.1; 0.0.0.0 serves every interface) and port N
// (default 4001; 0 picks a free port, written to the port file when given).
// --password-keys reads a password (one line) and prints the lines an
// account of the settings needs to log in with it: a new salt and the
// verifiers, which cannot log in themselves.
// Clients reach it over TLS only. Its key lives in the key file (default
// FOLDER/CorvanService.key, made at the first start, readable by the user
// who runs the service alone; on Windows sealed for that user); the key's
// pin, which clients keep in their settings ("ServiceKeys.ini"), is printed
// at every start and written to FOLDER/CorvanService.pin. --print-key-pin
// prints it and ends.
// Ctrl+C or SIGTERM ends it. Nothing it took is lost, however it ends: a
// message counts as taken (and its sender hears so) once it is committed.
// What it says on its console, why it stops above all, also goes to its log
// FOLDER/CorvanService.log (--log FILE to put it elsewhere), with what the
// service logic and its store report there.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CServiceServer.h"
#include "GbkText.h"
#include "CServiceStore.h"
#include "Scrivel.h"
#include "ServiceSettings.h"
#include "TlsSession.h"

#ifdef _WIN32
#include <windows.h>

#include "ModuleFolder.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> g_stop{false};

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD) {
  g_stop = true;
  return TRUE;
}
const char kSeparator = '\\';
#else
void OnSignal(int) { g_stop = true; }
const char kSeparator = '/';
#endif

// A line for the operator: on the console (errors on standard error) and
// in the log.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Tell(int level, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  FILE* console = level == LOG_ERROR ? stderr : stdout;
  fprintf(console, "CorvanService: %s\n", text);
  fflush(console);
  WriteLog(level, "service", "%s", text);
}

std::string ProgramFolder(const char* argv0) {
#ifdef _WIN32
  return gbk::ModuleFolder(nullptr, gbk::FolderOf(argv0 ? argv0 : "."));
#else
  return gbk::FolderOf(argv0 ? argv0 : ".");
#endif
}

// SQLite takes UTF-8 paths; Windows hands the program ANSI (GBK) text.
std::string Utf8Path(const std::string& path) { return corvan::SqlitePath(path); }

// One service per data folder: a lock on a file beside the database, which
// the system lets go of when the process ends, however it ends.
bool LockDataFolder(const std::string& path) {
#ifdef _WIN32
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at;
  memset(&at, 0, sizeof at);
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
#else
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
#endif
}

// Links the system lets the program hold: the descriptor limit raised as
// far as allowed, links kept under it with room for the store, and at most
// a quarter of it for links that have not logged in yet.
corvan::tagServiceLimits LinkLimits() {
  corvan::tagServiceLimits limits;
#ifndef _WIN32
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return limits;
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 1 << 20 : files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur != RLIM_INFINITY) {
    size_t usable = files.rlim_cur > 64 ? size_t(files.rlim_cur) - 32 : size_t(files.rlim_cur) / 2;
    limits.maxLinks = std::min(limits.maxLinks, usable);
    limits.maxUnauthenticated = std::min(limits.maxUnauthenticated, std::max<size_t>(4, usable / 4));
  }
#endif
  return limits;
}

int Usage() {
  fprintf(stderr,
          "usage: CorvanService [--address A] [--port N] [--data FOLDER] [--settings FILE] [--port-file FILE]\n"
          "                     [--key FILE] [--log FILE] [--print-key-pin]\n"
          "       CorvanService --password-keys < password\n");
  return 2;
}

// The settings lines of the password on the first line of the input.
int PrintPasswordKeys() {
  std::string password;
  for (int c = getchar(); c != EOF && c != '\n'; c = getchar()) password += char(c);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  std::string lines = corvan::PasswordSettingLines(password);
  std::fill(password.begin(), password.end(), '\0');
  if (lines.empty()) {
    fprintf(stderr, "CorvanService: no random salt could be made\n");
    return 1;
  }
  fputs(lines.c_str(), stdout);
  return 0;
}

// Accounts whose settings give the password's hash instead of its verifiers.
size_t AccountsWithPasswordHash(const corvan::tagServiceSeed& seed) {
  size_t n = 0;
  for (const corvan::tagSeedAccount& a : seed.accounts) n += !a.hash.empty() && a.storedKey.empty();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ProgramFolder(argc > 0 ? argv[0] : nullptr);
  std::string address = "127.0.0.1", data = folder, settings, portFile, keyFile, logFile;
  long port = 4001;
  bool printPin = false;
  if (argc == 2 && std::string(argv[1]) == "--password-keys") return PrintPasswordKeys();
  // Every other option takes a value.
  for (int i = 1; i < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--print-key-pin") {
      printPin = true;
      --i;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return Usage();
    if (arg == "--address") address = value;
    else if (arg == "--port") port = strtol(value, nullptr, 10);
    else if (arg == "--data") data = value;
    else if (arg == "--settings") settings = value;
    else if (arg == "--port-file") portFile = value;
    else if (arg == "--key") keyFile = value;
    else if (arg == "--log") logFile = value;
    else return Usage();
  }
  if (port < 0 || port > 65535) return Usage();
  if (settings.empty()) settings = folder + kSeparator + "CorvanService.ini";
  if (keyFile.empty()) keyFile = data + kSeparator + "CorvanService.key";
  if (logFile.empty()) logFile = data + kSeparator + "CorvanService.log";
  if (!InitLogAt(logFile.c_str())) Tell(LOG_ERROR, "cannot write the log %s", logFile.c_str());

  // The key first: without it no client could trust the service.
  corvan::CTlsServiceKey key;
  std::string keyError;
  if (!key.LoadOrMake(keyFile, keyError)) {
    Tell(LOG_ERROR, "%s", keyError.c_str());
    return 1;
  }
  if (printPin) {
    printf("%s\n", key.Pin().c_str());
    return 0;
  }
  if (FILE* f = fopen((data + kSeparator + "CorvanService.pin").c_str(), "wb")) {
    fprintf(f, "%s\n", key.Pin().c_str());
    fclose(f);
  }

  corvan::CServiceStore store;
  std::string error, database = data + kSeparator + "CorvanService.db";
  if (!LockDataFolder(data + kSeparator + "CorvanService.lock")) {
    Tell(LOG_ERROR, "%s is in use by another service (or cannot be written)", data.c_str());
    return 1;
  }
  if (!store.Open(Utf8Path(database), error, true)) {
    Tell(LOG_ERROR, "%s", error.c_str());
    return 1;
  }
  // The settings are read at every start for their system messages; once
  // imported, a settings file that is gone or damaged leaves the service
  // running without them.
  std::string text;
  corvan::tagServiceSeed seed;
  bool read = corvan::ReadSettingsFile(settings, text);
  bool parsed = read && corvan::ParseServiceSettings(text, seed, error);
  if (!store.IsImported()) {
    if (!read) {
      Tell(LOG_ERROR, "cannot read %s", settings.c_str());
      return 1;
    }
    if (size_t n = parsed ? AccountsWithPasswordHash(seed) : 0)
      Tell(LOG_ERROR,
           "%s: %lu accounts give password.sha256, which logs in as the password does: "
           "replace it with the lines of CorvanService --password-keys",
           settings.c_str(), static_cast<unsigned long>(n));
    if (!parsed || !store.ImportSeed(seed, error)) {
      Tell(LOG_ERROR, "%s: %s", settings.c_str(), error.c_str());
      return 1;
    }
    Tell(LOG_INFO, "imported %lu accounts and %lu groups from %s", static_cast<unsigned long>(seed.accounts.size()),
         static_cast<unsigned long>(seed.communities.size()), settings.c_str());
  } else if (read && !parsed) {
    Tell(LOG_ERROR, "%s: %s (no system messages)", settings.c_str(), error.c_str());
    seed = corvan::tagServiceSeed();
  }
  corvan::CServiceServer server(store, key, LinkLimits());
  server.Logic().SetSystemMessages(seed.systemMessages);
  if (!server.UseWriterThread(error)) {
    Tell(LOG_ERROR, "%s", error.c_str());
    return 1;
  }
  if (!server.Listen(address, uint16_t(port), error)) {
    Tell(LOG_ERROR, "%s", error.c_str());
    return 1;
  }
  if (!portFile.empty()) {
    FILE* f = fopen(portFile.c_str(), "wb");
    if (f) {
      fprintf(f, "%u\n", unsigned(server.Port()));
      fclose(f);
    }
  }
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
#endif
  Tell(LOG_INFO, "listening on %s:%u (TLS, key %s), data in %s", address.c_str(), unsigned(server.Port()),
       key.Pin().c_str(), database.c_str());
  server.Run(g_stop);
  const corvan::tagServiceCounters& c = server.Counters();
  Tell(LOG_INFO,
       "stopped; %llu logins, %llu refused (%llu for guessing), %llu frames, %llu malformed, "
       "%llu unknown, %llu oversized, %llu over the rate, %llu links closed for garbage, %llu waiting for a "
       "login closed for newer ones",
       (unsigned long long)c.logins, (unsigned long long)c.refusedLogins, (unsigned long long)c.throttledLogins,
       (unsigned long long)c.frames, (unsigned long long)c.malformed, (unsigned long long)c.unknown,
       (unsigned long long)c.oversized, (unsigned long long)c.limited, (unsigned long long)c.closedForGarbage,
       (unsigned long long)c.closedForCrowding);
  UnInitLog();
  return 0;
}
