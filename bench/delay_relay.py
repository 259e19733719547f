#!/usr/bin/python3
"""A TCP relay on 127.0.0.1 that makes a loopback server look far away.

Every chunk it forwards, either way, leaves DELAY seconds after it arrived (default 0.025:
a 50 ms round trip). Chunks keep their order and are not held back by one another, so the
delay is latency, not a narrower pipe. Each direction buffers at most QUEUE chunks; past
that it stops reading, and the sender's window closes as it would on a real link.

The handshake itself is the kernel's and is not delayed: a new connection costs the client
no round trip here that it would pay to a real far server, so the relay flatters clients
that open many connections. With "handshake" after DELAY, what a client sends on a new
connection leaves no earlier than one round trip (2 DELAY) after the accept, then DELAY
more: on a real link the client could send only once the handshake's round trip was over.

Usage: delay_relay.py UPSTREAM_PORT [DELAY [handshake]]
Prints "port N" once it listens; runs until stdin closes or it is terminated.
"""

import asyncio
import logging
import sys

CHUNK = 65536
QUEUE = 16


async def forward(queue, writer, loop):
    while True:
        due, data = await queue.get()
        await asyncio.sleep(max(0.0, due - loop.time()))
        if not data:
            if writer.can_write_eof():
                writer.write_eof()
            return
        writer.write(data)
        await writer.drain()


async def read_into(reader, queue, delay, loop, not_before):
    while True:
        data = await reader.read(CHUNK)
        await queue.put((max(loop.time(), not_before) + delay, data))
        if not data:
            return


async def pump(reader, writer, delay, not_before=0.0):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue(QUEUE)
    tasks = {asyncio.create_task(forward(queue, writer, loop)),
             asyncio.create_task(read_into(reader, queue, delay, loop, not_before))}
    try:
        # A write that fails leaves the reader blocked on a full queue: end on the first error.
        done, _ = await asyncio.wait(tasks, return_when=asyncio.FIRST_EXCEPTION)
        for task in done:
            if task.exception():
                raise task.exception()
    finally:
        for task in tasks:
            task.cancel()


async def relay(client_reader, client_writer, upstream_port, delay, handshake):
    accepted = asyncio.get_running_loop().time()
    try:
        upstream_reader, upstream_writer = await asyncio.open_connection("127.0.0.1", upstream_port)
    except OSError:
        client_writer.transport.abort()
        return
    not_before = accepted + 2 * delay if handshake else 0.0
    pumps = {asyncio.create_task(pump(client_reader, upstream_writer, delay, not_before)),
             asyncio.create_task(pump(upstream_reader, client_writer, delay))}
    done, pending = await asyncio.wait(pumps, return_when=asyncio.FIRST_EXCEPTION)
    failed = any(task.exception() for task in done)
    for task in pending:
        task.cancel()
    for writer in (client_writer, upstream_writer):
        if failed:
            # A reset on one side is passed on as a reset, as a client's abort would be.
            writer.transport.abort()
        else:
            writer.close()


async def main():
    upstream_port = int(sys.argv[1])
    delay = float(sys.argv[2]) if len(sys.argv) > 2 else 0.025
    handshake = sys.argv[3:] == ["handshake"]
    server = await asyncio.start_server(
        lambda r, w: relay(r, w, upstream_port, delay, handshake), "127.0.0.1", 0, backlog=512)
    print("port", server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    stdin_closed = loop.create_future()
    loop.add_reader(sys.stdin.fileno(), lambda: stdin_closed.done() or stdin_closed.set_result(None))
    async with server:
        await stdin_closed


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3, 4) or sys.argv[3:] not in ([], ["handshake"]):
        sys.exit(__doc__)
    # Writes to a peer that already went are expected here; asyncio would log each one.
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    asyncio.run(main())
