/*
 * Keeps problems in the order they were added and builds their text on request; nothing is merged,
 * so a fault added twice is listed twice.
 */
#include "tools/gamemanifest/Problems.h"

namespace manifest {

std::string Problem::Text() const {
  if (entry.empty()) return file + ": " + what;
  return file + ": " + entry + ": " + what;
}

void Problems::Add(std::string file, std::string entry, std::string what) {
  m_list.push_back(Problem{std::move(file), std::move(entry), std::move(what)});
}

std::string Problems::Text() const {
  std::string text;
  for (const Problem& p : m_list) text += p.Text() + "\n";
  return text;
}

// Searches each formatted line separately, so needle may span file and entry but not two problems.
bool Problems::Mentions(const std::string& needle) const {
  for (const Problem& p : m_list) {
    if (p.Text().find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace manifest
