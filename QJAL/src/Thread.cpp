/*
 * Runs threads through four replaceable function pointers, with std::thread versions as the
 * default. Each thread object owns one opaque handle, which the create function fills in and join
 * gives up. Stopping is cooperative: the default join raises a flag and then waits, so a looping
 * entry has to poll the flag and return, or join blocks forever.
 */
#include "QJAL/src/Thread.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace qjal {

namespace {

struct DefaultThread {
  std::thread system;
  std::atomic<bool> stop{false};
};

}  // namespace

void default_thread::create(void** handle, qjal_thread_entry entry, void* argument) {
  auto* t = new DefaultThread;
  // The handle is stored before the thread starts so the entry may already
  // poll its own stop flag through it.
  *handle = t;
  t->system = std::thread(entry, argument);
}

void default_thread::join(void* handle) {
  auto* t = static_cast<DefaultThread*>(handle);
  if (!t) return;
  if (t->system.joinable()) {
    t->stop.store(true);
    t->system.join();
  }
  // The stop flag lives in this record, so the handle must not be polled after join.
  delete t;
}

void default_thread::sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool default_thread::stop_requested(void* handle) { return static_cast<DefaultThread*>(handle)->stop.load(); }

void (*thread::_create)(void**, qjal_thread_entry, void*) = default_thread::create;
void (*thread::_join)(void*) = default_thread::join;
void (*thread::_sleep)(int) = default_thread::sleep;
bool (*thread::_stop_requested)(void*) = default_thread::stop_requested;

thread::thread(qjal_thread_entry entry, void* argument) { _create(&m_handle, entry, argument); }

thread::~thread() {
  if (m_handle) join();
}

thread::thread(thread&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

// Nothing is joined here: the swap hands this object's old thread to other, whose destructor joins
// it.
thread& thread::operator=(thread&& other) noexcept {
  std::swap(m_handle, other.m_handle);
  return *this;
}

void thread::start(qjal_thread_entry entry, void* argument) {
  if (m_handle) return;
  _create(&m_handle, entry, argument);
}

void thread::join() {
  if (!m_handle) return;
  _join(m_handle);
  m_handle = nullptr;
}

bool thread::stop_requested() const { return m_handle ? _stop_requested(m_handle) : false; }

void thread::sleep(int milliseconds) { _sleep(milliseconds); }

// A null table restores the defaults. Switch only while no thread holds a handle, since a handle
// made by one set would be joined by another.
void thread::init(const qjal_thrd_fns_t* fns) {
  _create = fns ? fns->create : default_thread::create;
  _join = fns ? fns->join : default_thread::join;
  _sleep = fns ? fns->sleep : default_thread::sleep;
  _stop_requested = fns ? fns->stop_requested : default_thread::stop_requested;
}

}  // namespace qjal
