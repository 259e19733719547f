#!/usr/bin/python3
"""vsftpd for tests: Debian's own FTP server, anonymous and read-only.

Prints "PORT <n>" on stdout once listening on 127.0.0.1, then serves until
SIGTERM/SIGINT, EOF on stdin, or --lifetime seconds. Each connection gets a
vsftpd of its own in inetd mode (the socket is its standard input and output),
so vsftpd needs neither root nor a port of its own. It runs as the user that
starts it and cannot change its root: an address names a file by its real
absolute path (ftp://127.0.0.1:PORT/tmp/.../file).

The tests and the benchmarks use this one configuration; --log FILE has vsftpd write
every FTP command it is sent there ("FTP command:" lines), for a count of requests.
"""

import argparse
import os
import socket
import subprocess

from server_life import announce_port, end_with_the_tests

VSFTPD = "/usr/sbin/vsftpd"

CONFIG = """\
listen=NO
listen_ipv6=NO
anonymous_enable=YES
no_anon_password=YES
local_enable=NO
write_enable=NO
anon_root={root}
secure_chroot_dir={empty}
run_as_launching_user=YES
connect_from_port_20=NO
seccomp_sandbox=NO
port_enable=YES
pasv_enable=YES
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--work", required=True,
                        help="an empty folder for vsftpd's configuration; the caller removes it")
    parser.add_argument("--log", help="a file for vsftpd's log of the FTP commands it is sent")
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()

    work = args.work
    empty = os.path.join(work, "empty")
    os.mkdir(empty)
    config = os.path.join(work, "vsftpd.conf")
    with open(config, "w", encoding="ascii") as f:
        f.write(CONFIG.format(root=os.path.realpath(args.root), empty=empty))
        if args.log:
            f.write("xferlog_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file={}\n".format(os.path.realpath(args.log)))

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    end_with_the_tests(args.lifetime)
    announce_port(listener.getsockname()[1])
    while True:
        connection, _ = listener.accept()
        subprocess.Popen([VSFTPD, config], stdin=connection, stdout=connection,
                         stderr=subprocess.DEVNULL, close_fds=True)
        connection.close()


if __name__ == "__main__":
    main()
