/*
 * Turns a zip archive, either named on the command line or fetched over HTTP, into an unpacked
 * game folder and hands the game found there to a callback. StartDownload creates the transfer,
 * PollDownload reports on it and discards it once it is over, and Expand empties the folder,
 * unzips and checks the result. Expand picks its source by m_archive alone, so SetArchive has to
 * come before it, and with no archive set the download must have finished. A bad package ends in
 * Fail, which only logs it when downloading is on and otherwise marks the process as failed.
 */
#include "desktop/ShellPackage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Files/Base/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/Unzip/Unzip.h"
#include "desktop/PackageDownload.h"
#include "desktop/ShellMessages.h"

namespace fs = std::filesystem;

namespace {

// Ends the request URL and also names the saved file, which is how Expand finds what StartDownload
// stored.
constexpr const char* kDownloadedPackage = "GameAssetsMac.zip";

// Checks characters, not structure. Brackets and colons let an IPv6 literal through; a slash, a
// space or "@" is refused, as the text goes unescaped into the URL.
bool IsHostName(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' &&
        c != ']')
      return false;
  return true;
}

bool IsPort(const std::string& port) {
  // The length limit keeps atoi far from overflow: "65536" is parsed and fails the range test,
  // "123456" is turned away here.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const int value = std::atoi(port.c_str());
  return value >= 1 && value <= 65535;
}

// Whether `inner` is `outer` or lies below it.
bool PackageHolds(const fs::path& outer, const fs::path& inner) {
  // Paths are compared part by part, so "a/game" does not hold "a/game2" although the text begins
  // alike.
  const auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

// Everything in the folder goes but what holds the archive, so that nothing
// of an earlier package is taken for part of this one.
void EmptyPackageFolder(const fs::path& folder, const fs::path& archive) {
  std::error_code error;
  // Both sides are made canonical, so a symlink or a relative spelling of the archive still
  // matches the entry that holds it.
  const fs::path kept = fs::weakly_canonical(archive, error);
  for (const auto& item : fs::directory_iterator(folder, error)) {
    std::error_code itemError;
    if (PackageHolds(fs::weakly_canonical(item.path(), itemError), kept)) continue;
    fs::remove_all(item.path(), itemError);
  }
}

}  // namespace

bool ShellPackage_ParseOptions(const std::vector<std::string>& arguments, ShellPackageOptions& options,
                               std::string& why) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option != "-devDownload" && option != "-devHost" && option != "-devPort") continue;
    if (i + 1 >= arguments.size()) {
      why = option + " needs a value";
      return false;
    }
    // The increment consumes the value, so the loop does not read it again as an option.
    const std::string& value = arguments[++i];
    if (option == "-devDownload") {
      if (!PackageDownload_IsSha256(value)) {
        why = "-devDownload needs the package's SHA-256 digest (64 hex digits), not: " + value;
        return false;
      }
      // Only a digest that passed the check turns downloading on; a host or port alone leaves it
      // off.
      options.download = true;
      options.sha256 = value;
    } else if (option == "-devHost") {
      if (!IsHostName(value)) {
        why = "-devHost is not a host name: " + value;
        return false;
      }
      options.host = value;
    } else {
      if (!IsPort(value)) {
        why = "-devPort is not a port number: " + value;
        return false;
      }
      options.port = value;
    }
  }
  return true;
}

ShellPackage::ShellPackage(ShellPackageOptions options) : m_options(std::move(options)) {}

// Defined here because unique_ptr needs PackageDownload to be a complete type when it destroys it.
ShellPackage::~ShellPackage() = default;

std::string ShellPackage::Folder() { return LoadSave::SavePrePend() + "game"; }

bool ShellPackage::StartDownload() {
  if (!m_options.download) return false;
  const std::string url = "http://" + m_options.host + ":" + m_options.port + "/" + kDownloadedPackage;
  dbg_csol->Output("%s port %s\n", m_options.host.c_str(), m_options.port.c_str());
  dbg_csol->Output("Connecting...\n");
  m_download = std::make_unique<PackageDownload>(url, Folder() + "/" + kDownloadedPackage, m_options.sha256);
  m_download->Start();
  return true;
}

ShellDownloadStatus ShellPackage::PollDownload() {
  // Also covers a poll after the outcome was reported, since both outcomes reset the pointer.
  if (m_download == nullptr) return ShellDownloadStatus::kFailed;
  switch (m_download->Poll()) {
    case PackageDownload::Status::kRunning:
      return ShellDownloadStatus::kRunning;
    case PackageDownload::Status::kDone:
      m_download.reset();
      return ShellDownloadStatus::kDone;
    case PackageDownload::Status::kFailed:
      break;
  }
  // The error text has to be read before the reset destroys the download.
  dbg_csol->Output("Download Error : %s\n", m_download->Error().c_str());
  m_download.reset();
  return ShellDownloadStatus::kFailed;
}

ShellExpandResult ShellPackage::Fail(ShellExpandResult result, const char* panelMessage, const char* reason) {
  if (m_options.download) {
    // The package is fetched again.
    dbg_csol->Output("%s\n", panelMessage);
    return result;
  }
  // Nothing retries: the message says why the process ends.
  m_failed = true;
  Shell_ShowMessage(
      ("The zip game package holds no runnable game (" + std::string(reason) + "): " + m_archive).c_str());
  return result;
}

ShellExpandResult ShellPackage::Expand() {
  // The save area of a ".zip" game is named after the archive, as it would be
  // after a game file.
  if (!m_archive.empty()) LoadSave::SetGamePath(m_archive.c_str());
  // Read after SetGamePath, because the save area it lies in follows the game path.
  const fs::path folder = Folder();
  const fs::path assets = folder / "assets";
  const std::string archive = m_archive.empty() ? (folder / kDownloadedPackage).string() : m_archive;
  std::error_code error;
  fs::create_directories(folder, error);
  EmptyPackageFolder(folder, archive);
  // Made after the emptying, which would have removed it again.
  fs::create_directories(assets, error);
  dbg_csol->Output("game name - %s\n", archive.c_str());
  dbg_csol->Output("game dir name - %s\n", folder.c_str());
  dbg_csol->Output("assets dir name - %s\n", assets.c_str());

  if (Command_Unzip(archive.c_str(), folder.c_str(), 0, 0, nullptr) < 1)
    return Fail(ShellExpandResult::kExpandError, "Error on Expand, will retry...",
                "it cannot be opened or holds no entries");
  const fs::path game = assets / "game.ios";
  if (!fs::is_regular_file(game, error))
    return Fail(ShellExpandResult::kNotAPackage, "Not an iOS package, will retry...",
                "it has no assets/game.ios");
  const fs::path splash = assets / "splash.png";
  // The callback returns before the state machine enters the engine start, so the game can be in
  // place by then.
  if (onExpanded) onExpanded(game.string(), fs::is_regular_file(splash, error) ? splash.string() : "");
  return ShellExpandResult::kExpanded;
}
