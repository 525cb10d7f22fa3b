/*
 * Backs each mutex with an opaque handle that is made, locked and destroyed through four
 * replaceable function pointers. A handle must meet the same set of hooks for its whole life, so
 * init has to run before the first mutex is created.
 */
#include "QJAL/src/Mutex.h"

#include <mutex>
#include <utility>

#include "QJAL/src/QJAL.h"

namespace {

void* default_create() { return new std::recursive_mutex; }
void default_destroy(void* handle) { delete static_cast<std::recursive_mutex*>(handle); }
void default_lock(void* handle) { static_cast<std::recursive_mutex*>(handle)->lock(); }
void default_unlock(void* handle) { static_cast<std::recursive_mutex*>(handle)->unlock(); }

}  // namespace

namespace qjal {

// Constant-initialised, so a mutex built during the static initialisation of another file already
// finds working hooks.
void* (*mutex::_create)() = default_create;
void (*mutex::_destroy)(void*) = default_destroy;
void (*mutex::_lock)(void*) = default_lock;
void (*mutex::_unlock)(void*) = default_unlock;

mutex::mutex() : m_handle(_create()) {}

mutex::~mutex() {
  if (m_handle) _destroy(m_handle);
}

// The source is left with a null handle, which its destructor skips; it must not be locked
// afterwards.
mutex::mutex(mutex&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

mutex& mutex::operator=(mutex&& other) noexcept {
  if (this != &other) {
    // The old handle would leak if it were overwritten; the self-check above keeps a self-move
    // from destroying the handle it still needs.
    if (m_handle) _destroy(m_handle);
    m_handle = std::exchange(other.m_handle, nullptr);
  }
  return *this;
}

void mutex::lock() { _lock(m_handle); }
void mutex::unlock() { _unlock(m_handle); }

void mutex::init(const qjal_mutex_fns_t* fns) {
  _create = fns ? fns->create : default_create;
  _destroy = fns ? fns->destroy : default_destroy;
  _lock = fns ? fns->lock : default_lock;
  _unlock = fns ? fns->unlock : default_unlock;
}

}  // namespace qjal
