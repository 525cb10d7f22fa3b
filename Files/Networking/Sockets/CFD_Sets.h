// A poll set of up to 1024 sockets, through which servers and connects wait
// for readiness. Entries keep their order until one is removed: the last
// entry then takes the removed one's place.
#pragma once

#include <poll.h>

#include <cstdint>

class qjSocket;

class CFD_Sets {
 public:
  static constexpr int kMaxEntries = 1024;
  enum Set { Read = 0, Write = 1, Error = 2 };

  // False when full. Adding a socket already present is a caller error.
  bool add(qjSocket* socket, bool read, bool write, bool error);
  bool remove(qjSocket* socket);  // false when absent
  int poll(int timeoutMs);        // the platform poll's result
  int count() const { return m_sock_count; }
  qjSocket* GetqjSocket(int index) const;
  int find_idx_by_qjSocket(const qjSocket* socket) const;  // -1 when absent
  bool FDIsSet_by_index(int index, int set) const;
  bool FDIsSet_by_qjSocket(const qjSocket* socket, int set) const;

 private:
  pollfd m_entries[kMaxEntries];
  qjSocket* m_sockets[kMaxEntries];
  int m_sock_count = 0;
};
