/*
 * Wraps two kinds of pthread mutex. Mutex is recursive, so its holder may lock it again but must
 * unlock it once for each lock; SLock is adaptive, and a holder locking it again would block
 * itself.
 */
#include "Platform/Thread.h"

// Mutex -----------------------------------------------------------------------

Mutex::Mutex(const char* /*name*/) { Create(); }

Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }

void Mutex::Create() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void Mutex::Init(const char* /*name*/) {
  // The constructor already made a mutex, so it is destroyed before Create initialises the same
  // storage again.
  pthread_mutex_destroy(&m_mutex);
  Create();
}

bool Mutex::Lock() { return pthread_mutex_lock(&m_mutex) == 0; }

bool Mutex::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }

void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }

// SLock -----------------------------------------------------------------------

void SLock::Init() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
  pthread_mutex_init(&m_lock, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void SLock::Lock() { pthread_mutex_lock(&m_lock); }

void SLock::Unlock() { pthread_mutex_unlock(&m_lock); }
