#pragma once

#include <string>
#include <vector>

namespace manifest {

// One thing wrong with the manifest: the file, the entry inside it (empty for
// the file as a whole) and what is wrong, in words a manifest author acts on.
struct Problem {
  std::string file;
  std::string entry;
  std::string what;

  // "file: entry: what", or "file: what" without an entry.
  std::string Text() const;
};

// Problems collected while reading and checking; reading goes on after a
// problem so one build reports every fault it can see.
class Problems {
 public:
  void Add(std::string file, std::string entry, std::string what);
  bool Empty() const { return m_list.empty(); }
  size_t Count() const { return m_list.size(); }
  const std::vector<Problem>& List() const { return m_list; }
  // Every problem's text, one per line.
  std::string Text() const;
  // True when some problem's text contains needle (for tests and callers that
  // look for one fault among many).
  bool Mentions(const std::string& needle) const;

 private:
  std::vector<Problem> m_list;
};

}  // namespace manifest
