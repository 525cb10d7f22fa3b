// A recursive mutex from the host's mutex hooks. Movable, not copyable.
#pragma once

struct qjal_mutex_fns_t;

namespace qjal {

class mutex {
 public:
  mutex();
  ~mutex();
  mutex(mutex&& other) noexcept;
  mutex& operator=(mutex&& other) noexcept;
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;

  void lock();
  void unlock();

  static void init(const qjal_mutex_fns_t* fns);  // copies without checks; null = defaults

  static void* (*_create)();
  static void (*_destroy)(void* handle);
  static void (*_lock)(void* handle);
  static void (*_unlock)(void* handle);

 private:
  void* m_handle = nullptr;
};

// Scoped hold of a qjal::mutex (also usable with std::lock_guard).
class mutex_lock {
 public:
  explicit mutex_lock(mutex& m) : m_mutex(m) { m_mutex.lock(); }
  ~mutex_lock() { m_mutex.unlock(); }
  mutex_lock(const mutex_lock&) = delete;
  mutex_lock& operator=(const mutex_lock&) = delete;

 private:
  mutex& m_mutex;
};

}  // namespace qjal
