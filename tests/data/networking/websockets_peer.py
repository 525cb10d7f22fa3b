"""A WebSocket echo server for the client's tests (Debian's python3-websockets).

Prints its port, then serves until ended. Text commands: "fragments" answers
one text message in three fragments, "ping" pings and, once the pong is
back, answers "pinged"; "close:N" closes with code N. Everything else is
echoed with its own type. With a certificate and key it speaks wss://.
"""
import asyncio
import ssl
import sys

import websockets


async def handler(websocket, path=None):
    try:
        await serve_one(websocket)
    except websockets.ConnectionClosed:
        pass  # the tests end connections with and without a close frame


async def serve_one(websocket):
    async for message in websocket:
        if message == "fragments":
            await websocket.send(["frag", "ment", "ed"])
        elif message == "ping":
            pong = await websocket.ping(b"are you there")
            await asyncio.wait_for(pong, 5)
            await websocket.send("pinged")
        elif isinstance(message, str) and message.startswith("close:"):
            await websocket.close(int(message[6:]))
        else:
            await websocket.send(message)


async def main():
    context = None
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
    async with websockets.serve(handler, "127.0.0.1", 0, ssl=context, max_size=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


asyncio.run(main())
