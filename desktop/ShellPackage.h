// The game package states of the shell. A ".zip" game is expanded into the
// save area's "game" folder and the "assets/game.ios" it holds is run. When
// asked for with "-devDownload <sha256>", a missing game is fetched first as
// "http://<host>:<port>/GameAssetsMac.zip" ("-devHost", default 127.0.0.1;
// "-devPort", default 51268) and expanded only once its SHA-256 digest
// matches; failures retry. There is no download unless it is asked for, and
// never one without a digest. What a progress panel would show goes to the
// debug output.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/ShellStates.h"

class PackageDownload;

struct ShellPackageOptions {
  bool download = false;
  std::string sha256;
  std::string host = "127.0.0.1";
  std::string port = "51268";
};

// Reads the download options from the process arguments. False, with the
// reason in `why`, when a value is malformed (a digest that is not 64 hex
// digits, a port outside 1-65535, a host with characters a host name has
// not).
bool ShellPackage_ParseOptions(const std::vector<std::string>& arguments, ShellPackageOptions& options,
                               std::string& why);

class ShellPackage final : public IShellPackage {
 public:
  explicit ShellPackage(ShellPackageOptions options);
  // Stops a download still running.
  ~ShellPackage() override;
  ShellPackage(const ShellPackage&) = delete;
  ShellPackage& operator=(const ShellPackage&) = delete;

  // The ".zip" game named on the command line (else the download is
  // expanded).
  void SetArchive(const std::string& zipGame) { m_archive = zipGame; }
  // The save area's "game" folder the package is expanded into.
  static std::string Folder();
  // Called when the package holds a game: its path, and its splash image
  // ("" when it has none).
  std::function<void(const std::string& game, const std::string& splash)> onExpanded;
  // The package could not be run and nothing will retry: the process fails.
  bool Failed() const { return m_failed; }

  bool DownloadEnabled() override { return m_options.download; }
  bool StartDownload() override;
  ShellDownloadStatus PollDownload() override;
  ShellExpandResult Expand() override;

 private:
  // With the download on, the panel's text (it is fetched again); else the
  // process fails with the reason shown.
  ShellExpandResult Fail(ShellExpandResult result, const char* panelMessage, const char* reason);

  ShellPackageOptions m_options;
  std::string m_archive;
  std::unique_ptr<PackageDownload> m_download;
  bool m_failed = false;
};
