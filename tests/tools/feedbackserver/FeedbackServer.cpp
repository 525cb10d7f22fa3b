// feedback_server <token> [--record <file>]...
//
// Serves the studio's feedback endpoint over https on 127.0.0.1 (the test
// certificate), keeping everything in memory:
// - POST "/REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php" with the form's
//   body "t=<token>&name=<name>&data=<base64 zip>": a body with the token
//   and a zip holding "feedback_dados.txt" is stored and answered with the
//   success marker; any other is answered "erro" and stored nowhere.
// - GET "/REZeDIDa/Quorimba/RidizAdo/GetAllFeedbacks.php": the stored
//   feedbacks as the ini list, sections "0", "1", ... in upload order, each
//   id_feedback the upload's number from 1 and each zip an address on this
//   server ("/zips/<number>/<name>"), which serves the zip as uploaded.
// - POST "/REZeDIDa/Quorimba/RidizAdo/UpdateStatusFeedback.php": answered
//   "ok"; its body is printed at the end.
// - GET "/REZeDIDa/Quorimba/GetLogPartidasInPlaneta.php" (any query): the
//   files given by --record, in order, joined by "[#]".
// Prints its address ("https://127.0.0.1:<port>/") on the first line and
// serves until its standard input closes, then prints one line per request
// in arrival order: "<method> <target>", followed by " <body>" for a status
// change.
#include <unistd.h>
#include <zip.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/common/http/LoopbackHttpServer.h"

namespace {

constexpr char kUploadPath[] = "/REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php";
constexpr char kListPath[] = "/REZeDIDa/Quorimba/RidizAdo/GetAllFeedbacks.php";
constexpr char kStatusPath[] = "/REZeDIDa/Quorimba/RidizAdo/UpdateStatusFeedback.php";
constexpr char kRecordsPath[] = "/REZeDIDa/Quorimba/GetLogPartidasInPlaneta.php";
constexpr char kSuccess[] = "[_][__SUCESSO__][_]";

std::string PercentDecoded(std::string_view value) {
  std::string decoded;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      const std::string hex(value.substr(i + 1, 2));
      char* end = nullptr;
      const long byte = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        decoded += char(byte);
        i += 2;
        continue;
      }
    }
    decoded += value[i] == '+' ? ' ' : value[i];
  }
  return decoded;
}

// The form body's fields, decoded; a repeated name keeps its first value.
std::map<std::string, std::string> FormFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start <= body.size()) {
    const size_t end = std::min(body.find('&', start), body.size());
    const std::string_view pair = std::string_view(body).substr(start, end - start);
    const size_t equals = std::min(pair.find('='), pair.size());
    fields.emplace(PercentDecoded(pair.substr(0, equals)),
                   PercentDecoded(pair.substr(std::min(equals + 1, pair.size()))));
    start = end + 1;
  }
  return fields;
}

// False when the text is not base64 or decodes to nothing.
bool Base64Decoded(const std::string& text, std::string& bytes) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const size_t at = kAlphabet.find(c);
    if (at == std::string::npos) return false;
    bits = (bits << 6) | uint32_t(at);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += char((bits >> count) & 0xff);
    }
  }
  return !bytes.empty();
}

