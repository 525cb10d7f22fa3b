// A variable set for a scope: the old value is put back on every way out,
// a thrown script error included.
#pragma once

template <typename T>
class Setting {
 public:
  Setting(T& variable, T value) : m_variable(variable), m_saved(variable) { variable = value; }
  ~Setting() { m_variable = m_saved; }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  T& m_variable;
  T m_saved;
};
