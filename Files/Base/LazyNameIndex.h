// A name -> index map a table builds from its own slots on the first lookup
// after a change, so that finding by name costs one hash lookup instead of a
// scan. The table fills it in its own precedence order (the first name
// offered wins) and forgets it whenever a name appears, moves or goes. The
// keys are copies: the table may free its names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class LazyNameIndex {
 public:
  using Offer = std::function<void(const char* name, int index)>;

  void Forget() {
    m_built = false;
    m_index.clear();
  }

  // The index filed under name, -1 when none; fill(offer) is called to build
  // the map first when it was forgotten.
  template <typename Fill>
  int Find(const char* name, Fill fill) {
    if (name == nullptr) return -1;
    if (!m_built) {
      fill([this](const char* entry, int index) {
        if (entry != nullptr) m_index.try_emplace(std::string(entry), index);
      });
      m_built = true;
    }
    const auto found = m_index.find(std::string_view(name));
    return found != m_index.end() ? found->second : -1;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> m_index;
  bool m_built = false;
};