// The archive's entry by name; false when there is no readable one.
bool ZipEntry(const std::string& archive, const char* name, std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (zip == nullptr) {
    if (source != nullptr) zip_source_free(source);
    return false;
  }
  zip_stat_t stat;
  bool read = false;
  if (zip_stat(zip, name, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size < (64u << 20)) {
    bytes.assign(stat.size, '\0');
    if (zip_file_t* file = zip_fopen(zip, name, 0)) {
      read = zip_fread(file, bytes.data(), stat.size) == zip_int64_t(stat.size);
      zip_fclose(file);
    }
  }
  zip_close(zip);
  return read;
}

// "section.key" -> value of the form's record (key="value" lines).
std::map<std::string, std::string> RecordValues(const std::string& record) {
  std::map<std::string, std::string> values;
  std::string section;
  size_t start = 0;
  while (start < record.size()) {
    size_t end = std::min(record.find('\n', start), record.size());
    std::string line = record.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    values[section + "." + line.substr(0, equals)] = value;
  }
  return values;
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

class FeedbackStore {
 public:
  FeedbackStore(loopback::HttpServer& server, std::string token)
      : server_(server), token_(std::move(token)) {}

  // One upload at a time: libzip's opening converts times through the C
  // library's time zone state, which concurrent uploads would share.
  loopback::Reply Upload(const loopback::Request& request) {
    std::lock_guard lock(lock_);
    loopback::Reply reply;
    reply.body = "erro";
    const std::map<std::string, std::string> fields = FormFields(request.body);
    const auto field = [&fields](const char* name) {
      const auto found = fields.find(name);
      return found == fields.end() ? std::string() : found->second;
    };
    std::string archive, record;
    const std::string name = field("name");
    if (request.method != "POST" || field("t") != token_ || name.empty() ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.") !=
            std::string::npos ||
        !Base64Decoded(field("data"), archive) || !ZipEntry(archive, "feedback_dados.txt", record))
      return reply;
    const std::map<std::string, std::string> values = RecordValues(record);
    const auto value = [&values](const char* key) {
      const auto found = values.find(key);
      return found == values.end() ? std::string() : found->second;
    };
    const std::string number = std::to_string(sections_.size() + 1);
    const std::string zipPath = "/zips/" + number + "/" + name;
    loopback::Reply zip;
    zip.headers.emplace_back("Content-Type", "application/zip");
    zip.body = archive;
    server_.Route(zipPath, zip);
    sections_.push_back({{"id_klemt", value("user.id")},
                         {"versao", value("build.v")},
                         {"horario", Now()},
                         {"level", value("feedback.level")},
                         {"id_feedback", number},
                         {"status", value("feedback.status")},
                         {"email", value("user.email")},
                         {"discord", value("user.discord")},
                         {"nome", value("user.nome")},
                         {"msg", value("feedback.msg")},
                         {"tipo", value("feedback.tipo")},
                         {"zip", server_.Url(zipPath)}});
    reply.body = kSuccess;
    return reply;
  }

  loopback::Reply List() {
    std::lock_guard lock(lock_);
    loopback::Reply reply;
    for (size_t i = 0; i < sections_.size(); ++i) {
      reply.body += "[" + std::to_string(i) + "]\n";
      for (const auto& [key, value] : sections_[i]) reply.body += key + "=\"" + value + "\"\n";
    }
    return reply;
  }

 private:
  loopback::HttpServer& server_;
  const std::string token_;
  std::mutex lock_;
  std::vector<std::vector<std::pair<std::string, std::string>>> sections_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 2 != 0) {
    std::cerr << "usage: feedback_server <token> [--record <file>]...\n";
    return 2;
  }
  std::vector<std::string> records;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) != "--record") {
      std::cerr << "feedback_server: unknown option " << argv[i] << "\n";
      return 2;
    }
    std::ifstream file(argv[i + 1], std::ios::binary);
    if (!file) {
      std::cerr << "feedback_server: cannot read " << argv[i + 1] << "\n";
      return 2;
    }
    records.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  loopback::HttpServer server(loopback::Transport::Tls);
  FeedbackStore store(server, argv[1]);
  server.Handle(kUploadPath, [&store](const loopback::Request& request) { return store.Upload(request); });
  server.Handle(kListPath, [&store](const loopback::Request&) { return store.List(); });
  loopback::Reply ok;
  ok.body = "ok";
  server.Route(kStatusPath, ok);
  loopback::Reply joined;
  for (size_t i = 0; i < records.size(); ++i) joined.body += (i > 0 ? "[#]" : "") + records[i];
  server.Route(kRecordsPath, joined);

  std::cout << server.Url("/") << std::endl;
  // Serves until the test closes the pipe.
  char ignored[256];
  while (::read(0, ignored, sizeof ignored) > 0) {
  }
  server.Stop();
  for (const loopback::Request& request : server.Requests()) {
    std::cout << request.method << " " << request.target;
    if (request.target == kStatusPath) std::cout << " " << request.body;
    std::cout << "\n";
  }
  return 0;
}
