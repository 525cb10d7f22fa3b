/*
 * Keeps two parallel arrays, the poll entries and the sockets they belong to, so an index found in
 * one is valid in the other. Callers add sockets with the events they want, call poll, then ask by
 * index or by socket which events came back. Lookups are linear scans over the used part.
 */
#include "Files/Networking/Sockets/CFD_Sets.h"

#include <cassert>

#include "Files/Networking/Sockets/qjSocket.h"

namespace {

short PollEventOfSet(int set) {
  switch (set) {
    case CFD_Sets::Read:
      return POLLIN;
    case CFD_Sets::Write:
      return POLLOUT;
    case CFD_Sets::Error:
      return POLLPRI;
    default:
      return 0;
  }
}

}  // namespace

bool CFD_Sets::add(qjSocket* socket, bool read, bool write, bool error) {
  if (m_sock_count >= kMaxEntries) return false;
  assert(find_idx_by_qjSocket(socket) < 0);
  pollfd& entry = m_entries[m_sock_count];
  entry.fd = socket->sock;
  entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0) | (error ? POLLPRI : 0));
  entry.revents = 0;
  m_sockets[m_sock_count] = socket;
  ++m_sock_count;
  return true;
}

bool CFD_Sets::remove(qjSocket* socket) {
  const int index = find_idx_by_qjSocket(socket);
  if (index < 0) return false;
  const int last = m_sock_count - 1;
  // Both arrays move together. Removing index 1 of 4 copies entry 3 into place 1 and leaves 3
  // entries, so a loop that removes while counting up must look at the same index again.
  m_entries[index] = m_entries[last];
  m_sockets[index] = m_sockets[last];
  m_sock_count = last;
  return true;
}

int CFD_Sets::poll(int timeoutMs) { return ::poll(m_entries, static_cast<nfds_t>(m_sock_count), timeoutMs); }

qjSocket* CFD_Sets::GetqjSocket(int index) const {
  assert(index >= 0 && index < m_sock_count);
  return m_sockets[index];
}

int CFD_Sets::find_idx_by_qjSocket(const qjSocket* socket) const {
  for (int index = 0; index < m_sock_count; ++index) {
    if (m_sockets[index] == socket) return index;
  }
  return -1;
}

bool CFD_Sets::FDIsSet_by_index(int index, int set) const {
  assert(index >= 0 && index < m_sock_count);
  // An unknown set maps to 0 and so answers false.
  return (m_entries[index].revents & PollEventOfSet(set)) != 0 && PollEventOfSet(set) != 0;
}

bool CFD_Sets::FDIsSet_by_qjSocket(const qjSocket* socket, int set) const {
  const int index = find_idx_by_qjSocket(socket);
  assert(index >= 0);
  return FDIsSet_by_index(index, set);
}
