// The networking pass the step runs once per step: pending connects advance,
// servers accept and read, client sockets read, reliable datagrams are
// acknowledged and resent. Events it raises are posted after "SocketMutex"
// is released (NetworkEvents.h).
#pragma once

void ProcessNetworking();
// Every server of the pool serves its connections once; a blocking connect
// runs it while it waits, so a script may connect to its own server.
void PollServersOnly();
// Every pool slot freed (servers take their connections with them).
void QuitNetworking();
// The socket layer's start-up (multicast scopes), once per process.
void NetworkStartupOnce();
