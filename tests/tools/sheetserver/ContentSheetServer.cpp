// content_sheet_server <document> <folder> [--fail-once <gid>]... [--late <gid>]...
//
// Serves every "<gid>.csv" of the folder over https on 127.0.0.1 (the test
// certificate) at "/spreadsheets/d/<document>/export?format=csv&gid=<gid>",
// as the spreadsheet service's CSV export does; any other target is 404.
// --fail-once answers the sheet's first request with 503; --late holds every
// reply of the sheet back for 400 ms. Prints its address on the first line,
// serves until its standard input closes, then prints each request's target
// on a line of its own, in arrival order.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "tests/common/http/LoopbackHttpServer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: content_sheet_server <document> <folder> [--fail-once <gid>] [--late <gid>]\n";
    return 2;
  }
  const std::string document = argv[1];
  std::set<std::string> failOnce, late;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--fail-once") {
      failOnce.insert(argv[i + 1]);
    } else if (option == "--late") {
      late.insert(argv[i + 1]);
    } else {
      std::cerr << "content_sheet_server: unknown option " << option << "\n";
      return 2;
    }
  }
  loopback::HttpServer server(loopback::Transport::Tls);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(argv[2], error)) {
    if (entry.path().extension() != ".csv") continue;
    const std::string gid = entry.path().stem().string();
    const std::string target = "/spreadsheets/d/" + document + "/export?format=csv&gid=" + gid;
    std::ifstream file(entry.path(), std::ios::binary);
    loopback::Reply reply;
    reply.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    reply.headers.emplace_back("Content-Type", "text/csv");
    if (late.count(gid) != 0) reply.stallMs = 400;
    if (failOnce.count(gid) != 0) {
      loopback::Reply unavailable;
      unavailable.status = 503;
      unavailable.body = "<html>Service Unavailable</html>";
      server.RouteOnce(target, unavailable);
    }
    server.Route(target, reply);
  }
  if (error) {
    std::cerr << "content_sheet_server: cannot read " << argv[2] << ": " << error.message() << "\n";
    return 2;
  }
  std::cout << server.Url("") << std::endl;
  // Serves until the test closes the pipe.
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
  }
  server.Stop();
  for (const std::string& target : server.Targets()) std::cout << target << "\n";
  return 0;
}
